// Settings files (.zvs): the driver settings record and the trajectory
// settings as an INI file with the groups "DriverSettings" and
// "TrajectorySettings". The register codes are not stored; the setup panel
// derives them from the times and the predriver speed. Each key's type,
// valid set and default live in config/settingscheck.cpp, which reads the
// file for both the loader and the command line's check.

#include "config/settingscheck.h"
#include "device/qtcompat.h"
#include "device/zorvekdrv.h"

#include <QFileInfo>
#include <QSettings>

namespace {
using SettingsCheck::KeyReading;
using SettingsCheck::Verdict;

// A kept value as the setup and position panels show it: times and
// currents with their boxes' decimals, the address in the box's base 16,
// flags as the file writes them.
QString KeptText(const QString& key, qint32 value)
{
    if (key == "I2CAddress")
        return "0x" + QString::number(value, 16);
    return QString::number(value);
}

QString KeptText(const QString& key, double value)
{
    return QString::number(value, 'f', key == "BlankingTime" ? 2 : 1);
}

QString KeptText(const QString&, bool value)
{
    return value ? "true" : "false";
}

QString KeptText(const QString&, const QString& value)
{
    return value.isEmpty() ? "\"\"" : value;
}

// Stores each key the file reading allows into its field: a valid value or
// the default of a missing key. A value outside the key's valid set, or one
// that does not read, leaves the field as it was and is logged; a missing
// key whose default is "not set" leaves it silently.
class Loader
{
public:
    Loader(ZorvekDRV& drv, const SettingsCheck::FileReading& reading, const QString& fileName)
        : drv(drv), reading(reading), fileName(fileName)
    {
    }

    template <typename T> void Take(const char* key, T& field)
    {
        const KeyReading& r = reading.Key(key);
        switch (r.verdict) {
        case Verdict::Valid:
        case Verdict::Defaulted:
            field = r.value.value<T>();
            return;
        case Verdict::MissingKept:
            return;
        case Verdict::OutOfRange:
        case Verdict::Unreadable:
            break;
        }
        // One form for every refused value, whatever made it so.
        const QString name = ShortKey(r.key);
        drv.Log(Prefix() + name + "=" + r.text + " is out of range; " + KeptText(name, field) +
                " kept.");
    }

    QString Prefix() const { return "Settings file " + fileName + ": "; }
    static QString ShortKey(const QString& key) { return key.section('/', -1); }

private:
    ZorvekDRV& drv;
    const SettingsCheck::FileReading& reading;
    const QString fileName;
};
} // namespace

bool ZorvekDRV::SaveSettings(const QString& fileName)
{
    QSettings file(fileName, QSettings::IniFormat);
    QtCompat::UseUtf8(file);
    const DriverSettingsRecord& s = DriverSettings;
    file.setValue("DriverSettings/StepMode", s.StepMode);
    file.setValue("DriverSettings/FullScaleCurrent", s.FullScaleCurrent);
    file.setValue("DriverSettings/IdleCurrent", s.IdleCurrent);
    file.setValue("DriverSettings/TemperatureLimit", s.TemperatureLimit);
    file.setValue("DriverSettings/ReducedCurrent", s.ReducedCurrent);
    file.setValue("DriverSettings/PredriverSpeed", s.PredriverSpeed);
    file.setValue("DriverSettings/DecayMode", s.DecayMode);
    file.setValue("DriverSettings/BlankingTime", s.BlankingTime);
    file.setValue("DriverSettings/AdaptiveBlanking", s.AdaptiveBlanking);
    file.setValue("DriverSettings/MixedDecayTime", s.MixedDecayTime);
    file.setValue("DriverSettings/FixedOffTime", s.FixedOffTime);
    file.setValue("DriverSettings/DriverName", s.DriverName);
    file.setValue("DriverSettings/PWMMode", s.PWMMode);
    file.setValue("DriverSettings/I2CAddress", s.I2CAddress);
    file.setValue("DriverSettings/ModbusConfig", s.ModbusConfig);
    file.setValue("DriverSettings/BINxButtonsMode", s.BINxButtonsMode);
    file.setValue("DriverSettings/AutoRunMode", s.AutoRunMode);

    const TrajectoryData& t = Trajectory;
    file.setValue("TrajectorySettings/MaxSpeed", t.MaxSpeed);
    file.setValue("TrajectorySettings/MaxAccel", t.MaxAccel);
    file.setValue("TrajectorySettings/MaxDecel", t.MaxDecel);
    file.setValue("TrajectorySettings/EnableEndSwitch", t.EnableEndSwitch);
    file.setValue("TrajectorySettings/NCTypeSwitch", t.NCTypeSwitch);
    file.setValue("TrajectorySettings/PosLimitLower", t.PosLimitLower);
    file.setValue("TrajectorySettings/PosLimitUpper", t.PosLimitUpper);
    file.setValue("TrajectorySettings/SmallStep", t.SmallStep);
    file.setValue("TrajectorySettings/LargeStep", t.LargeStep);
    file.setValue("TrajectorySettings/BIN1Steps", t.BIN1Steps);
    file.setValue("TrajectorySettings/BIN2Steps", t.BIN2Steps);
    file.setValue("TrajectorySettings/AutoRunInvertDirection", t.AutoRunInvertDirection);
    file.setValue("TrajectorySettings/RequestedSpeed", t.RequestedSpeed);
    file.sync();
    return file.status() == QSettings::NoError;
}

bool ZorvekDRV::LoadSettings(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const SettingsCheck::FileReading reading =
        SettingsCheck::ReadSettingsFile(fileName, settingsLimits);
    if (reading.tooLarge) {
        Log("Settings file " + name + " is larger than 1 MiB; nothing loaded.");
        return false;
    }
    Loader take(*this, reading, name);
    DriverSettingsRecord& s = DriverSettings;
    take.Take("DriverSettings/StepMode", s.StepMode);
    take.Take("DriverSettings/FullScaleCurrent", s.FullScaleCurrent);
    take.Take("DriverSettings/IdleCurrent", s.IdleCurrent);
    take.Take("DriverSettings/TemperatureLimit", s.TemperatureLimit);
    take.Take("DriverSettings/ReducedCurrent", s.ReducedCurrent);
    take.Take("DriverSettings/PredriverSpeed", s.PredriverSpeed);
    take.Take("DriverSettings/DecayMode", s.DecayMode);
    take.Take("DriverSettings/BlankingTime", s.BlankingTime);
    take.Take("DriverSettings/AdaptiveBlanking", s.AdaptiveBlanking);
    take.Take("DriverSettings/MixedDecayTime", s.MixedDecayTime);
    take.Take("DriverSettings/FixedOffTime", s.FixedOffTime);
    take.Take("DriverSettings/DriverName", s.DriverName);
    take.Take("DriverSettings/PWMMode", s.PWMMode);
    take.Take("DriverSettings/I2CAddress", s.I2CAddress);
    // The file carries the Modbus setting too; one without it keeps ours.
    take.Take("DriverSettings/ModbusConfig", s.ModbusConfig);
    take.Take("DriverSettings/BINxButtonsMode", s.BINxButtonsMode);
    take.Take("DriverSettings/AutoRunMode", s.AutoRunMode);

    TrajectoryData& t = Trajectory;
    const qint32 lowerBefore = t.PosLimitLower;
    const qint32 upperBefore = t.PosLimitUpper;
    take.Take("TrajectorySettings/MaxSpeed", t.MaxSpeed);
    take.Take("TrajectorySettings/MaxAccel", t.MaxAccel);
    take.Take("TrajectorySettings/MaxDecel", t.MaxDecel);
    take.Take("TrajectorySettings/EnableEndSwitch", t.EnableEndSwitch);
    take.Take("TrajectorySettings/NCTypeSwitch", t.NCTypeSwitch);
    take.Take("TrajectorySettings/PosLimitLower", t.PosLimitLower);
    take.Take("TrajectorySettings/PosLimitUpper", t.PosLimitUpper);
    take.Take("TrajectorySettings/SmallStep", t.SmallStep);
    take.Take("TrajectorySettings/LargeStep", t.LargeStep);
    take.Take("TrajectorySettings/BIN1Steps", t.BIN1Steps);
    take.Take("TrajectorySettings/BIN2Steps", t.BIN2Steps);
    take.Take("TrajectorySettings/AutoRunInvertDirection", t.AutoRunInvertDirection);
    take.Take("TrajectorySettings/RequestedSpeed", t.RequestedSpeed);

    // Limits the wrong way round would leave no room for the target: the
    // pair is taken together or not at all.
    if (t.PosLimitLower > t.PosLimitUpper) {
        Log(take.Prefix() + "PosLimitLower=" + QString::number(t.PosLimitLower) +
            " is above PosLimitUpper=" + QString::number(t.PosLimitUpper) + "; " +
            QString::number(lowerBefore) + " and " + QString::number(upperBefore) + " kept.");
        t.PosLimitLower = lowerBefore;
        t.PosLimitUpper = upperBefore;
    }

    for (const KeyReading& unknown : reading.unknown)
        Log(take.Prefix() + Loader::ShortKey(unknown.key) + "=" + unknown.text + " " +
            unknown.problem + "; ignored.");
    return true;
}
