#pragma once

#include <QString>
#include <QStringList>

struct RTDataRecord;

// The CSV form of the real-time stream, shared by the window's recorder and
// the command line's --record, so that both write the same columns.
//
// One row per real-time report, comma separated, UTF-8, fields quoted only
// where they hold a comma, a quote or a line break. Values appear as the
// window shows them:
//
//   time_s                     seconds since the recording started, 3 decimals
//   supply_voltage_v           filtered supply voltage, 1 decimal (lcdVoltage)
//   temperature_c              filtered temperature, 1 decimal (lcdTemperature)
//   motor_current_a            motor current, 3 decimals
//   driver_status              driver status code
//   driver_status_text         DriverStatusText() of that code
//   fault_flags                the six fault bits as "0x%X" (as in "Fault no. 0x6 detected")
//   input_bootloader_override  the seven input pins, 0 or 1 each
//   input_enable
//   input_step
//   input_dir
//   input_bin1
//   input_bin2
//   input_end_switch
//   driver_mode                DriverMode:: code (1..6)
//   position_steps             current position
//   speed_steps_per_s          current speed
//   tick_rate_per_s            trajectory calculation ticks per second
//
// The header and the rows are returned without a line ending; the writer
// ends each with "\n".

// The column names, in file order.
QStringList RealTimeCsvColumns();

// The header row: the column names joined by commas.
QString RealTimeCsvHeader();

// One data row for a report decoded into rt, taken secondsSinceStart after
// the recording started.
QString RealTimeCsvRow(double secondsSinceStart, const RTDataRecord& rt);
