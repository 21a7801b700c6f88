#pragma once

#include <chrono>
#include <cstdint>

// The virtual module's time base, in microseconds. The bench runs the module
// on the steady real-time clock; tests use the manual clock and step it, so
// that the real-time stream and every later model advance deterministically.
class VirtualClock
{
public:
    virtual ~VirtualClock() = default;
    virtual std::int64_t NowUs() const = 0;
    double NowMs() const { return static_cast<double>(NowUs()) / 1000.0; }
};

// Real time since the clock was made.
class SteadyVirtualClock : public VirtualClock
{
public:
    explicit SteadyVirtualClock(std::int64_t startUs = 0);
    std::int64_t NowUs() const override;

private:
    std::chrono::steady_clock::time_point origin;
    std::int64_t startUs;
};

// Time that moves only when it is advanced.
class ManualVirtualClock : public VirtualClock
{
public:
    explicit ManualVirtualClock(std::int64_t startUs = 0) : nowUs(startUs) {}
    std::int64_t NowUs() const override { return nowUs; }
    // Negative steps are ignored: module time never runs backwards.
    void AdvanceUs(std::int64_t us);

private:
    std::int64_t nowUs;
};
