/*
 * Builds the JSON status of a device from its last real-time data and its device info. Versions
 * become hex text of their two bytes, voltage and temperature are rounded to tenths and motor
 * current to thousandths, and each described fault becomes one boolean. When the module is in
 * bootloader mode, every live key is set to null, so the set of keys stays the same.
 */
#include "modulestatus.h"

#include "device/driverstatustexts.h"
#include "device/faulttexts.h"
#include "device/zorvekdrv.h"

namespace {
QString Version(quint8 high, quint8 low)
{
    // Example: high 0x01 and low 0x0A give "0x010A".
    return QString::asprintf("0x%02X%02X", high, low);
}

// One decimal as the window's displays show it, as a JSON number.
double Tenths(double value)
{
    // qRound gives the nearest integer, so 12.34 becomes 123 and then 12.3; dividing by 10.0 keeps
    // the result a double.
    return qRound(value * 10.0) / 10.0;
}

double Thousandths(double value)
{
    return qRound(value * 1000.0) / 1000.0;
}
} // namespace

QJsonObject StatusObject(const ZorvekDRV& d)
{
    const RTDataRecord& rt = d.RTData();
    const DeviceInfoRecord& info = d.DeviceInfo();

    QJsonObject faults;
    for (const FaultDescription& fault : faultDescriptions)
        faults.insert(fault.key, bool(rt.FaultFlags & fault.bit));
    const QJsonObject inputs{
        {"enable", rt.InpSleep},
        {"step", rt.InpStep},
        {"dir", rt.InpDir},
        {"bin1", rt.InpBIN1},
        {"bin2", rt.InpBIN2},
        {"end_switch", rt.InpEndSwitch},
        {"bootloader_override", rt.InpBootloaderOverride},
    };
    QJsonObject status{
        {"serial", d.SerialString()},
        {"product", d.ProductString()},
        {"name", d.DriverSettings().DriverName},
        {"firmware_version", Version(info.AppVersionHigh, info.AppVersionLow)},
        {"bootloader_version", Version(info.BootloaderVersionHigh, info.BootloaderVersionLow)},
        {"bootloader_mode", info.BootloaderMode},
        {"firmware_current", info.FirmwareCurrent},
        {"supply_voltage_v", Tenths(rt.FilteredVoltage)},
        {"power_ok", rt.PowerOK},
        {"temperature_c", Tenths(rt.FilteredTemperature)},
        {"motor_current_a", Thousandths(rt.MotorCurrent)},
        {"driver_status", rt.DriverStatus},
        {"driver_status_text", DriverStatusText(rt.DriverStatus)},
        {"fault_flags", rt.FaultFlags},
        {"faults", faults},
        {"inputs", inputs},
        {"mode", rt.DriverMode},
        {"mode_text", DriverModeText(rt.DriverMode)},
        {"position_steps", rt.CurrentPosition},
        {"speed_steps_per_s", rt.CurrentSpeed},
        {"tick_rate_per_s", rt.TickRate},
    };
    if (info.BootloaderMode) {
        // insert on an existing key replaces its value, so these keys stay present with null.
        for (const char* key :
             {"supply_voltage_v", "power_ok", "temperature_c", "motor_current_a", "driver_status",
              "driver_status_text", "fault_flags", "faults", "inputs", "mode", "mode_text",
              "position_steps", "speed_steps_per_s", "tick_rate_per_s"})
            status.insert(key, QJsonValue::Null);
    }
    return status;
}
