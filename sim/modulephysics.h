#pragma once

#include <cstdint>
#include <optional>

// The module's body (sim/modulephysics.cpp): the board temperature, which
// rises with the winding current and falls back toward the ambient
// temperature as a first-order system, and the supply voltage at the
// module's input, with a little measurement noise when asked. The module
// consults it once per real-time report; while it is off (the default) the
// live values stay exactly as they were set, which is what most tests want.
class ModulePhysics
{
public:
    // Board temperature rise: a constant part from the electronics while
    // powered, plus one that grows with the square of the winding current.
    static constexpr double poweredRiseCelsius = 2.0;
    static constexpr double riseCelsiusPerAmpSquared = 4.0;
    static constexpr double timeConstantSeconds = 45.0;
    // An overheated driver comes back once this much below its limit.
    static constexpr double overheatHysteresisCelsius = 5.0;
    // Noise on the measured supply voltage: at most this far either way.
    static constexpr double noiseVolts = 0.15;
    // Jitter of the trajectory calculation tick rate, in counts of 20.
    static constexpr int tickRateJitterCounts = 2;
    static constexpr std::uint32_t defaultSeed = 0x2F6E2B1;

    bool enabled = false;
    double supplyVolts = 24.0;
    double ambientCelsius = 25.0;

    // Turns the noise on or off; the same seed gives the same noise.
    void SetNoise(bool on, std::uint32_t seed = defaultSeed);
    bool HasNoise() const { return noise; }

    // Board temperature now; settable, e.g. to start a module warm.
    double Temperature() const { return temperatureCelsius; }
    void SetTemperature(double celsius) { temperatureCelsius = celsius; }
    // Where the temperature settles for a winding current held constant.
    double SteadyTemperature(double windingAmps, bool powered) const;

    // Advances the board temperature to nowUs, with the winding current
    // and power of the time since the last call.
    void Advance(std::int64_t nowUs, double windingAmps, bool powered);
    // Forgets the time of the last call: the next Advance starts from there.
    void Restart() { lastUs.reset(); }

    // The supply voltage as the module measures it for one report.
    double MeasuredVoltage();
    // A tick-rate code with its jitter (unchanged without noise).
    int JitteredTickRateCode(int nominal);

    // Overtemperature with hysteresis; updated from the temperature and the
    // limit on every report.
    bool UpdateOverheated(double limitCelsius);
    bool IsOverheated() const { return overheated; }

private:
    // A value in [-1, 1], triangular around 0 (the sum of two uniforms).
    double NextNoise();
    std::uint32_t NextRandom();

    double temperatureCelsius = 25.0;
    bool overheated = false;
    bool noise = false;
    std::uint32_t rngState = defaultSeed;
    std::optional<std::int64_t> lastUs;
};
