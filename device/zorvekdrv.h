#pragma once

#include "config/records.h"
#include "config/settingslimits.h"
#include "device/modulelink.h"
#include "device/reportlayout.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <functional>

class Logger;
class OperatorPrompt;
class QTimer;
struct SettingsProblem;

// The module's live values, decoded from each 0xA0 report.
struct RTDataRecord
{
    quint8 InputPins = 0; // the raw pin byte
    bool InpBootloaderOverride = false;
    bool InpSleep = false; // enable input: the driver is enabled, not asleep
    bool InpStep = false;
    bool InpDir = false;
    bool InpBIN1 = false;
    bool InpBIN2 = false;
    bool InpEndSwitch = false;
    bool DriverEnabled = false;

    double Voltage = 0.0;     // V, this report
    double Temperature = 0.0; // degrees Celsius, smoothed over reports
    bool PowerOK = false;     // Voltage >= 8.0 V
    double FilteredVoltage = 0.0;
    double FilteredTemperature = 0.0;
    static constexpr int historyLength = 5;
    double VoltageHistory[historyLength] = {}; // newest first
    double TemperatureHistory[historyLength] = {};

    qint32 DriverStatus = 0; // index into driverStatusTexts
    qint32 DriverMode = 0;   // DriverMode:: values
    qint32 GainCode = 0;
    qint32 CurrentCode = 0;
    double MotorCurrent = 0.0; // A
    qint32 FaultFlags = 0;     // six bits, InputReport::fault*
    qint32 TickRate = 0;       // trajectory calculation ticks per second
    qint32 CurrentPosition = 0;
    qint32 CurrentSpeed = 0;
};

// The module's identity, decoded from each device-info reply.
struct DeviceInfoRecord
{
    quint8 BootloaderVersionHigh = 0;
    quint8 BootloaderVersionLow = 0;
    quint8 AppVersionHigh = 0;
    quint8 AppVersionLow = 0;
    quint8 ModeByte = 0;
    quint8 Byte6 = 0;
    bool BootloaderMode = false; // ModeByte == 0xB0
    quint32 Signature = 0;
    bool SignatureValid = false;
    bool FirmwareCurrent = false; // version 0x0121
    double Voltage = 0.0;
    double Temperature = 0.0;
    quint8 Serial[InputReport::infoSerialBytes] = {};
    QString SerialText;
};

// What the check run after a device-info reply (the firmware check, see
// ZorvekDRV::SetDeviceInfoCheck) did with the module.
enum class FirmwareCheck
{
    Unchanged,   // nothing to do, or the operator declined
    Restarted,   // the application was restarted into its boot loader for an update
    Updated,     // the image was written and checked; the module restarts into it
    UpdateFailed // an update was started and did not complete
};

// A device object: the HID link to one module, the command reports, the
// decoding of incoming reports, and every record that describes the
// module. Its owner (a controller) keeps it; a process may hold several,
// each on a module of its own (device/heldmodules.h).
class ZorvekDRV : public QObject
{
    Q_OBJECT

public:
    static constexpr int enumPeriodMs = 200;
    static constexpr int rxPeriodMs = 10;

    explicit ZorvekDRV(QObject* parent = nullptr);
    ~ZorvekDRV() override;
    ZorvekDRV(const ZorvekDRV&) = delete;
    ZorvekDRV& operator=(const ZorvekDRV&) = delete;

private:
    // --- What the last SetStepFrequency set (device/commands.cpp) ---
    quint32 stepFrequency = 0; // |f|
    quint8 stepDirection = 1;  // 1 forward or stop, 0 reverse
    quint32 stepPeriod = 0;    // step clock ticks - 1
public:
    // --- Records ---
    // The last real-time report and device-info reply, as decoded
    // (device/incomingreports.cpp); each is announced by its signal.
    const RTDataRecord& RTData() const { return rtData; }
    const DeviceInfoRecord& DeviceInfo() const { return deviceInfo; }
    // Forgets what modules told and what the operator agreed for them: the
    // live values, the identity and a module remembered for an update, as a
    // new process has them.
    void ForgetModules();
    // The working records: what the operator set, and what the replies
    // 0x81 (settings, register image), 0x87 (trajectory) and 0xC0 (name)
    // fill in. A caller changes a field on a copy and sets it back.
    const DriverSettingsRecord& DriverSettings() const { return driverSettings; }
    void SetDriverSettings(const DriverSettingsRecord& settings) { driverSettings = settings; }
    const TrajectoryData& Trajectory() const { return trajectory; }
    void SetTrajectory(const TrajectoryData& block) { trajectory = block; }
    const PWMSettingsRecord& PWM() const { return pwm; }
    void SetPWM(const PWMSettingsRecord& settings) { pwm = settings; }
    // The register image last sent or read.
    const RegisterImage& Registers() const { return registers; }

private:
    DriverSettingsRecord driverSettings;
    RegisterImage registers;
    TrajectoryData trajectory;
    PWMSettingsRecord pwm;

public:
    // The serial of a module the operator agreed to restart for an update;
    // its boot loader takes the update without asking again. Empty: none.
    // The firmware check (firmware/) sets and empties it; ForgetModules
    // empties it too.
    const QString& RememberedSerial() const { return rememberedSerial; }
    void SetRememberedSerial(const QString& serial) { rememberedSerial = serial; }

private:
    RTDataRecord rtData;
    DeviceInfoRecord deviceInfo;
    QString rememberedSerial;
    QByteArray heldNameBytes;
    QByteArray sentNameBytes;

signals:
    void newDriverInfoAvailable();
    void newDriverValuesAvailable();
    // After a 0x81 reply is announced and logged: the record as the module
    // sent it, before anything shown has changed it, for the front end to
    // check against the limits it has in force (ReadValuesLine).
    void driverValuesRead(const DriverSettingsRecord& asRead);
    void newRTDataAvailable();
    // sector * 128 + subsector of the update report about to be sent;
    // emitted by the firmware update (firmware/), which drives this object.
    void newFWProgressValueAvailable(int progress);

public slots:
    void USBEnumTimerHandler();                          // device/hidlink.cpp
    void USBRXTimerHandler();                            // device/incomingreports.cpp
    void EnableRTStream();                               // device/commands.cpp
    void EncodeData(unsigned char data[], quint32 nKey); // device/commands.cpp
    void ClearHIDReadBuffer();                           // device/hidlink.cpp
    void Buffer2DriverRegisters();                       // config/
    void Buffer2OtherSettings();                         // config/
    void VM_T_Filter();                                  // device/incomingreports.cpp

public:
    // --- Link (device/zorvekdrv.cpp, device/hidlink.cpp) ---
    // Wires both timers; watchBus starts the enumeration tick, which finds
    // and connects a module by itself (the window). A short session that
    // picks its module itself (the command line) leaves it off.
    void InitTimers(bool watchBus = true);
    // Detaches the window that is going away: stops both timers, closes an
    // open module without logging, forgets the logger, the prompt and the
    // modules passed over, and frees the link: as a new process has it. The
    // device-info check stays: it belongs to whoever owns the device (the
    // controller), which may outlive the session that shuts down.
    void Shutdown();
    void ConnectDevice();
    // Connects the module at path in place of the one held, as the
    // operator chose it: the held one is disconnected (as an unplug is),
    // then the chosen one is found, opened and given the handshake. True
    // when it is connected; false, with the log's reason, when it is no
    // longer listed, another device object of this process holds it, or it
    // could not be opened (the tick then finds a module as usual).
    bool ConnectChosen(const QByteArray& path);
    void GetDeviceInfo();
    void SendHIDReport();
    void DisconnectDevice();
    void DelayMs(int ms);
    // Writes one log line when a logger is set.
    void Log(const QString& line);

    // Where the log lines go and who answers the operator's questions; null
    // for neither (nothing is logged; a question counts as Cancel and an
    // error box is only logged).
    void SetLogger(Logger* newLogger) { logger = newLogger; }
    void SetPrompt(OperatorPrompt* newPrompt) { prompt = newPrompt; }
    Logger* AttachedLogger() const { return logger; }
    OperatorPrompt* AttachedPrompt() const { return prompt; }

    // True while a module is open; a failed read or write, an unplug seen by
    // the receive tick and Shutdown end it.
    bool IsConnected() const { return connected; }
    // True when the module at path is the one this object holds open.
    bool Holds(const QByteArray& path) const { return connected && link.Path() == path; }
    // The USB product and serial strings of the module connected or last tried.
    const QString& ProductString() const { return productString; }
    const QString& SerialString() const { return serialString; }
    // The key every command is scrambled with; 0 until a device-info reply.
    quint32 ScramblingKey() const { return scramblingKey; }
    // The reply type of the report last read; the handlers of
    // newDriverValuesAvailable tell the replies apart by it.
    unsigned char LastReplyType() const { return inputReport[InputReport::replyType]; }

    // True while a device-info exchange or a values write holds the link
    // (a question box of the firmware check runs the event loop meanwhile);
    // a values write asked for then is refused as Busy. SetBusy holds or
    // frees the link as such an exchange does.
    bool IsBusy() const { return busy > 0; }
    void SetBusy(bool held) { busy = held ? busyMarker : 0; }

    // The enumeration tick (enumPeriodMs) that finds and connects a module.
    bool IsWatchingBus() const;
    int BusWatchIntervalMs() const;
    // Stops it for a caller that runs the ticks itself or wants no module found.
    void StopWatchingBus();
    // The receive tick (rxPeriodMs) that takes in what the module sends.
    bool IsReceiving() const;
    // Stops it for an exchange that reads its own replies (PollReply).
    void StopReceiving();
    // Starts it again after something that stopped it; a tick that finds no
    // module stops it and says so.
    void ResumeReceiving();

    // --- The check after a device-info reply ---
    // Runs as soon as a device-info reply is in and decoded, before anything
    // else is asked of the module: in the handshake, in the "Get device
    // info" exchange and in ConnectBriefly. It is the firmware check, which
    // lives above this object (firmware/): whoever owns the connection
    // installs it (the controller does), so that every front end gets it.
    // Its result says what became of the module; a check may ask the
    // operator, send reports and disconnect. With none installed the
    // exchange simply goes on, as with a module whose firmware is current.
    // Set it to null to remove it.
    using DeviceInfoCheck = std::function<FirmwareCheck(ZorvekDRV& device)>;
    void SetDeviceInfoCheck(DeviceInfoCheck check) { deviceInfoCheck = std::move(check); }
    bool HasDeviceInfoCheck() const { return bool(deviceInfoCheck); }

    // --- Own exchanges of a layer above (the firmware update, firmware/) ---
    // The output report being built: a caller sets its command's bytes and
    // sends it with SendHIDReport(), which scrambles it in place. Bytes a
    // command does not set keep what was there, as for every command.
    unsigned char* OutgoingReport() { return outputReport; }
    // The report last read (InputReport::readRoom bytes); a caller may
    // clear the bytes it waits for before it polls.
    unsigned char* IncomingReport() { return inputReport; }
    // Reads reports into IncomingReport(), busy-waiting, until accept takes
    // one or timeoutMs have passed (at least one read; see ModuleLink::Poll).
    // For an exchange that has stopped the receive tick. Failed: a read
    // failed, the module is gone; the caller disconnects. Not connected:
    // TimedOut at once, nothing read.
    ModuleLink::PollResult PollReply(int timeoutMs, const ModuleLink::Accept& accept);

    // Opens and locks the module at path and connects without the
    // handshake, the receive tick or a log line, for a caller that feeds the
    // receive handler itself. False when it could not be opened or is in use.
    bool AttachModule(const QByteArray& path);

    // --- One module for a short session (device/briefconnection.cpp) ---
    // Opens the module at path for a program that does one job and ends (the
    // command line): takes its lock, reads its identity by polling for the
    // reply instead of the window's spaced requests, runs the installed
    // device-info check (the firmware check) and starts the receive tick.
    // The caller asks for what else it needs.
    // When the firmware check restarted the module (into its boot loader for
    // an update, or into the firmware it has just written), the link is on
    // its way out: the caller waits for the module to come back.
    enum class BriefOutcome
    {
        Connected,
        Unopenable,
        InUse,
        HeldHere, // another device object of this process has it open
        NoReply,
        Restarting,   // restarted into the boot loader to take an update
        Updated,      // the update was written and checked; restarting into it
        UpdateFailed, // the update was started and did not complete; no restart
    };
    BriefOutcome ConnectBriefly(const QByteArray& path, const QString& product,
                                const QString& serial);

private:
    // The busy field holds this while a device-info exchange or a values write runs.
    static constexpr qint32 busyMarker = 111;

    ModuleLink link;
    QString productString;
    QString serialString;
    bool connected = false; // link.IsOpen(), as the connection sees it
    qint32 busy = 0;
    // Cleared by the values write (config/registerimage.cpp); nothing reads
    // it since the exchanges poll through the link.
    bool replyReceived = false;
    quint32 scramblingKey = 0;
    Logger* logger = nullptr;         // may be null: nothing is logged
    OperatorPrompt* prompt = nullptr; // may be null: message boxes are only logged
    DeviceInfoCheck deviceInfoCheck;  // may be empty: nothing is checked
    QTimer* usbEnumTimer;
    QTimer* usbRxTimer;
    // The command being built (each command writes its own bytes, the rest
    // keep what was there) and the last report read.
    unsigned char outputReport[OutputReport::size] = {};
    unsigned char inputReport[InputReport::readRoom] = {};
    // A listed module that could not be taken. It is logged once, then tried
    // again quietly while it stays listed; the log hears of it again when
    // the outcome changes, or after it has left the list and come back.
    struct PassedOverModule
    {
        ModuleLink::OpenResult reason = ModuleLink::OpenResult::Unopenable;
        int ticksToRetry = 0; // enumeration ticks until the next quiet try
    };
    // The listed modules passed over, by path; the enumeration passes over
    // them and the held one (device/hidlink.cpp).
    QHash<QByteArray, PassedOverModule> passedOver;

public:
    // --- Command catalogue (device/commands.cpp) ---
    void RestartDevice();
    void EnableDriver();
    void SleepDriver();
    void SaveDriverValues();
    void StopTrajectory();
    void SetHome();
    void GetDriverValues();
    void GetDriverName();
    // Command 192. A name equal to the one the module's last name reply
    // shows goes back as the bytes that reply carried, so that a name the
    // reply misreads (UTF-8 bytes shown one character each) is not sent
    // back misread and does not grow on every write; any other name goes
    // out as its UTF-8 bytes, 32 at most.
    void SetDriverName(const QString& name);
    // The bytes command 192 would carry for name (see SetDriverName).
    QByteArray DriverNameBytes(const QString& name) const;
    // The name bytes the module holds as far as known: those of the last
    // name reply, or of the last command 192 since; empty when neither came
    // from the module connected.
    const QByteArray& HeldNameBytes() const { return heldNameBytes; }
    // The name bytes the last command 192 carried.
    const QByteArray& SentNameBytes() const { return sentNameBytes; }
    int SetStepFrequency(int frequency);
    void CalcPWMSettings();
    // Both send nothing, with a log line, for a value outside its valid set.
    // False, with a log line naming the fields, when a value is outside its
    // valid set: nothing is sent.
    bool WritePWM();
    // False, with a log line naming the fields, when a value is outside its
    // valid set: nothing is sent.
    bool WriteTrajectory();
    // button: 0 none, 1 BIN1, 2 BIN2
    void TestButtons(int button);
    void ResetFaults();

    // --- Incoming reports (device/incomingreports.cpp) ---
    // Each decodes one report of its kind (InputReport::size bytes).
    void Buffer2RTData(const unsigned char* report);
    void Buffer2DeviceInfo(const unsigned char* report);
    void Buffer2DriverName(const unsigned char* report);

    // --- Driver settings and register image (device/drivervalues.cpp) ---
    void DrvSettings2Registers();
    void Registers2DrvSettings();
    void Registers2Buffer();
    // What became of a values write (command 128). Only Written means the
    // module was sent the record.
    enum class ValuesWrite
    {
        Written,
        Refused,  // a value outside its valid set; the log names the fields
        Busy,     // another exchange holds the link; nothing sent
        NoModule, // none connected, or the link failed on the write
    };
    // limits: the current maxima the front end has in force.
    ValuesWrite WriteDriverValues(const SettingsLimits& limits);
    // The log line for a write that sent nothing while it was not refused
    // ("Driver values not written: ..."); empty for Written and Refused,
    // whose lines are written already.
    static QString NotWrittenLine(ValuesWrite outcome);
    // The log line of a write refused for problems ("Driver values not
    // written: StepMode is not set.").
    static QString RefusedValuesLine(const QVector<SettingsProblem>& problems);
    // The log line for values read from the module outside their valid set
    // under limits ("Values read from driver outside their valid set: ...");
    // empty when they are all valid.
    static QString ReadValuesLine(const DriverSettingsRecord& asRead, const SettingsLimits& limits);
    QString DrvSettings2List();
    QString Registers2List();
    void List2DrvSettings(const QString& text);

private:
    // One receive: read, check, decode, announce. False when the tick must stop.
    bool ReceiveOneReport();
    bool IsPassedOver(const QByteArray& path) const;
    // Opens and locks a listed module and, when that worked, starts the
    // connection (the handshake is the caller's). Quiet: an attempt that
    // fails as the last one did writes nothing, and one that works writes
    // the lines of an ordinary connection.
    bool TakeModule(const ListedModule& module, bool quiet);
    // Tries the passed-over modules of the listing that are due again, quietly.
    void RetryPassedOver(const QList<ListedModule>& listed);
    void Handshake();
    // The installed check on the device-info record just decoded; Unchanged
    // when none is installed.
    FirmwareCheck RunDeviceInfoCheck();
    // The device-info request, sent until the reply comes or the tries run
    // out: Received, TimedOut, or Failed when a read failed and disconnected.
    ModuleLink::PollResult AskDeviceInfo(int tries, int replyMs, int gapMs);
    // Closes the module and forgets the connection, logging nothing.
    void CloseLink();
    void ReportException(const QString& title, const QString& text, const QString& logLine);
};
