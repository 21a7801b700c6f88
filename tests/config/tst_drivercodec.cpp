// The driver settings record, its register image and the text forms:
// pure conversions, checked against worked values of the predriver's
// current formula and the report layouts.

#include "testregistry.h"

#include "config/drivercodec.h"
#include "device/drivervaluesreport.h"
#include "device/reportlayout.h"

#include <QTest>

#include <cmath>
#include <cstring>

using namespace DriverCodec;

namespace {
// The "Default configuration" as the panel stores it: 1/8 step, 2.2 A,
// predriver "Medium", auto mixed decay, 1.00 us blanking, 0.5 / 15.0 us.
DriverSettingsRecord DefaultRecord()
{
    // Each time field is set together with the code it comes from: TBLANK 49 gives (49+1) × 0.02 =
    // 1.0 us, TDECAY 0 gives (0+1) × 0.5 = 0.5 us and TOFF 29 gives (29+1) × 0.5 = 15.0 us. These
    // are the same relations the decoding tests check.
    DriverSettingsRecord s;
    s.StepMode = 3;
    s.FullScaleCurrent = 2.2;
    s.IdleCurrent = 1.0;
    s.TemperatureLimit = 85;
    s.ReducedCurrent = 0.5;
    s.PredriverSpeed = 1;
    // The dead time, drive time and drive current codes come from the speed's table, so this
    // record and predriverSpeedGivesDrive use identical values.
    const PredriverCodes codes = PredriverCodesFor(1);
    s.DTIME = codes.DTIME;
    s.TDRIVE = codes.TDRIVE;
    s.IDRIVE = codes.IDRIVE;
    s.DecayMode = 5;
    s.BlankingTime = 1.0;
    s.TBLANK = 49;
    s.MixedDecayTime = 0.5;
    s.TDECAY = 0;
    s.FixedOffTime = 15.0;
    s.TOFF = 29;
    return s;
}

// One torque step at the gain the current was encoded with.
double TorqueStep(double amps)
{
    // Keeps only the gain bits 8..9 and sets the torque to 1, so the result is the current of one
    // torque step. For 1.0 A the code 0x37A becomes 0x301, one step at gain 40.
    const quint32 code = CurrentToCode(amps);
    return CodeToCurrent((code & 0x300) | 1);
}
} // namespace

class DriverCodecTest : public QObject
{
    Q_OBJECT

private slots:
    void currentCodes_data()
    {
        QTest::addColumn<double>("amps");
        QTest::addColumn<quint32>("code");
        QTest::addColumn<double>("decoded");
        // gain 20 (code 2), torque 135
        QTest::newRow("2.2 A") << 2.2 << quint32(0x287) << 2.197;
        // Bits 8..9 hold the gain code and bits 0..7 the torque. Every row decodes to about torque
        // × 0.3255 / gain, e.g. 122 × 0.3255 / 40 ≈ 0.9928 A. The encoder rounds down, so 2.2 A
        // comes back as 2.197 A.
        QTest::newRow("1.0 A") << 1.0 << quint32(0x37A) << 0.99284; // gain 40, torque 122
        QTest::newRow("0.5 A") << 0.5 << quint32(0x33D) << 0.49642;
        QTest::newRow("0 A") << 0.0 << quint32(0x300) << 0.0;
        // These two rows pin where the encoder leaves gain 40: 254 steps at gain 40 and 127 steps
        // at gain 20 decode to the same 2.06706 A.
        QTest::newRow("2.07 A still at gain 40") << 2.07 << quint32(0x3FE) << 2.06706;
        QTest::newRow("2.0752 A needs gain 20") << 2.0752 << quint32(0x27F) << 2.06706;
        // Larger currents take smaller gains: 129 steps at gain 10 and 230 steps at gain 5.
        QTest::newRow("4.2 A at gain 10") << 4.2 << quint32(0x181) << 4.19922;
        QTest::newRow("15 A at gain 5") << 15.0 << quint32(0x0E6) << 14.97396;
        // NaN and any negative value, however small, encode as gain 40 with torque 0.
        QTest::newRow("not a number as 0 A") << std::nan("") << quint32(0x300) << 0.0;
        QTest::newRow("negative as 0 A") << -5.0 << quint32(0x300) << 0.0;
        QTest::newRow("slightly negative as 0 A") << -0.1 << quint32(0x300) << 0.0;
    }

    void currentCodes()
    {
        QFETCH(double, amps);
        QFETCH(quint32, code);
        QFETCH(double, decoded);
        // Codes are compared as hex text so a failure prints them in the form the table uses.
        QCOMPARE(QString::number(CurrentToCode(amps), 16), QString::number(code, 16));
        // The tolerance covers the five decimals the expected values are written with.
        QVERIFY2(qAbs(CodeToCurrent(code) - decoded) < 0.0005,
                 qPrintable(QString::number(CodeToCurrent(code), 'f', 5)));
    }

    void defaultConfigurationRegisters()
    {
        const RegisterImage image = Encode(DefaultRecord());
        // CTRL 0x619 is step mode 3 in bits 3..6 (0x18) and dead time 1 in bits 10..11 (0x400)
        // over a base of 0x201. Register 1 ends in the 2.2 A torque 0x87, OFF 0x01D is TOFF 29,
        // BLANK 0x031 is TBLANK 49, and DECAY 0x500 is mode 5 in bits 8..10.
        const quint32 expected[8] = {0x619, 0x787, 0x01D, 0x031, 0x500, 0xF00, 0x5AF, 0x000};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(QString::number(image.Register[i], 16), QString::number(expected[i], 16));
        QCOMPARE(image.IdleCurrentCode, quint32(0x37A));
        QCOMPARE(image.ReducedCurrentCode, quint32(0x33D));
        QCOMPARE(image.TemperatureLimitByte, 85);
        // The list gives the eight registers as three-digit hex, then the temperature limit in
        // decimal, the idle and reduced current codes, and last the second argument in hex.
        QCOMPARE(RegisterList(image, 0x4A),
                 QString("0x619;0x787;0x01D;0x031;0x500;0xF00;0x5AF;0x000;85;0x37A;0x33D;0x4A"));
    }

    void predriverSpeedGivesDrive_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<quint32>("drive");
        QTest::addColumn<int>("deadTimeBits"); // CTRL bits 10..11
        // Fast and Medium share the drive register and differ only in dead time. An out-of-range
        // speed falls back to Fast's codes.
        QTest::newRow("Fast") << 0 << quint32(0x5AF) << 0;
        QTest::newRow("Medium") << 1 << quint32(0x5AF) << 1;
        QTest::newRow("Slow") << 2 << quint32(0x5FF) << 2;
        QTest::newRow("Slowest") << 3 << quint32(0x0FF) << 3;
        QTest::newRow("out of range as Fast") << -1 << quint32(0x5AF) << 0;
    }

    void predriverSpeedGivesDrive()
    {
        QFETCH(int, speed);
        QFETCH(quint32, drive);
        QFETCH(int, deadTimeBits);
        DriverSettingsRecord s = DefaultRecord();
        const PredriverCodes codes = PredriverCodesFor(speed);
        s.DTIME = codes.DTIME;
        s.TDRIVE = codes.TDRIVE;
        s.IDRIVE = codes.IDRIVE;
        const RegisterImage image = Encode(s);
        QCOMPARE(QString::number(image.Register[Reg::DRIVE], 16), QString::number(drive, 16));
        // Shifting by 10 isolates the dead time because CTRL has no bits above 11 set in these
        // records.
        QCOMPARE(int(image.Register[Reg::CTRL] >> 10), deadTimeBits);
    }

    // Each field stays inside its own bits, whatever value it holds.
    void outOfRangeValuesAreMaskedToTheirFields_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("reg");
        QTest::addColumn<quint32>("expected");
        // StepMode is four bits at bit 3: -1 masks to 0xF, giving 0x601 | 0x78 = 0x679, and 42
        // masks to 0xA, giving 0x601 | 0x50 = 0x651.
        QTest::newRow("StepMode -1") << 0 << -1 << int(Reg::CTRL) << quint32(0x679);
        QTest::newRow("StepMode 42") << 0 << 42 << int(Reg::CTRL) << quint32(0x651);
        // DecayMode is three bits at bit 8 (-1 → 7 → 0x700, 9 → 1 → 0x100). TOFF keeps its low
        // byte, so 300 gives 0x2C and OFF bit 8 stays clear. AdaptiveBlanking 3 → 1 sets BLANK bit
        // 8. DTIME 6 → 2 gives 0x800 | 0x219 = 0xA19.
        QTest::newRow("DecayMode -1") << 1 << -1 << int(Reg::DECAY) << quint32(0x700);
        QTest::newRow("DecayMode 9") << 1 << 9 << int(Reg::DECAY) << quint32(0x100);
        QTest::newRow("TOFF 300") << 2 << 300 << int(Reg::OFF) << quint32(0x02C);
        QTest::newRow("AdaptiveBlanking 3") << 3 << 3 << int(Reg::BLANK) << quint32(0x131);
        QTest::newRow("DTIME 6") << 4 << 6 << int(Reg::CTRL) << quint32(0xA19);
    }

    void outOfRangeValuesAreMaskedToTheirFields()
    {
        QFETCH(int, field);
        QFETCH(int, value);
        QFETCH(int, reg);
        QFETCH(quint32, expected);
        DriverSettingsRecord s = DefaultRecord();
        // The field column indexes this array, so the order here must match the data rows: 0
        // StepMode, 1 DecayMode, 2 TOFF, 3 AdaptiveBlanking, 4 DTIME.
        qint32* fields[] = {&s.StepMode, &s.DecayMode, &s.TOFF, &s.AdaptiveBlanking, &s.DTIME};
        *fields[field] = value;
        const RegisterImage image = Encode(s);
        QCOMPARE(QString::number(image.Register[reg], 16), QString::number(expected, 16));
        // The other registers are those of the default configuration.
        const RegisterImage reference = Encode(DefaultRecord());
        // Comparing every other register shows that a masked value does not spill into a
        // neighbour.
        for (int i = 0; i < RegisterImage::count; ++i) {
            if (i != reg)
                QCOMPARE(image.Register[i], reference.Register[i]);
        }
    }

    void outOfRangeExtrasAreSentAsTheirLowBits()
    {
        DriverSettingsRecord s = DefaultRecord();
        // Each extra gets fewer bits in the report than its type holds. The temperature limit and
        // I2C address keep their low byte (300 → 44, 0x1FE → 0xFE), and the Modbus setting keeps
        // its low three bits (13 → 5).
        s.TemperatureLimit = 300;
        s.I2CAddress = 0x1FE;
        s.ModbusConfig = 13;
        unsigned char report[OutputReport::size] = {};
        const RegisterImage image = Encode(s);
        PutWriteValuesPayload(image, s, report);
        QCOMPARE(int(report[39]), 300 & 0xFF);
        QCOMPARE(int(report[44]), 0xFE);
        QCOMPARE(int(report[45]), 13 & 7);
        // Byte 40 still holding the idle code shows that the oversized temperature limit did not
        // overflow into the next byte.
        QCOMPARE(int(report[40]), 0x7A); // idle code right after, untouched
        // The register list shows the same cut-down values as the report.
        QVERIFY(RegisterList(image, s.I2CAddress).endsWith(";44;0x37A;0x33D;0xFE"));
    }

    void writeValuesPayload()
    {
        DriverSettingsRecord s = DefaultRecord();
        s.I2CAddress = 0x4A;
        s.ModbusConfig = 4;
        unsigned char report[OutputReport::size];
        // Filling with 0xEE makes any byte the payload leaves untouched visible.
        std::memset(report, 0xEE, sizeof report);
        PutWriteValuesPayload(Encode(s), s, report);
        // Byte 2 holds 128. Bytes 21..36 are the eight registers, low byte first (CTRL 0x619 as
        // 0x19, 0x06). Byte 38 is the mode byte, 39 the temperature limit, 40..41 and 42..43 the
        // idle and reduced codes low byte first, 44 the I2C address and 45 the Modbus setting.
        const int expected[][2] = {
            {2, 128},   {21, 0x19}, {22, 0x06}, {23, 0x87}, {24, 0x07}, {25, 0x1D}, {26, 0x00},
            {27, 0x31}, {28, 0x00}, {29, 0x00}, {30, 0x05}, {31, 0x00}, {32, 0x0F}, {33, 0xAF},
            {34, 0x05}, {35, 0},    {36, 0},    {38, 1},    {39, 85},   {40, 0x7A}, {41, 0x03},
            {42, 0x3D}, {43, 0x03}, {44, 0x4A}, {45, 4},
        };
        for (const auto& [position, value] : expected)
            QVERIFY2(report[position] == value, qPrintable(QString("byte %1: %2 instead of %3")
                                                               .arg(position)
                                                               .arg(report[position])
                                                               .arg(value)));
        // Byte 37 and the rest are not the command's.
        QCOMPARE(int(report[37]), 0xEE);
        QCOMPARE(int(report[46]), 0xEE);
    }

    void modeByte_data()
    {
        QTest::addColumn<bool>("pwm");
        QTest::addColumn<bool>("binx");
        QTest::addColumn<bool>("autoRun");
        QTest::addColumn<int>("mode");
        // Auto run outranks the BINx buttons, which outrank the DC motor. With none set the byte
        // is 1.
        QTest::newRow("none") << false << false << false << 1;
        QTest::newRow("DC motor") << true << false << false << 3;
        QTest::newRow("BINx buttons") << false << true << false << 5;
        QTest::newRow("auto run") << false << false << true << 6;
        QTest::newRow("BINx over DC motor") << true << true << false << 5;
        QTest::newRow("all three") << true << true << true << 6;
    }

    void modeByte()
    {
        QFETCH(bool, pwm);
        QFETCH(bool, binx);
        QFETCH(bool, autoRun);
        QFETCH(int, mode);
        DriverSettingsRecord s = DefaultRecord();
        s.PWMMode = pwm;
        s.BINxButtonsMode = binx;
        s.AutoRunMode = autoRun;
        unsigned char report[OutputReport::size] = {};
        PutWriteValuesPayload(Encode(s), s, report);
        QCOMPARE(int(report[38]), mode);
        // OFF sits in bytes 25..26, so its bit 8 is bit 0 of byte 26. That bit follows PWMMode
        // even when the mode byte reports a higher mode.
        QCOMPARE(bool(report[25 + 1] & 1), pwm); // OFF bit 8 carries the DC-motor mode
    }

    void driverValuesReply_data()
    {
        QTest::addColumn<int>("modeByte");
        QTest::addColumn<bool>("pwmBit");
        QTest::addColumn<bool>("binx");
        QTest::addColumn<bool>("autoRun");
        QTest::addColumn<bool>("pwm");
        // PWMMode follows only bit 8 of OFF. When that bit is set, BINx comes back false even
        // though the mode byte says 5.
        QTest::newRow("mode 3 with the PWM bit") << 3 << true << false << false << true;
        QTest::newRow("mode 3 without the PWM bit") << 3 << false << false << false << false;
        QTest::newRow("mode 5") << 5 << false << true << false << false;
        QTest::newRow("mode 6") << 6 << false << false << true << false;
        QTest::newRow("mode 5, PWM bit wins") << 5 << true << false << false << true;
        QTest::newRow("mode 1") << 1 << false << false << false << false;
    }

    void driverValuesReply()
    {
        QFETCH(int, modeByte);
        QFETCH(bool, pwmBit);
        QFETCH(bool, binx);
        QFETCH(bool, autoRun);
        QFETCH(bool, pwm);
        const quint16 registers[8] = {
            0x619, 0x787, quint16(0x01D | (pwmBit ? 0x100 : 0)), 0x131, 0x500, 0xF00, 0x0FF, 0x021};
        unsigned char reply[InputReport::size] = {};
        reply[15] = 0x81;
        // Bytes 40..55 hold the registers low byte first. Byte 56 is the temperature limit, 57..60
        // the idle and reduced codes, 61 the I2C address, 62 the mode byte and 63 the Modbus
        // setting.
        for (int i = 0; i < 8; ++i) {
            reply[40 + 2 * i] = registers[i] & 0xFF;
            reply[41 + 2 * i] = registers[i] >> 8;
        }
        reply[56] = 45;
        reply[57] = 0x7A;
        reply[58] = 0x03;
        reply[59] = 0x3D;
        reply[60] = 0x03;
        reply[61] = 0x22;
        reply[62] = modeByte;
        reply[63] = 5;

        RegisterImage image;
        DriverSettingsRecord s;
        // Both flags start true so the reply is seen to clear them, not merely leave them as they
        // were.
        s.BINxButtonsMode = true; // whatever was there before
        s.AutoRunMode = true;
        TakeDriverValuesReply(reply, image, s);
        // The checks below run after both the reply is taken in and the image is decoded.
        Decode(image, s);
        QCOMPARE(s.BINxButtonsMode, binx);
        QCOMPARE(s.AutoRunMode, autoRun);
        QCOMPARE(s.PWMMode, pwm);
        QCOMPARE(s.I2CAddress, 0x22);
        QCOMPARE(s.ModbusConfig, 5);
        QCOMPARE(image.Register[Reg::STATUS], quint32(0x021)); // kept as received
        QCOMPARE(s.TemperatureLimit, 45);
        QCOMPARE(s.StepMode, 3);
        QCOMPARE(s.DTIME, 1);
        QCOMPARE(s.PredriverSpeed, 1);
        // The times follow from the codes: (49+1) × 0.02 = 1.0, (29+1) × 0.5 = 15.0 and (0+1) ×
        // 0.5 = 0.5.
        QCOMPARE(s.TBLANK, 0x31);
        QCOMPARE(s.BlankingTime, 1.0);
        QCOMPARE(s.AdaptiveBlanking, 1);
        QCOMPARE(s.TOFF, 29);
        QCOMPARE(s.FixedOffTime, 15.0);
        QCOMPARE(s.TDECAY, 0);
        QCOMPARE(s.MixedDecayTime, 0.5);
        QCOMPARE(s.DecayMode, 5);
        QVERIFY(qAbs(s.FullScaleCurrent - 2.197) < 0.0005);
        QVERIFY(qAbs(s.IdleCurrent - 0.99284) < 0.0005);
        QVERIFY(qAbs(s.ReducedCurrent - 0.49642) < 0.0005);
    }

    void otherSettingsReply()
    {
        unsigned char reply[InputReport::size] = {};
        reply[15] = 0x87;
        // Writes low byte first. The unsigned cast puts -2500 out as its two's-complement bytes,
        // so reading back -2500 checks the sign handling.
        const auto put32 = [&](int position, qint32 value) {
            for (int i = 0; i < 4; ++i)
                reply[position + i] = quint32(value) >> (8 * i);
        };
        put32(24, 123456);
        put32(28, 7000);
        put32(32, 6500);
        // 0x11 sets bits 0 and 4 and leaves the NC-type bit clear.
        reply[36] = 0x11; // end switch on, NC type off, invert on
        put32(40, -2500);
        put32(44, 3000);
        TrajectoryData t;
        // NCTypeSwitch starts true so the clear bit is seen to reset it. SmallStep shows that
        // fields absent from the reply survive.
        t.NCTypeSwitch = true;
        t.SmallStep = 77; // not in the reply: kept
        TakeOtherSettingsReply(reply, t);
        QCOMPARE(t.MaxSpeed, 123456);
        QCOMPARE(t.MaxAccel, 7000);
        QCOMPARE(t.MaxDecel, 6500);
        QVERIFY(t.EnableEndSwitch);
        QVERIFY(!t.NCTypeSwitch);
        QVERIFY(t.AutoRunInvertDirection);
        QCOMPARE(t.BIN1Steps, -2500);
        QCOMPARE(t.BIN2Steps, 3000);
        QCOMPARE(t.SmallStep, 77);
    }

    void roundTripKeepsEveryField_data()
    {
        QTest::addColumn<int>("variant");
        for (int i = 0; i < 6; ++i)
            QTest::newRow(qPrintable(QString("record %1").arg(i))) << i;
    }

    void roundTripKeepsEveryField()
    {
        QFETCH(int, variant);
        DriverSettingsRecord s;
        // Each variant spreads the fields over their ranges: StepMode 2..7, TBLANK 3..203, TOFF
        // 255 down to 200, DecayMode 0..5, full-scale current 0.3..13.8 A.
        s.StepMode = variant + 2;
        s.DTIME = variant % 4;
        s.TBLANK = 40 * variant + 3;
        s.TDECAY = 17 * variant;
        s.TOFF = 255 - 11 * variant;
        s.AdaptiveBlanking = variant % 2;
        s.DecayMode = variant % 6;
        s.PWMMode = variant == 3;
        s.TemperatureLimit = 20 + 19 * variant;
        s.FullScaleCurrent = 0.3 + 2.7 * variant;
        s.IdleCurrent = 0.1 + 1.1 * variant;
        s.ReducedCurrent = 0.05 + 0.6 * variant;

        DriverSettingsRecord back;
        Decode(Encode(s), back);
        QCOMPARE(back.StepMode, s.StepMode);
        QCOMPARE(back.DTIME, s.DTIME);
        // PredriverSpeed is read back from the dead time code alone.
        QCOMPARE(back.PredriverSpeed, s.DTIME);
        QCOMPARE(back.TBLANK, s.TBLANK);
        QCOMPARE(back.TDECAY, s.TDECAY);
        QCOMPARE(back.TOFF, s.TOFF);
        QCOMPARE(back.AdaptiveBlanking, s.AdaptiveBlanking);
        QCOMPARE(back.DecayMode, s.DecayMode);
        QCOMPARE(back.PWMMode, s.PWMMode);
        QCOMPARE(back.TemperatureLimit, s.TemperatureLimit);
        // Decoded times are derived from the codes, (code + 1) × 0.02 for blanking and × 0.5 for
        // the two decay times.
        QCOMPARE(back.BlankingTime, (s.TBLANK + 1) * 0.02);
        QCOMPARE(back.MixedDecayTime, (s.TDECAY + 1) * 0.5);
        QCOMPARE(back.FixedOffTime, (s.TOFF + 1) * 0.5);
        for (auto [before, after] : {std::pair{s.FullScaleCurrent, back.FullScaleCurrent},
                                     std::pair{s.IdleCurrent, back.IdleCurrent},
                                     std::pair{s.ReducedCurrent, back.ReducedCurrent}}) {
            // Current encoding rounds down: the value read back is never above the input and lies
            // less than one torque step below it.
            QVERIFY2(after <= before && before - after < TorqueStep(before),
                     qPrintable(QString("%1 -> %2").arg(before).arg(after)));
        }
    }

    void defaultConfigurationTextListsBack()
    {
        DriverSettingsRecord s;
        // The first field is the name and is not listed back. The blanking time comes back with
        // two decimals (1.0 → 1.00) while the other times keep one.
        ParseSettingsList("Default configuration;3;2.2;1.0;85;0.5;1;5;1.0;0;0.5;15.0;0;0", s);
        QCOMPARE(SettingsList(s), QString("3;2.2;1.0;85;0.5;1;5;1.00;0;0.5;15.0;0;0"));
    }

    void parsingStoresOnlyTheListFields()
    {
        DriverSettingsRecord s;
        // These fields start with values the text cannot give, to show that parsing leaves them
        // alone. TBLANK stays 7 though the blanking time becomes 2.56, and DTIME stays 2 though
        // the speed becomes 3.
        s.TBLANK = 7;
        s.DTIME = 2;
        s.TDRIVE = 3;
        s.IDRIVE = 0;
        s.BINxButtonsMode = true;
        s.AutoRunMode = true;
        s.DriverName = "X";
        s.ModbusConfig = 4;
        ParseSettingsList("name;8;5.5;1.5;100;0.7;3;2;2.56;1;12.5;20.0;7;74", s);
        // A 7 in the twelfth field lists back as 1 and sets PWMMode.
        QCOMPARE(SettingsList(s), QString("8;5.5;1.5;100;0.7;3;2;2.56;1;12.5;20.0;1;74"));
        QVERIFY(s.PWMMode);
        QCOMPARE(s.TBLANK, 7);
        QCOMPARE(s.DTIME, 2);
        QCOMPARE(s.TDRIVE, 3);
        QCOMPARE(s.IDRIVE, 0);
        QVERIFY(s.BINxButtonsMode);
        QVERIFY(s.AutoRunMode);
        QCOMPARE(s.DriverName, QString("X"));
        QCOMPARE(s.ModbusConfig, 4);
    }

    void parsingOddTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("listed");
        // Every field starts from the default configuration's.
        QTest::newRow("short text keeps the rest") << "short;1;0.8"
                                                   << "1;0.8;1.0;85;0.5;1;5;1.00;0;0.5;15.0;0;0";
        QTest::newRow("name only") << "name only"
                                   << "3;2.2;1.0;85;0.5;1;5;1.00;0;0.5;15.0;0;0";
        // A field that does not read as a number becomes 0 rather than keeping the default,
        // including the empty field and "0x4A", which is not read as hex. Missing fields, as in
        // the rows above, keep their previous values.
        QTest::newRow("garbage gives 0") << "g;x;y;1.0;abc;;2;z;q;1;w;7;yes;0x4A"
                                         << "0;0.0;1.0;0;0.0;2;0;0.00;1;0.0;7.0;0;0";
        // Fields beyond the thirteenth are ignored.
        QTest::newRow("extra fields ignored") << "e;3;2.2;1.0;85;0.5;1;5;1.0;0;0.5;15.0;0;0;9;9"
                                              << "3;2.2;1.0;85;0.5;1;5;1.00;0;0.5;15.0;0;0";
    }

    void parsingOddTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, listed);
        DriverSettingsRecord s = DefaultRecord();
        ParseSettingsList(text, s);
        QCOMPARE(SettingsList(s), listed);
    }
};

ZORVEK_REGISTER_TEST(DriverCodecTest)
#include "tst_drivercodec.moc"
