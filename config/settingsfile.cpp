// Settings files (.zvs): the driver settings record and the trajectory
// settings as an INI file with the groups "DriverSettings" and
// "TrajectorySettings". The register codes are not stored; the setup panel
// derives them from the times and the predriver speed.

#include "device/qtcompat.h"
#include "device/zorvekdrv.h"

#include <QSettings>

#include <cmath>

namespace {
// Defaults of the keys a file may lack.
constexpr int missingIndex = -1; // StepMode, PredriverSpeed, DecayMode: no list entry
constexpr int defaultMaxSpeed = 10000;
constexpr int defaultMaxAccel = 2000;
constexpr int defaultMaxDecel = 2000;
constexpr int defaultPosLimitLower = 0;
constexpr int defaultPosLimitUpper = 100000;
constexpr int defaultSmallStep = 1000;
constexpr int defaultLargeStep = 5000;
constexpr int defaultBIN1Steps = -1000;
constexpr int defaultBIN2Steps = 1000;
constexpr int defaultRequestedSpeed = 10000;

// Reading one key: its default when it is missing, 0 (false) when its
// value does not parse.
class Reader
{
public:
    explicit Reader(QSettings& settings) : settings(settings) {}

    qint32 Integer(const QString& key, qint32 fallback) const
    {
        if (!settings.contains(key))
            return fallback;
        bool ok = false;
        const qint32 value = settings.value(key).toInt(&ok);
        return ok ? value : 0;
    }

    double Real(const QString& key, double fallback) const
    {
        if (!settings.contains(key))
            return fallback;
        bool ok = false;
        const double value = settings.value(key).toDouble(&ok);
        // "nan" and "inf" read as numbers but are none.
        return ok && std::isfinite(value) ? value : 0.0;
    }

    bool Boolean(const QString& key, bool fallback) const
    {
        if (!settings.contains(key))
            return fallback;
        const QString text = settings.value(key).toString().trimmed();
        if (text.compare("true", Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        return ok && number != 0;
    }

    QString Text(const QString& key) const { return settings.value(key, QString()).toString(); }

private:
    QSettings& settings;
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

void ZorvekDRV::LoadSettings(const QString& fileName)
{
    QSettings file(fileName, QSettings::IniFormat);
    QtCompat::UseUtf8(file);
    const Reader read(file);
    DriverSettingsRecord& s = DriverSettings;
    s.StepMode = read.Integer("DriverSettings/StepMode", missingIndex);
    s.FullScaleCurrent = read.Real("DriverSettings/FullScaleCurrent", 0.0);
    s.IdleCurrent = read.Real("DriverSettings/IdleCurrent", 0.0);
    s.TemperatureLimit = read.Integer("DriverSettings/TemperatureLimit", 0);
    s.ReducedCurrent = read.Real("DriverSettings/ReducedCurrent", 0.0);
    s.PredriverSpeed = read.Integer("DriverSettings/PredriverSpeed", missingIndex);
    s.DecayMode = read.Integer("DriverSettings/DecayMode", missingIndex);
    s.BlankingTime = read.Real("DriverSettings/BlankingTime", 0.0);
    s.AdaptiveBlanking = read.Integer("DriverSettings/AdaptiveBlanking", 0);
    s.MixedDecayTime = read.Real("DriverSettings/MixedDecayTime", 0.0);
    s.FixedOffTime = read.Real("DriverSettings/FixedOffTime", 0.0);
    s.DriverName = read.Text("DriverSettings/DriverName");
    s.PWMMode = read.Boolean("DriverSettings/PWMMode", false);
    s.I2CAddress = read.Integer("DriverSettings/I2CAddress", 0);
    // The file carries the Modbus setting too; one without it keeps ours.
    s.ModbusConfig = read.Integer("DriverSettings/ModbusConfig", s.ModbusConfig);
    s.BINxButtonsMode = read.Boolean("DriverSettings/BINxButtonsMode", false);
    s.AutoRunMode = read.Boolean("DriverSettings/AutoRunMode", false);

    TrajectoryData& t = Trajectory;
    t.MaxSpeed = read.Integer("TrajectorySettings/MaxSpeed", defaultMaxSpeed);
    t.MaxAccel = read.Integer("TrajectorySettings/MaxAccel", defaultMaxAccel);
    t.MaxDecel = read.Integer("TrajectorySettings/MaxDecel", defaultMaxDecel);
    t.EnableEndSwitch = read.Boolean("TrajectorySettings/EnableEndSwitch", true);
    t.NCTypeSwitch = read.Boolean("TrajectorySettings/NCTypeSwitch", true);
    t.PosLimitLower = read.Integer("TrajectorySettings/PosLimitLower", defaultPosLimitLower);
    t.PosLimitUpper = read.Integer("TrajectorySettings/PosLimitUpper", defaultPosLimitUpper);
    t.SmallStep = read.Integer("TrajectorySettings/SmallStep", defaultSmallStep);
    t.LargeStep = read.Integer("TrajectorySettings/LargeStep", defaultLargeStep);
    t.BIN1Steps = read.Integer("TrajectorySettings/BIN1Steps", defaultBIN1Steps);
    t.BIN2Steps = read.Integer("TrajectorySettings/BIN2Steps", defaultBIN2Steps);
    t.AutoRunInvertDirection = read.Boolean("TrajectorySettings/AutoRunInvertDirection", false);
    t.RequestedSpeed = read.Integer("TrajectorySettings/RequestedSpeed", defaultRequestedSpeed);
}
