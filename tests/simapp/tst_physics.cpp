#include "device/reportlayout.h"
#include "sim/virtualbus.h"
#include "testregistry.h"

#include <QtTest>

#include <cmath>
#include <vector>

// The module's body on the manual clock: the board temperature follows the
// winding current as a first-order system, the supply voltage carries a
// small, repeatable noise.
class ModulePhysicsTest : public QObject
{
    Q_OBJECT

private:
    VirtualModule* module = nullptr;
    hid_device* handle = nullptr;

    // Asks the module for its real-time stream, as the application does.
    void StartStream()
    {
        handle = hid_open_path(VirtualBus::Path(*module).c_str());
        QVERIFY(handle);
        unsigned char request[OutputReport::size] = {};
        request[OutputReport::commandCode] = Command::enableRTStream;
        QCOMPARE(hid_write(handle, request, sizeof request), OutputReport::size);
    }

    // Lets the given module time pass in one-second steps, reading every
    // report; returns the temperature of the last one.
    double RunSeconds(int seconds)
    {
        double temperature = 0.0;
        unsigned char report[InputReport::readRoom];
        for (int second = 0; second < seconds; ++second) {
            VirtualBus::AdvanceClock(1000);
            while (hid_read(handle, report, sizeof report) == InputReport::size)
                temperature = (report[InputReport::rtTemperature] << 8 |
                               report[InputReport::rtTemperature + 1]) *
                              ModuleScaling::temperaturePerCount;
        }
        return temperature;
    }

    // Holds the driver awake at the running current its registers set:
    // a torque step count at gain 10 (CTRL bits 8..9 = 1). Torque 0 puts it
    // to sleep.
    void Drive(int torque)
    {
        constexpr int ctrl = 0;
        constexpr int torqueRegister = 1;
        auto& registers = module->WorkingDriverValues().registers;
        registers[torqueRegister] = std::uint16_t((registers[torqueRegister] & ~0xFF) | torque);
        registers[ctrl] = std::uint16_t((registers[ctrl] & ~0x300) | 0x100);
        VirtualModule::Live& live = module->LiveValues();
        live.SetInput(InputReport::pinEnable, torque != 0);
        live.statusCode = torque != 0 ? ModuleDriverStatus::active : ModuleDriverStatus::sleep;
    }

private slots:
    void init()
    {
        VirtualBus::Reset();
        VirtualBus::SetManualClock(true);
        module = &VirtualBus::Plug();
        module->Physics().enabled = true;
        module->Physics().ambientCelsius = 20.0;
        module->Physics().SetTemperature(20.0);
    }

    void cleanup()
    {
        if (handle)
            hid_close(handle);
        handle = nullptr;
        VirtualBus::Reset();
    }

    void temperatureSettlesForAConstantCurrent_data()
    {
        QTest::addColumn<int>("torque");
        QTest::newRow("1.3 A") << 40;
        QTest::newRow("2.6 A") << 80;
    }

    void temperatureSettlesForAConstantCurrent()
    {
        QFETCH(int, torque);
        StartStream();
        Drive(torque);
        const double amps = module->WindingCurrent();
        QVERIFY(amps > 1.0);
        const double steady = module->Physics().SteadyTemperature(amps, true);
        QVERIFY(steady > 25.0);
        QVERIFY(steady < module->TemperatureLimit());

        const double tau = ModulePhysics::timeConstantSeconds;
        const double early = RunSeconds(int(tau));
        QVERIFY(early > 20.0 && early < steady - 1.0); // still on its way up
        const double settled = RunSeconds(int(8 * tau));
        const double later = RunSeconds(int(2 * tau));
        const double resolution = ModuleScaling::temperaturePerCount;
        QVERIFY2(std::abs(settled - steady) <= resolution,
                 qPrintable(QString("%1 vs %2").arg(settled).arg(steady)));
        QVERIFY(std::abs(later - settled) <= resolution);

        // Without current it falls back toward the surroundings.
        Drive(0);
        const double cooled = RunSeconds(int(10 * tau));
        QVERIFY2(std::abs(cooled - module->Physics().SteadyTemperature(0.0, true)) <= resolution,
                 qPrintable(QString::number(cooled)));
    }

    void overheatedDriverRunsAtReducedCurrentUntilCooled()
    {
        StartStream();
        Drive(100);
        const double running = module->WindingCurrent();
        module->Physics().SetTemperature(module->TemperatureLimit() + 1.0);
        RunSeconds(1);
        QCOMPARE(int(module->ReportedLive().statusCode), int(ModuleDriverStatus::overheated));
        QVERIFY(module->WindingCurrent() < running / 2);
        // The reduced current lets it cool; it comes back active below the limit.
        RunSeconds(int(10 * ModulePhysics::timeConstantSeconds));
        QCOMPARE(int(module->ReportedLive().statusCode), int(ModuleDriverStatus::active));
    }

    void supplyNoiseIsSmallAndRepeatable()
    {
        auto voltages = [this](std::uint32_t seed) {
            module->Physics().SetNoise(true, seed);
            std::vector<int> codes;
            for (int report = 0; report < 200; ++report) {
                VirtualBus::AdvanceClock(10);
                codes.push_back(module->LiveValues().voltageCode);
            }
            return codes;
        };
        StartStream();
        const std::vector<int> first = voltages(7);
        const std::vector<int> again = voltages(7);
        QCOMPARE(first, again);
        VirtualModule::Live nominal;
        nominal.SetVoltage(module->Physics().supplyVolts);
        bool varies = false;
        for (int code : first) {
            QVERIFY(std::abs(code - int(nominal.voltageCode)) <= 3); // within ~0.2 V
            varies = varies || code != int(nominal.voltageCode);
        }
        QVERIFY(varies);
    }
};

ZORVEK_REGISTER_TEST(ModulePhysicsTest)
#include "tst_physics.moc"
