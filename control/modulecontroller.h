#pragma once

#include "config/modeinterlock.h"
#include "config/records.h"
#include "config/settingslimits.h"
#include "device/zorvekdrv.h"

#include <QObject>
#include <QString>

#include <optional>

class ConfigurationStore;
class Logger;
class OperatorPrompt;

// Where an operator's action becomes commands to the module, for every
// front end: the window, the command line and the Python module call these
// methods and nothing of the device object that sends, so that one action
// sends the same commands in the same order whoever asks for it.
//
// The controller owns its device object (one module, one link) and,
// through it, the working records: what the operator has set (Settings(), Trajectory(), PWM()).
// Each action applies the rules of the values it touches (the ranges the
// panels hold, the mode interlock, the target within the soft limits, the
// requested speed within +-MaxSpeed, the mixed decay time within the fixed
// off time) before anything is sent. Changes a front end did not make
// itself (a loaded block, a reply of the module, a mode switch) are
// announced by the signals; a front end that shows the records shows them
// again then.
//
// Widget-free: Qt Core only. The operator is told and asked through the
// device object's prompt, and the log lines go to its logger.
class ModuleController : public QObject
{
    Q_OBJECT

public:
    explicit ModuleController(QObject* parent = nullptr);

    // --- Wiring -------------------------------------------------------------
    // The device object this controller drives; a front end connects to its
    // signals and starts its ticks.
    ZorvekDRV& Device() { return device; }
    const ZorvekDRV& Device() const { return device; }
    // Where log lines go and who answers the operator's questions (null: none).
    void SetLogger(Logger* logger);
    void SetPrompt(OperatorPrompt* prompt);
    // The maxima in force: the settings files, the writes and the read
    // values are checked against them (the window's workbench mode raises them).
    const SettingsLimits& Limits() const { return limits; }
    void SetLimits(const SettingsLimits& newLimits) { limits = newLimits; }

    // --- The working records and what the module reported -------------------
    const DriverSettingsRecord& Settings() const { return device.DriverSettings(); }
    const TrajectoryData& Trajectory() const { return device.Trajectory(); }
    const PWMSettingsRecord& PWM() const { return device.PWM(); }
    // Which controls the three stand-alone modes of Settings() leave usable.
    ModeInterlock Interlock() const;
    // The driver values the module last sent (0x81 reply), and whether the
    // working settings differ from them in a settings-file field. False
    // before the first reply.
    bool HasReported() const { return hasReported; }
    const DriverSettingsRecord& Reported() const { return reported; }
    bool DiffersFromModule() const;
    // The trajectory the module last sent (0x87 reply: the speed profile,
    // the switch flags, the BINx steps) as it sent it; valid once
    // HasReportedTrajectory().
    bool HasReportedTrajectory() const { return hasReportedTrajectory; }
    const TrajectoryData& ReportedTrajectory() const { return reportedTrajectory; }
    // Back to the records a new process starts from: the defaults, no block
    // applied, nothing reported. For a front end that connects a module
    // anew, so that nothing of the last one carries over.
    void ResetRecords();
    // Whether the module's values (0x81 reply) apply their change of mode
    // as any block does (leaving auto-run stops the motor, a change of
    // DC-motor mode switches it). The window's default; a script turns it
    // off, so that only a load or a write changes a mode and a read is a read.
    bool ModeChangesOnReply() const { return modeChangesOnReply; }
    void SetModeChangesOnReply(bool on) { modeChangesOnReply = on; }

    // --- Switches: send each edit at once, or only on an explicit write -----
    bool AutoApply() const { return autoApply; } // driver values (128)
    void SetAutoApply(bool on) { autoApply = on; }
    bool AutoUpdatePosition() const { return autoUpdatePosition; } // trajectory (177)
    void SetAutoUpdatePosition(bool on) { autoUpdatePosition = on; }
    bool AutoUpdatePWM() const { return autoUpdatePWM; } // duties and frequency (176)
    void SetAutoUpdatePWM(bool on) { autoUpdatePWM = on; }

    // --- Driver setup -------------------------------------------------------
    // The operator changed driver values: the rules are applied (values held
    // as the panel's boxes hold them, register codes derived, mixed decay
    // within fixed off) and, with auto apply, the record goes out (128).
    void EditDriverSettings(const DriverSettingsRecord& edited);
    // The same rules, nothing sent: a front end hands back what it shows.
    void KeepDriverSettings(const DriverSettingsRecord& shown);
    // Sends the record when auto apply is on: for a front end that has
    // taken an edit in with KeepDriverSettings.
    void DriverSettingsEdited();
    // "Write values to driver": 128 with the working record, then, when the
    // module took it, the name (192) and the save into its memory (130).
    ZorvekDRV::ValuesWrite WriteDriverValues();
    // The name alone, written the same way: 128, 192, 130.
    ZorvekDRV::ValuesWrite WriteDriverName(const QString& name);
    // Asks for the driver values (0x81) and the name (0xC0); the replies
    // arrive through the receive tick and end in driverValuesReceived().
    void ReadDriverValues();
    void ResetFaults();

    // --- The module ---------------------------------------------------------
    // Connects the module at path in place of the one held (the operator
    // chose another): see ZorvekDRV::ConnectChosen.
    bool ConnectChosen(const QByteArray& path);

    // --- Configurations and settings files ----------------------------------
    // The configuration list the front end keeps (null: none, and nothing
    // is applied or stored).
    void SetConfigurations(ConfigurationStore* list) { configurations = list; }
    ConfigurationStore* Configurations() const { return configurations; }
    // Applies configuration entry index to the working records; nothing is
    // sent but what a change of mode asks for (ApplyModeChanges).
    bool ApplyConfiguration(int index);
    // Stores the working records under name (replacing an entry of that
    // name); its index, or -1 with a log line when the list is full.
    int StoreConfiguration(const QString& name);
    // Loads a settings file into the working records: each refused or
    // unreadable key keeps its value with a log line, a missing key takes
    // its default. Then what a change of mode asks for is sent. False, with
    // nothing changed, for a file that could not be loaded.
    bool LoadSettingsFile(const QString& path);
    bool SaveSettingsFile(const QString& path) const;
    // After a whole block came into the working records (a file, a
    // configuration, the module's values): leaving auto-run stops the motor
    // (178, 179); a change of DC-motor mode switches it (SetDCMotorMode).
    // Nothing when before is none: the first block applied changes no mode.
    void ApplyModeChanges(const std::optional<DriverSettingsRecord>& before);

    // --- Position control ---------------------------------------------------
    // The operator changed the trajectory block: the rules are applied
    // (limits in order, target within them, requested speed within
    // +-MaxSpeed signed by the direction) and, with auto update, it goes out (177).
    // False when the block was due to go out and the last check refused it.
    bool EditTrajectory(const TrajectoryData& edited);
    // The same rules, nothing sent.
    void KeepTrajectory(const TrajectoryData& shown);
    // Sends the block when auto update is on: for a front end that has taken
    // an edit in with KeepTrajectory.
    bool TrajectoryEdited();
    bool SetTargetPosition(qint32 position);
    void StepTargetPosition(qint32 steps);
    void SetPositionLimits(qint32 lower, qint32 upper);
    void SetSpeedProfile(qint32 maxSpeed, qint32 maxAccel, qint32 maxDecel);
    void SetRequestedSpeed(qint32 speed);
    // 177; false when a value outside its valid set kept it back (logged).
    bool WriteTrajectory();
    // 177 with the working block around a target the module holds already,
    // outside the soft limits too: a write of settings that never moves
    // the motor. The working block keeps that target.
    bool WriteTrajectoryHolding(qint32 target);
    void StopTrajectory(); // 178
    // Which stop halts what the module moves, by the mode it reports: the
    // step speed to 0 in step/dir mode, command 178 in trajectory, BINx and
    // auto-run mode, both duties to 0 in DC-motor mode; none in the default
    // mode (the external STEP input drives it).
    enum class MotionStop
    {
        none,
        stepSpeed,
        trajectory,
        pwm,
    };
    MotionStop StopForReportedMode() const;
    // "Set zero": the target goes to 0 first (177 with auto update), so that
    // the motor does not run off after the new home, then 179.
    void SetHome();
    // The stand-alone modes of the position page: the flag goes out with the
    // block (177, with auto update); leaving auto-run then stops the motor.
    void SetAutoRunMode(bool on);
    void SetBINxButtonsMode(bool on);
    // Leaving auto-run stops the motor: a module left running on its own
    // would keep turning (178, 179). For a front end whose edit has sent
    // the block already.
    void LeaveAutoRun();
    // button: 1 BIN1, 2 BIN2.
    void TestButton(int button);

    // --- DC-motor PWM control -----------------------------------------------
    // The operator changed duties or frequency: sent with auto update (176).
    // False when the duties were due to go out and the last check refused them.
    bool EditPWM(int dutyA, int dutyB, int frequency);
    // The same, nothing sent.
    void KeepPWM(int dutyA, int dutyB, int frequency);
    // Sends the duties when auto update is on: for a front end that has
    // taken an edit in with KeepPWM.
    bool PWMEdited();
    // 176; false when a value outside its valid set kept it back (logged).
    bool WritePWM();
    // Where the window's PWM controls are usable: the PWM page and DC-motor
    // mode on top of it, by the working settings. Empty when they are;
    // otherwise why not, in the window's words.
    QString PWMRefusal() const;
    // Both duties to 0 and exactly one 176, auto update or not.
    void StopPWM();
    // Takes the bridges into (true) or out of DC-motor mode: the operator is
    // warned, non-zero duties are zeroed (176 with auto update), the driver
    // sleeps (161), then the whole record goes out with the new mode (128).
    void SetDCMotorMode(bool on);

    // --- Step/Dir speed control ---------------------------------------------
    static constexpr int stepSpeedMaximum = 250000; // steps/s either way
    struct StepSpeed
    {
        bool refused = false;
        QString reason;    // why it was refused, in the window's words
        int produced = 0;  // the speed the step clock makes, signed
        bool held = false; // the speed asked for was outside +-stepSpeedMaximum
        int sent = 0;      // the speed asked of the step clock, signed
    };
    // The module's own step generator at stepsPerS (negative: reverse),
    // held within +-stepSpeedMaximum; refused where the mode interlock
    // disables step control (DC-motor, BINx buttons or auto-run mode).
    StepSpeed SetStepSpeed(int stepsPerS);
    // Speed 0: the driver follows the external STEP and DIR inputs again.
    void ReleaseStepDir();
    void EnableDriver(); // 160
    void SleepDriver();  // 161

    // --- Module ---------------------------------------------------------------
    void RequestDeviceInfo();
    void Restart();
    // The operator's own update, without a version check or a question.
    void UpdateFirmware();
    // Asks the module for its real-time stream.
    void EnableRealTimeStream();

signals:
    // Settings() changed other than by the front end's own Edit/Keep call.
    void settingsChanged();
    // Trajectory() changed other than by the front end's own Edit/Keep call.
    void trajectoryChanged();
    // PWM() changed other than by the front end's own Edit/Keep call.
    void pwmChanged();
    // A whole block came into the working records; the front end shows it
    // all before what a change of mode asks for is sent.
    void blockLoaded();
    // The module's values arrived (a 0x81 or 0xC0 reply) and are the working
    // records now; sent after blockLoaded() and the mode changes.
    void driverValuesReceived();
    // The DC-motor mode switch has sent its commands.
    void dcMotorModeSwitched(bool on);

private:
    void Log(const QString& line);
    void Apply(DriverSettingsRecord& s) const;
    void Apply(TrajectoryData& t) const;
    // 128 alone; a write that sent nothing is logged.
    ZorvekDRV::ValuesWrite SendDriverValues();
    void DriverValuesArrived();
    void TrajectoryArrived();

    ZorvekDRV device;
    ConfigurationStore* configurations = nullptr;
    SettingsLimits limits;
    bool autoApply = false;
    bool autoUpdatePosition = false;
    bool autoUpdatePWM = false;
    bool hasReported = false;
    DriverSettingsRecord reported;
    bool hasReportedTrajectory = false;
    TrajectoryData reportedTrajectory;
    bool modeChangesOnReply = true;
    // The settings as last applied: a reply of the module replaces the
    // record before anyone sees it, and its change of mode is found here.
    // None before the first whole block: the record may be left from
    // another front end, and what comes first changes no mode.
    std::optional<DriverSettingsRecord> applied;
};
