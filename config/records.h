#pragma once

// The records that describe a module's configuration, in engineering units:
// the driver settings, the predriver's register image, the trajectory block
// and the PWM request. Plain values with no behaviour; the rules on them
// live beside them in config/ (the field table, the register codec, the
// setup rules), and the device object sends and fills them.

#include <QString>
#include <QtGlobal>

// The driver configuration in engineering units. The setup panel, the
// configuration list, the settings files and the 0x81 reply all write it;
// the register image is derived from it before every command 128.
struct DriverSettingsRecord
{
    double FullScaleCurrent = 0.0; // A
    double IdleCurrent = 0.0;      // A
    double ReducedCurrent = 0.0;   // A
    qint32 TemperatureLimit = 0;   // degrees Celsius
    qint32 StepMode = 0;           // 0 full step .. 8 1/256 step
    qint32 PredriverSpeed = 0;     // 0 fast .. 3 slowest
    qint32 DecayMode = 0;          // 0..5
    double BlankingTime = 0.0;     // us, (TBLANK + 1) * 0.02
    double MixedDecayTime = 0.0;   // us, (TDECAY + 1) * 0.5
    double FixedOffTime = 0.0;     // us, (TOFF + 1) * 0.5
    qint32 TBLANK = 0;
    qint32 TDECAY = 0;
    qint32 TOFF = 0;
    qint32 AdaptiveBlanking = 0;
    bool PWMMode = false;         // DC-motor mode: bridges driven as PWM channels
    bool BINxButtonsMode = false; // BIN1/BIN2 buttons move the motor
    bool AutoRunMode = false;     // stand-alone speed mode
    qint32 DTIME = 0;
    qint32 TDRIVE = 0;
    qint32 IDRIVE = 0;
    // The module's custom name: SetDriverName and the 0xC0 reply both store here.
    QString DriverName;
    qint32 I2CAddress = 0;
    qint32 ModbusConfig = 0; // 0..5, baud rate and parity
};

// The predriver's register image (CTRL, TORQUE, OFF, BLANK, DECAY, STALL,
// DRIVE, STATUS; 12 significant bits each) and the extra values that travel
// with it.
struct RegisterImage
{
    static constexpr int count = 8;
    quint32 Register[count] = {};
    qint32 TemperatureLimitByte = 0;
    quint32 IdleCurrentCode = 0;    // bits 0..7 torque, bits 8..9 gain code
    quint32 ReducedCurrentCode = 0; // same layout
};

// One trajectory block: the device object holds the live one, the
// configuration list (ConfigurationStore) stores one per entry.
struct TrajectoryData
{
    qint32 TargetPosition = 0;  // steps
    qint32 RequestedSpeed = 0;  // steps/s, negative when AutoRunInvertDirection
    qint32 CurrentPosition = 0; // from real-time data, not sent
    qint32 CurrentSpeed = 0;    // from real-time data, not sent
    qint32 MaxSpeed = 0;        // steps/s
    qint32 MaxAccel = 0;        // steps/s^2
    qint32 MaxDecel = 0;        // steps/s^2
    qint32 PosLimitUpper = 0;   // application side only
    qint32 PosLimitLower = 0;   // application side only
    qint32 BIN1Steps = 0;
    qint32 BIN2Steps = 0;
    qint32 SmallStep = 0; // application side only
    qint32 LargeStep = 0; // application side only
    bool EnableEndSwitch = false;
    bool NCTypeSwitch = false;
    bool AutoRunInvertDirection = false;
};

// DC-motor PWM request and the timer values computed from it.
struct PWMSettingsRecord
{
    qint32 DutyA = 0;     // percent, -100..100
    qint32 DutyB = 0;     // percent, -100..100
    qint32 Frequency = 0; // requested, Hz
    qint32 Period = 0;    // timer ticks - 1
    qint32 AForward = 0;
    qint32 AReverse = 0;
    qint32 BForward = 0;
    qint32 BReverse = 0;
    qint32 ActualFrequency = 0; // Hz the timer really produces
};

// The predriver's gate-drive tables, indexed by the codes DTIME, TDRIVE and
// IDRIVE, and the gate charge of the bridge transistors.
namespace PredriverTables {
constexpr int count = 4;
constexpr double DeadTimeNs[count] = {400, 450, 650, 850};
constexpr double GateDriveTimeNs[count] = {250, 500, 1000, 2000};
constexpr double GateDriveCurrentMa[count] = {50, 100, 150, 200};
constexpr double GateChargeNc = 43;
} // namespace PredriverTables
