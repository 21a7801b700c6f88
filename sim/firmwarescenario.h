#pragma once

#include <QString>

#include <vector>

class VirtualModule;

// What firmware the module carries when it comes on the bus: the current
// application, an older one, a corrupted one (its boot loader finds no
// valid signature and stays), or the boot loader with a good application.
namespace FirmwareScenario {

enum class Kind
{
    current,
    oldVersion,
    corruptedSignature,
    bootloader
};

struct Entry
{
    Kind kind;
    QString caption;
};

// The scenarios in the order the bench lists them.
const std::vector<Entry>& Entries();

// Gives the module the scenario's identity and plugs it in again (a power
// cycle), so that the application sees it with a fresh device-info exchange.
void Apply(VirtualModule& module, Kind kind);

} // namespace FirmwareScenario
