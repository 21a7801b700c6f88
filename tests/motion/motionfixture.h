#pragma once

#include "sim/virtualmodule.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class ConfigurationStore;
class MainWindow;

// The window connected to one virtual module on the manual clock: what the
// operator does goes through the real device object to the module, whose
// replies and real-time reports the receive tick takes in as module time
// is stepped.
class MotionFixture
{
public:
    MotionFixture();
    ~MotionFixture();

    // False when the module did not connect.
    bool Start();

    MainWindow& Window() { return *window; }
    ConfigurationStore& Configurations();
    VirtualModule& Module() { return *module; }

    // Steps module time in stream periods and lets the receive tick take in
    // each report, so that nothing is dropped from the handle's queue.
    void Step(int ms);

    // Commands the module received since the last ForgetCommands.
    std::vector<int> Codes() const;
    std::vector<VirtualModule::ReceivedCommand> Commands(int code) const;
    void ForgetCommands();

private:
    std::unique_ptr<MainWindow> window;
    VirtualModule* module = nullptr;
};

// Payload fields of a received command (little-endian, as the module reads them).
std::uint32_t CommandLE32(const VirtualModule::ReceivedCommand& command, int position);
