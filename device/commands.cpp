// The command catalogue: each operation fills its own bytes of the output
// report and sends it. Bytes a command does not write keep what earlier
// commands and earlier scrambling left; the module ignores them.

#include "config/controltext.h"
#include "config/settingscheck.h"
#include "device/bytepacking.h"
#include "device/incomingreports.h"
#include "device/reportscrambler.h"
#include "device/zorvekdrv.h"

#include <QRandomGenerator>

#include <cstdlib>
#include <cstring>

using namespace BytePacking;

namespace {
// Pauses after each send in GetDriverValues and GetDriverName. The four values requests therefore
// block for at least 4 × 50 = 200 ms, and the two name requests for at least 40 ms.
constexpr int valuesRequestGapMs = 50;
constexpr int nameRequestGapMs = 20;
} // namespace

// Each call draws a new random value and passes its low byte to the scrambler along with the key.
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
    // This uses the same command code as EnableDriver; only the enable byte of 0 selects sleep
    // instead of enable.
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
    // The requests go in pairs, registers twice and then the other settings twice, and are not
    // alternated.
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
    // The whole payload is zeroed first because the report buffer keeps earlier commands' bytes,
    // and a name shorter than the last would otherwise carry its tail.
    std::memset(outputReport + OutputReport::payloadFirst, 0,
                OutputReport::payloadLast - OutputReport::payloadFirst + 1);
    const QByteArray bytes = DriverNameBytes(name);
    std::memcpy(outputReport + OutputReport::nameFirst, bytes.constData(), bytes.size());
    Log("Changing device custom name to: " + EscapeControls(name));
    SendHIDReport();
    // The driver record takes the name as given. The bytes are kept as sentNameBytes for the
    // read-back comparison and as heldNameBytes, which DriverNameBytes reuses when the same name
    // is set again.
    driverSettings.DriverName = name;
    sentNameBytes = bytes;
    heldNameBytes = bytes;
}

QByteArray ZorvekDRV::DriverNameBytes(const QString& name) const
{
    // When the name decodes from the bytes last held, those exact bytes go out again. A name whose
    // bytes are not UTF-8 is then not re-encoded into different bytes.
    if (!heldNameBytes.isEmpty() &&
        name == DecodeDriverName(reinterpret_cast<const unsigned char*>(heldNameBytes.constData()),
                                 heldNameBytes.size()))
        return heldNameBytes;
    // The name reply carries 32 bytes, so no more are sent.
    return name.toUtf8().left(OutputReport::nameMaxBytes);
}

int ZorvekDRV::SetStepFrequency(int frequency)
{
    // The fastest the step clock can go is one step per tick; asking for
    // more would leave no period to divide by.
    const qint64 magnitude = qMin<qint64>(std::llabs(qint64(frequency)), ModuleClock::stepClockHz);
    stepFrequency = quint32(magnitude);
    stepDirection = frequency >= 0 ? 1 : 0;
    outputReport[OutputReport::commandCode] = Command::setStepFrequency;
    // Zero sends the stop period with direction byte 1 and reports 0, without dividing by the
    // magnitude.
    if (frequency == 0) {
        stepPeriod = OutputReport::stepPeriodStop;
        PutLE32(outputReport, OutputReport::stepPeriod, stepPeriod);
        outputReport[OutputReport::stepDirection] = 1;
        SendHIDReport();
        return 0;
    }
    // Integer division makes the produced rate differ from the request. For a 1000 Hz clock and a
    // request of 300, the period is 1000 / 300 − 1 = 2, and 1000 / 3 = 333 steps per second come
    // out.
    stepPeriod = quint32(ModuleClock::stepClockHz / magnitude - 1);
    PutLE32(outputReport, OutputReport::stepPeriod, stepPeriod);
    outputReport[OutputReport::stepDirection] = frequency > 0 ? 1 : 0;
    SendHIDReport();
    // The return is the rate that the sent period actually yields, signed like the request.
    const int produced = int(ModuleClock::stepClockHz / (qint64(stepPeriod) + 1));
    return frequency > 0 ? produced : -produced;
}

void ZorvekDRV::CalcPWMSettings()
{
    // The frequency controls keep F within 10..100000 Hz; outside the timer's
    // reach the period is held at one tick instead of dividing by zero.
    const qint64 frequency =
        qBound(qint64(1), qint64(pwm.Frequency), qint64(ModuleClock::pwmClockHz));
    // The timer divides by period, so Period is sent one less. For a 1000 Hz clock and F of 300,
    // period is 3, Period is 2 and ActualFrequency is 333.
    const qint32 period = qint32(ModuleClock::pwmClockHz / frequency);
    pwm.Period = period - 1;
    pwm.ActualFrequency = qint32(ModuleClock::pwmClockHz / period);
    // The sign of each duty picks the side and its magnitude goes there. A duty of 0 leaves both
    // sides at 0.
    pwm.AForward = pwm.DutyA > 0 ? pwm.DutyA : 0;
    pwm.AReverse = pwm.DutyA > 0 ? 0 : -pwm.DutyA;
    pwm.BForward = pwm.DutyB > 0 ? pwm.DutyB : 0;
    pwm.BReverse = pwm.DutyB > 0 ? 0 : -pwm.DutyB;
}

bool ZorvekDRV::WritePWM()
{
    // The check runs before any byte of the report changes, so a refused write leaves the buffer
    // as it was and sends nothing.
    const QVector<SettingsProblem> problems = SettingsCheck::CheckPWM(pwm);
    if (!problems.isEmpty()) {
        Log("PWM values not written: " + SettingsCheck::ProblemsInOneLine(problems) + ".");
        return false;
    }
    outputReport[OutputReport::commandCode] = Command::writePWM;
    PutLE32(outputReport, OutputReport::pwmPeriod, quint32(pwm.Period));
    outputReport[OutputReport::pwmAForward] = static_cast<unsigned char>(pwm.AForward);
    outputReport[OutputReport::pwmAReverse] = static_cast<unsigned char>(pwm.AReverse);
    outputReport[OutputReport::pwmBForward] = static_cast<unsigned char>(pwm.BForward);
    outputReport[OutputReport::pwmBReverse] = static_cast<unsigned char>(pwm.BReverse);
    SendHIDReport();
    return true;
}

bool ZorvekDRV::WriteTrajectory()
{
    const QVector<SettingsProblem> problems = SettingsCheck::CheckTrajectory(trajectory);
    if (!problems.isEmpty()) {
        Log("Trajectory not written: " + SettingsCheck::ProblemsInOneLine(problems) + ".");
        return false;
    }
    outputReport[OutputReport::commandCode] = Command::writeTrajectory;
    // The mode flags come from the driver record, not from the trajectory, so they follow the
    // driver's current modes.
    unsigned char modeFlags = 0;
    if (driverSettings.BINxButtonsMode)
        modeFlags |= OutputReport::trajModeBINxButtons;
    if (driverSettings.AutoRunMode)
        modeFlags |= OutputReport::trajModeAutoRun;
    outputReport[OutputReport::trajModeFlags] = modeFlags;
    // Signed values go out as their 32-bit two's-complement bit pattern, least significant byte
    // first.
    PutLE32(outputReport, OutputReport::trajTargetPosition, quint32(trajectory.TargetPosition));
    PutLE32(outputReport, OutputReport::trajMaxSpeed, quint32(trajectory.MaxSpeed));
    PutLE32(outputReport, OutputReport::trajMaxAccel, quint32(trajectory.MaxAccel));
    PutLE32(outputReport, OutputReport::trajMaxDecel, quint32(trajectory.MaxDecel));
    unsigned char switchFlags = 0;
    if (trajectory.EnableEndSwitch)
        switchFlags |= OutputReport::trajSwitchEnable;
    if (trajectory.NCTypeSwitch)
        switchFlags |= OutputReport::trajSwitchNCType;
    if (trajectory.AutoRunInvertDirection)
        switchFlags |= OutputReport::trajSwitchInvertDirection;
    outputReport[OutputReport::trajSwitchFlags] = switchFlags;
    PutLE32(outputReport, OutputReport::trajBIN1Steps, quint32(trajectory.BIN1Steps));
    PutLE32(outputReport, OutputReport::trajBIN2Steps, quint32(trajectory.BIN2Steps));
    PutLE32(outputReport, OutputReport::trajRequestedSpeed, quint32(trajectory.RequestedSpeed));
    SendHIDReport();
    return true;
}

void ZorvekDRV::TestButtons(int button)
{
    outputReport[OutputReport::commandCode] = Command::testButtons;
    // Only the low byte of the button number is sent.
    outputReport[OutputReport::buttonNumber] = static_cast<unsigned char>(button);
    SendHIDReport();
    Log("Testing buttons...");
}

void ZorvekDRV::ResetFaults()
{
    outputReport[OutputReport::commandCode] = Command::resetFaults;
    SendHIDReport();
}
