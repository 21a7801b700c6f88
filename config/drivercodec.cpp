/*
 * Converts driver settings between the record, the predriver's register image and two
 * semicolon-separated texts. Encode packs record fields into register bit fields through Field and
 * turns each current into a gain-and-torque code with CurrentToCode. Decode reads the same fields
 * back and derives the currents and the microsecond times. SettingsList and ParseSettingsList
 * write and read the settings text, and RegisterList prints the image.
 */
#include "config/drivercodec.h"

#include "config/currentscaling.h"

#include <QStringList>

#include <cmath>

namespace DriverCodec {

namespace {
// Bit fields of the predriver registers: position and width of each.
struct Field
{
    int shift;
    quint32 mask; // unshifted

    // Put masks before shifting, so a value too large for its field loses its high bits instead of
    // spilling into the next field: ctrlStepMode.Put(0x12) keeps 0x2 and gives 0x10.
    quint32 Put(qint64 value) const { return (quint32(value) & mask) << shift; }
    qint32 Get(quint32 reg) const { return qint32((reg >> shift) & mask); }
};

constexpr Field ctrlEnable{0, 0x1};
constexpr Field ctrlStepMode{3, 0xF};
constexpr Field ctrlGain{8, 0x3};
constexpr Field ctrlDeadTime{10, 0x3};
constexpr Field torqueSteps{0, 0xFF};
constexpr quint32 torqueBackEmfThreshold = 0x700;
constexpr Field offTime{0, 0xFF};
constexpr Field offPwmMode{8, 0x1};
constexpr Field blankTime{0, 0xFF};
constexpr Field blankAdaptive{8, 0x1};
constexpr Field decayTime{0, 0xFF};
constexpr Field decayMode{8, 0x7};
constexpr quint32 stallFixed = 0xF00;
constexpr quint32 driveOvercurrent = 0xF; // threshold 3, deglitch 3
constexpr Field driveLowSideTime{4, 0x3};
constexpr Field driveHighSideTime{6, 0x3};
constexpr Field driveLowSideCurrent{8, 0x3};
constexpr Field driveHighSideCurrent{10, 0x3};

constexpr quint32 byteMask = 0xFF;
constexpr quint32 currentCodeMask = 0x3FF;

// The current search starts one halving above the highest gain (40).
constexpr double gainSearchStart = 80.0;
constexpr int highestTorque = 255;

constexpr PredriverCodes predriverTable[] = {{0, 2, 1}, {1, 2, 1}, {2, 3, 1}, {3, 3, 0}};

// Per-step times of the three timing codes, in us.
constexpr double blankingStepUs = 0.02;
constexpr double halfMicrosecondStepUs = 0.5;

constexpr int settingsListFields = 13;

// Gains 10, 20 and 40 map to codes 1, 2 and 3; any other gain, 5 included, maps to code 0.
int GainCodeOf(double gain)
{
    if (gain == 10.0)
        return 1;
    if (gain == 20.0)
        return 2;
    if (gain == 40.0)
        return 3;
    return 0;
}
} // namespace

PredriverCodes PredriverCodesFor(qint32 predriverSpeed)
{
    // A speed outside 0 to 3 picks the first entry instead of reading outside the four-entry
    // table.
    if (predriverSpeed < 0 || predriverSpeed > 3)
        predriverSpeed = 0;
    return predriverTable[predriverSpeed];
}

quint32 CurrentToCode(double amps)
{
    using namespace CurrentScaling;
    // Not a number would never fit and keep the search going for ever. A
    // negative current would wrap into a large positive torque code.
    if (!std::isfinite(amps) || amps < 0.0)
        amps = 0.0;
    // The search starts at gain 40 and halves the gain until the torque fits in 255, which keeps
    // the most torque steps. For 1.0 A the torque at gain 40 is 122.88, giving code 0x37A (gain
    // code 3, torque 122). For 2.2 A it is 270.3 at gain 40, too large, then 135.2 at gain 20,
    // giving code 0x287.
    double gain = gainSearchStart;
    double torque = 0.0;
    do {
        gain *= 0.5;
        torque = (senseFactor * gain * amps) / currentReferenceVolts;
    } while (torque > highestTorque);
    // The torque is not negative here, so the cast truncates it downward and the coded current
    // never exceeds the one asked for.
    const quint32 steps = quint32(qint64(torque)) & currentCodeTorqueMask;
    return quint32(GainCodeOf(gain)) << currentCodeGainShift | steps;
}

double CodeToCurrent(quint32 code)
{
    using namespace CurrentScaling;
    // This inverts CurrentToCode except for the dropped fraction: 0x37A gives 122 * 2.75 / (40 *
    // 8.448), about 0.993 A, for the 1.0 A that was asked for.
    const quint32 torque = code & currentCodeTorqueMask;
    const int gain = gainTable[(code >> currentCodeGainShift) & 0x3];
    return torque * currentReferenceVolts / (gain * senseFactor);
}

RegisterImage Encode(const DriverSettingsRecord& s)
{
    RegisterImage image;
    // The full-scale code is split across two registers: its gain code goes into CTRL's gain field
    // and its low byte into TORQUE.
    const quint32 fullScale = CurrentToCode(s.FullScaleCurrent);
    image.Register[Reg::CTRL] = ctrlEnable.Put(1) | ctrlStepMode.Put(s.StepMode) |
                                ctrlGain.Put(fullScale >> CurrentScaling::currentCodeGainShift) |
                                ctrlDeadTime.Put(s.DTIME);
    image.Register[Reg::TORQUE] = torqueSteps.Put(fullScale) | torqueBackEmfThreshold;
    image.Register[Reg::OFF] = offTime.Put(s.TOFF) | offPwmMode.Put(s.PWMMode);
    image.Register[Reg::BLANK] = blankTime.Put(s.TBLANK) | blankAdaptive.Put(s.AdaptiveBlanking);
    image.Register[Reg::DECAY] = decayTime.Put(s.TDECAY) | decayMode.Put(s.DecayMode);
    image.Register[Reg::STALL] = stallFixed;
    image.Register[Reg::DRIVE] =
        driveHighSideCurrent.Put(s.IDRIVE) | driveLowSideCurrent.Put(s.IDRIVE) |
        driveHighSideTime.Put(s.TDRIVE) | driveLowSideTime.Put(s.TDRIVE) | driveOvercurrent;
    image.Register[Reg::STATUS] = 0;
    image.IdleCurrentCode = CurrentToCode(s.IdleCurrent);
    image.ReducedCurrentCode = CurrentToCode(s.ReducedCurrent);
    image.TemperatureLimitByte = qint32(quint32(s.TemperatureLimit) & byteMask);
    return image;
}

void Decode(const RegisterImage& image, DriverSettingsRecord& s)
{
    const quint32 ctrl = image.Register[Reg::CTRL];
    const quint32 fullScale = quint32(ctrlGain.Get(ctrl)) << CurrentScaling::currentCodeGainShift |
                              quint32(torqueSteps.Get(image.Register[Reg::TORQUE]));
    s.FullScaleCurrent = CodeToCurrent(fullScale);
    s.IdleCurrent = CodeToCurrent(image.IdleCurrentCode);
    s.ReducedCurrent = CodeToCurrent(image.ReducedCurrentCode);

    s.DTIME = ctrlDeadTime.Get(ctrl);
    // Encode writes only DTIME to the register, so the predriver speed is read back as that same
    // code.
    s.PredriverSpeed = s.DTIME;
    s.StepMode = ctrlStepMode.Get(ctrl);

    const quint32 off = image.Register[Reg::OFF];
    s.TOFF = offTime.Get(off);
    // Timing codes count from zero, so code n means (n + 1) steps: TOFF 9 gives 5.0 us, and
    // blanking works the same way in 0.02 us steps.
    s.FixedOffTime = (s.TOFF + 1) * halfMicrosecondStepUs;
    s.PWMMode = offPwmMode.Get(off) != 0;
    if (s.PWMMode)
        s.BINxButtonsMode = false;

    const quint32 blank = image.Register[Reg::BLANK];
    s.TBLANK = blankTime.Get(blank);
    s.BlankingTime = (s.TBLANK + 1) * blankingStepUs;
    s.AdaptiveBlanking = blankAdaptive.Get(blank);

    s.TemperatureLimit = image.TemperatureLimitByte;

    const quint32 decay = image.Register[Reg::DECAY];
    s.TDECAY = decayTime.Get(decay);
    s.MixedDecayTime = (s.TDECAY + 1) * halfMicrosecondStepUs;
    s.DecayMode = decayMode.Get(decay);
}

QString SettingsList(const DriverSettingsRecord& s)
{
    // Thirteen fields in a fixed order, with no name. ParseSettingsList expects the name in front
    // of them as part 0. Currents and most times are rounded to one decimal and the blanking time
    // to two, so a round trip can shift them slightly.
    return QString::asprintf("%d;%0.1f;%0.1f;%d;%0.1f;%d;%d;%0.2f;%d;%0.1f;%0.1f;%d;%d", s.StepMode,
                             s.FullScaleCurrent, s.IdleCurrent, s.TemperatureLimit,
                             s.ReducedCurrent, s.PredriverSpeed, s.DecayMode, s.BlankingTime,
                             s.AdaptiveBlanking, s.MixedDecayTime, s.FixedOffTime,
                             s.PWMMode ? 1 : 0, s.I2CAddress);
}

void ParseSettingsList(const QString& text, DriverSettingsRecord& s)
{
    const QStringList parts = text.split(';');
    // Part 0 is the entry's name.
    auto integer = [&](int i, qint32& field) {
        if (i < parts.size())
            field = parts.at(i).toInt(nullptr, 10);
    };
    auto real = [&](int i, double& field) {
        if (i < parts.size())
            field = parts.at(i).toDouble();
    };
    integer(1, s.StepMode);
    real(2, s.FullScaleCurrent);
    real(3, s.IdleCurrent);
    integer(4, s.TemperatureLimit);
    real(5, s.ReducedCurrent);
    integer(6, s.PredriverSpeed);
    integer(7, s.DecayMode);
    real(8, s.BlankingTime);
    integer(9, s.AdaptiveBlanking);
    real(10, s.MixedDecayTime);
    real(11, s.FixedOffTime);
    if (12 < parts.size())
        s.PWMMode = parts.at(12).toInt(nullptr, 10) != 0;
    integer(settingsListFields, s.I2CAddress);
}

QString RegisterList(const RegisterImage& image, qint32 i2cAddress)
{
    const quint32* r = image.Register;
    // The eight registers and the two current codes are printed as three-digit hex, the
    // temperature byte in decimal, and the I2C address's low byte as two-digit hex.
    return QString::asprintf(
        "0x%03X;0x%03X;0x%03X;0x%03X;0x%03X;0x%03X;0x%03X;0x%03X;%d;0x%03X;0x%03X;0x%02X", r[0],
        r[1], r[2], r[3], r[4], r[5], r[6], r[7], image.TemperatureLimitByte, image.IdleCurrentCode,
        image.ReducedCurrentCode, quint32(i2cAddress) & byteMask);
}

} // namespace DriverCodec
