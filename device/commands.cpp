// The command catalogue: each operation fills its own bytes of the output
// report and sends it. Bytes a command does not write keep what earlier
// commands and earlier scrambling left; the module ignores them.

#include "config/settingscheck.h"
#include "device/bytepacking.h"
#include "device/reportscrambler.h"
#include "device/zorvekdrv.h"

#include <QRandomGenerator>

#include <cstdlib>
#include <cstring>

using namespace BytePacking;

namespace {
constexpr int valuesRequestGapMs = 50;
constexpr int nameRequestGapMs = 20;
} // namespace

void ZorvekDRV::EncodeData(unsigned char data[], quint32 nKey)
{
    const quint32 random = QRandomGenerator::global()->generate();
    ReportScrambler::EncodeData(data, nKey, static_cast<unsigned char>(random));
}

void ZorvekDRV::RestartDevice()
{
    Log("Restarting device...");
    outputReport[OutputReport::commandCode] = Command::restartDevice;
    SendHIDReport();
}

void ZorvekDRV::EnableRTStream()
{
    Log("Enabling real-time data stream.");
    outputReport[OutputReport::commandCode] = Command::enableRTStream;
    SendHIDReport();
}

void ZorvekDRV::EnableDriver()
{
    Log("Enabling driver (out of Sleep).");
    outputReport[OutputReport::commandCode] = Command::enableDriver;
    outputReport[OutputReport::enableByte] = 1;
    SendHIDReport();
}

void ZorvekDRV::SleepDriver()
{
    Log("Stopping driver (Sleep).");
    outputReport[OutputReport::commandCode] = Command::enableDriver;
    outputReport[OutputReport::enableByte] = 0;
    SendHIDReport();
}

void ZorvekDRV::SaveDriverValues()
{
    outputReport[OutputReport::commandCode] = Command::saveDriverValues;
    SendHIDReport();
    Log("Saving Zorvek driver values...");
}

void ZorvekDRV::StopTrajectory()
{
    outputReport[OutputReport::commandCode] = Command::stopTrajectory;
    SendHIDReport();
    Log("Stop trajectory...");
}

void ZorvekDRV::SetHome()
{
    outputReport[OutputReport::commandCode] = Command::setHome;
    SendHIDReport();
    Log("Settign home...");
}

// The module answers each request on its own time; the receive tick decodes
// the replies (0x81, 0x87). Each request goes twice in case one is lost.
void ZorvekDRV::GetDriverValues()
{
    Log("Getting Zorvek driver values...");
    for (unsigned char code : {Command::getDriverRegisters, Command::getDriverRegisters,
                               Command::getOtherSettings, Command::getOtherSettings}) {
        outputReport[OutputReport::commandCode] = code;
        SendHIDReport();
        DelayMs(valuesRequestGapMs);
    }
}

void ZorvekDRV::GetDriverName()
{
    Log("Getting Zorvek driver name...");
    for (int i = 0; i < 2; ++i) {
        outputReport[OutputReport::commandCode] = Command::getDriverName;
        SendHIDReport();
        DelayMs(nameRequestGapMs);
    }
}

void ZorvekDRV::SetDriverName(const QString& name)
{
    outputReport[OutputReport::commandCode] = Command::setDriverName;
    std::memset(outputReport + OutputReport::payloadFirst, 0,
                OutputReport::payloadLast - OutputReport::payloadFirst + 1);
    // The name reply carries 32 bytes, so no more are sent.
    const QByteArray bytes = name.toUtf8().left(OutputReport::nameMaxBytes);
    std::memcpy(outputReport + OutputReport::nameFirst, bytes.constData(), bytes.size());
    Log("Changing device custom name to: " + name);
    SendHIDReport();
    DriverSettings.DriverName = name;
}

int ZorvekDRV::SetStepFrequency(int frequency)
{
    // The fastest the step clock can go is one step per tick; asking for
    // more would leave no period to divide by.
    const qint64 magnitude = qMin<qint64>(std::llabs(qint64(frequency)), ModuleClock::stepClockHz);
    stepFrequency = quint32(magnitude);
    stepDirection = frequency >= 0 ? 1 : 0;
    outputReport[OutputReport::commandCode] = Command::setStepFrequency;
    if (frequency == 0) {
        stepPeriod = OutputReport::stepPeriodStop;
        PutLE32(outputReport, OutputReport::stepPeriod, stepPeriod);
        outputReport[OutputReport::stepDirection] = 1;
        SendHIDReport();
        return 0;
    }
    stepPeriod = quint32(ModuleClock::stepClockHz / magnitude - 1);
    PutLE32(outputReport, OutputReport::stepPeriod, stepPeriod);
    outputReport[OutputReport::stepDirection] = frequency > 0 ? 1 : 0;
    SendHIDReport();
    const int produced = int(ModuleClock::stepClockHz / (qint64(stepPeriod) + 1));
    return frequency > 0 ? produced : -produced;
}

void ZorvekDRV::CalcPWMSettings()
{
    // The frequency controls keep F within 10..100000 Hz; outside the timer's
    // reach the period is held at one tick instead of dividing by zero.
    const qint64 frequency =
        qBound(qint64(1), qint64(PWM.Frequency), qint64(ModuleClock::pwmClockHz));
    const qint32 period = qint32(ModuleClock::pwmClockHz / frequency);
    PWM.Period = period - 1;
    PWM.ActualFrequency = qint32(ModuleClock::pwmClockHz / period);
    PWM.AForward = PWM.DutyA > 0 ? PWM.DutyA : 0;
    PWM.AReverse = PWM.DutyA > 0 ? 0 : -PWM.DutyA;
    PWM.BForward = PWM.DutyB > 0 ? PWM.DutyB : 0;
    PWM.BReverse = PWM.DutyB > 0 ? 0 : -PWM.DutyB;
}

void ZorvekDRV::WritePWM()
{
    const QVector<SettingsProblem> problems = SettingsCheck::CheckPWM(PWM);
    if (!problems.isEmpty()) {
        Log("PWM values not written: " + SettingsCheck::ProblemsInOneLine(problems) + ".");
        return;
    }
    outputReport[OutputReport::commandCode] = Command::writePWM;
    PutLE32(outputReport, OutputReport::pwmPeriod, quint32(PWM.Period));
    outputReport[OutputReport::pwmAForward] = static_cast<unsigned char>(PWM.AForward);
    outputReport[OutputReport::pwmAReverse] = static_cast<unsigned char>(PWM.AReverse);
    outputReport[OutputReport::pwmBForward] = static_cast<unsigned char>(PWM.BForward);
    outputReport[OutputReport::pwmBReverse] = static_cast<unsigned char>(PWM.BReverse);
    SendHIDReport();
}

void ZorvekDRV::WriteTrajectory()
{
    const QVector<SettingsProblem> problems = SettingsCheck::CheckTrajectory(Trajectory);
    if (!problems.isEmpty()) {
        Log("Trajectory not written: " + SettingsCheck::ProblemsInOneLine(problems) + ".");
        return;
    }
    outputReport[OutputReport::commandCode] = Command::writeTrajectory;
    unsigned char modeFlags = 0;
    if (DriverSettings.BINxButtonsMode)
        modeFlags |= OutputReport::trajModeBINxButtons;
    if (DriverSettings.AutoRunMode)
        modeFlags |= OutputReport::trajModeAutoRun;
    outputReport[OutputReport::trajModeFlags] = modeFlags;
    PutLE32(outputReport, OutputReport::trajTargetPosition, quint32(Trajectory.TargetPosition));
    PutLE32(outputReport, OutputReport::trajMaxSpeed, quint32(Trajectory.MaxSpeed));
    PutLE32(outputReport, OutputReport::trajMaxAccel, quint32(Trajectory.MaxAccel));
    PutLE32(outputReport, OutputReport::trajMaxDecel, quint32(Trajectory.MaxDecel));
    unsigned char switchFlags = 0;
    if (Trajectory.EnableEndSwitch)
        switchFlags |= OutputReport::trajSwitchEnable;
    if (Trajectory.NCTypeSwitch)
        switchFlags |= OutputReport::trajSwitchNCType;
    if (Trajectory.AutoRunInvertDirection)
        switchFlags |= OutputReport::trajSwitchInvertDirection;
    outputReport[OutputReport::trajSwitchFlags] = switchFlags;
    PutLE32(outputReport, OutputReport::trajBIN1Steps, quint32(Trajectory.BIN1Steps));
    PutLE32(outputReport, OutputReport::trajBIN2Steps, quint32(Trajectory.BIN2Steps));
    PutLE32(outputReport, OutputReport::trajRequestedSpeed, quint32(Trajectory.RequestedSpeed));
    SendHIDReport();
}

void ZorvekDRV::TestButtons(int button)
{
    outputReport[OutputReport::commandCode] = Command::testButtons;
    outputReport[OutputReport::buttonNumber] = static_cast<unsigned char>(button);
    SendHIDReport();
    Log("Testing buttons...");
}

void ZorvekDRV::ResetFaults()
{
    outputReport[OutputReport::commandCode] = Command::resetFaults;
    SendHIDReport();
}
