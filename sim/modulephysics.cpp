// The module's body: board temperature, supply voltage and what the driver
// reports because of them (no motor power, overheated at reduced current).

#include "modulephysics.h"

#include "virtualmodule.h"

#include "device/reportlayout.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double microsecondsPerSecond = 1e6;
constexpr int nominalTickRateCode = 2500; // 50 000 trajectory ticks per second
// Predriver registers that set the running current: TORQUE holds the torque
// step count in bits 0..7, CTRL the sense amplifier gain code in bits 8..9.
constexpr int ctrlRegister = 0;
constexpr int torqueRegister = 1;

struct CurrentCode
{
    int torque;
    int gainCode;
};

CurrentCode Split(unsigned code)
{
    return {static_cast<int>(code & ModuleScaling::currentCodeTorqueMask),
            static_cast<int>(code >> ModuleScaling::currentCodeGainShift) &
                InputReport::rtGainCodeMask};
}

double CodeAmps(int torque, int gainCode)
{
    const int gain = ModuleScaling::gainTable[gainCode & InputReport::rtGainCodeMask];
    return torque * ModuleScaling::currentReferenceVolts / (ModuleScaling::senseFactor * gain);
}

bool Powered(const VirtualModule::Live& live)
{
    return live.Voltage() >= ModuleScaling::powerOkVolts;
}
} // namespace

// --- the model ---------------------------------------------------------------

void ModulePhysics::SetNoise(bool on, std::uint32_t seed)
{
    noise = on;
    rngState = seed != 0 ? seed : defaultSeed; // xorshift never leaves 0
}

double ModulePhysics::SteadyTemperature(double windingAmps, bool powered) const
{
    if (!powered)
        return ambientCelsius;
    return ambientCelsius + poweredRiseCelsius +
           riseCelsiusPerAmpSquared * windingAmps * windingAmps;
}

void ModulePhysics::Advance(std::int64_t nowUs, double windingAmps, bool powered)
{
    if (lastUs && nowUs > *lastUs) {
        // Exact solution of the first-order system over the step, so a long
        // gap (a module that did not stream for a while) costs one step.
        const double seconds = static_cast<double>(nowUs - *lastUs) / microsecondsPerSecond;
        const double steady = SteadyTemperature(windingAmps, powered);
        temperatureCelsius =
            steady + (temperatureCelsius - steady) * std::exp(-seconds / timeConstantSeconds);
    }
    if (!lastUs || nowUs > *lastUs)
        lastUs = nowUs;
}

double ModulePhysics::MeasuredVoltage()
{
    const double volts = noise ? supplyVolts + noiseVolts * NextNoise() : supplyVolts;
    return std::max(0.0, volts);
}

int ModulePhysics::JitteredTickRateCode(int nominal)
{
    if (!noise)
        return nominal;
    return nominal + static_cast<int>(std::lround(tickRateJitterCounts * NextNoise()));
}

bool ModulePhysics::UpdateOverheated(double limitCelsius)
{
    if (temperatureCelsius > limitCelsius)
        overheated = true;
    else if (temperatureCelsius < limitCelsius - overheatHysteresisCelsius)
        overheated = false;
    return overheated;
}

double ModulePhysics::NextNoise()
{
    constexpr double scale = 1.0 / 4294967296.0;
    const double a = NextRandom() * scale;
    const double b = NextRandom() * scale;
    return a + b - 1.0;
}

std::uint32_t ModulePhysics::NextRandom()
{
    // xorshift32: small, fast and the same on every platform.
    rngState ^= rngState << 13;
    rngState ^= rngState >> 17;
    rngState ^= rngState << 5;
    return rngState;
}

// --- the module's side ---------------------------------------------------------

double VirtualModule::TemperatureLimit() const
{
    return workingDriverValues.temperatureLimit;
}

std::uint16_t VirtualModule::ReducedCurrentCode() const
{
    return workingDriverValues.reducedCurrentCode;
}

VirtualModule::Live VirtualModule::ReportedLive() const
{
    Live reported = config.live;
    if (!physics.enabled)
        return reported;
    if (!Powered(reported)) {
        reported.statusCode = ModuleDriverStatus::noMotorPower;
        return reported;
    }
    // The driver runs at the current its registers set, and at the idle
    // current while standing idle.
    std::optional<CurrentCode> code;
    const auto& registers = workingDriverValues.registers;
    switch (reported.statusCode) {
    case ModuleDriverStatus::active:
    case ModuleDriverStatus::pwmMode:
        code = CurrentCode{Split(registers[torqueRegister]).torque,
                           Split(registers[ctrlRegister]).gainCode};
        break;
    case ModuleDriverStatus::idle:
        code = Split(workingDriverValues.idleCurrentCode);
        break;
    default:
        break;
    }
    if (physics.IsOverheated()) {
        reported.statusCode = ModuleDriverStatus::overheated;
        // It protects itself with the reduced current, unless it runs lower.
        const CurrentCode reduced = Split(ReducedCurrentCode());
        const CurrentCode present =
            code.value_or(CurrentCode{reported.currentCode, reported.gainCode});
        if (CodeAmps(reduced.torque, reduced.gainCode) < CodeAmps(present.torque, present.gainCode))
            code = reduced;
    }
    if (code) {
        reported.currentCode = static_cast<std::uint8_t>(code->torque);
        reported.gainCode = static_cast<std::uint8_t>(code->gainCode);
    }
    return reported;
}

double VirtualModule::WindingCurrent() const
{
    const Live reported = ReportedLive();
    const bool driving = Powered(reported) && reported.Input(InputReport::pinEnable) &&
                         reported.statusCode != ModuleDriverStatus::sleep &&
                         (reported.faultFlags & InputReport::rtFaultFlagsMask) == 0;
    return driving ? CodeAmps(reported.currentCode, reported.gainCode) : 0.0;
}

void VirtualModule::AdvancePhysics(std::int64_t nowUs)
{
    if (!physics.enabled)
        return;
    // The current that flowed since the last report heats the board.
    physics.Advance(nowUs, WindingCurrent(), Powered(config.live));
    config.live.SetTemperature(physics.Temperature());
    physics.UpdateOverheated(TemperatureLimit());
    config.live.SetVoltage(physics.MeasuredVoltage());
    config.live.tickRateCode =
        static_cast<std::uint16_t>(physics.JitteredTickRateCode(nominalTickRateCode));
}
