/*
 * Turns decoded real-time reports into CSV text. RealTimeCsvColumns lists the fixed column names,
 * RealTimeCsvHeader joins them with commas, and RealTimeCsvRow formats one report's fields in the
 * same order. Header and rows stay aligned only while columnNames and the row's field list match
 * entry for entry.
 */
#include "device/realtimecsv.h"

#include "device/driverstatustexts.h"
#include "device/zorvekdrv.h"

namespace {
// The file's column order: a field added to RealTimeCsvRow needs its name here at the same place.
const char* const columnNames[] = {
    "time_s",
    "supply_voltage_v",
    "temperature_c",
    "motor_current_a",
    "driver_status",
    "driver_status_text",
    "fault_flags",
    "input_bootloader_override",
    "input_enable",
    "input_step",
    "input_dir",
    "input_bin1",
    "input_bin2",
    "input_end_switch",
    "driver_mode",
    "position_steps",
    "speed_steps_per_s",
    "tick_rate_per_s",
};

// A text field as CSV: quoted, with inner quotes doubled, only when needed.
QString CsvField(const QString& text)
{
    // Example: a,b comes out as "a,b", and a"b comes out as "a""b"; plain text passes through
    // unquoted.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Bit(bool set)
{
    return set ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

QStringList RealTimeCsvColumns()
{
    QStringList columns;
    for (const char* name : columnNames)
        columns << QString::fromLatin1(name);
    return columns;
}

QString RealTimeCsvHeader()
{
    return RealTimeCsvColumns().join(QLatin1Char(','));
}

// Fault flags print as hex (6 gives 0x6), and each input pin prints as 1 or 0.
QString RealTimeCsvRow(double secondsSinceStart, const RTDataRecord& rt)
{
    // asprintf formats with a decimal point whatever the locale.
    const QStringList fields = {
        QString::asprintf("%0.3f", secondsSinceStart),
        QString::asprintf("%0.1f", rt.FilteredVoltage),
        QString::asprintf("%0.1f", rt.FilteredTemperature),
        QString::asprintf("%0.3f", rt.MotorCurrent),
        QString::number(rt.DriverStatus),
        CsvField(DriverStatusText(rt.DriverStatus)),
        QString::asprintf("0x%X", unsigned(rt.FaultFlags)),
        Bit(rt.InpBootloaderOverride),
        Bit(rt.InpSleep),
        Bit(rt.InpStep),
        Bit(rt.InpDir),
        Bit(rt.InpBIN1),
        Bit(rt.InpBIN2),
        Bit(rt.InpEndSwitch),
        QString::number(rt.DriverMode),
        QString::number(rt.CurrentPosition),
        QString::number(rt.CurrentSpeed),
        QString::number(rt.TickRate),
    };
    return fields.join(QLatin1Char(','));
}
