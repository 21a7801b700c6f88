#pragma once

// How a winding current is coded for the predriver and in the module's
// reports: current = torque * 2.75 V / (gain * 256 * 0.033 ohm), the torque
// in bits 0..7 of a current code and the gain's index in bits 8..9.
namespace CurrentScaling {
constexpr double currentReferenceVolts = 2.75;
constexpr double senseFactor = 8.448; // 256 * 0.033
constexpr int gainTable[4] = {5, 10, 20, 40};
constexpr unsigned currentCodeTorqueMask = 0xFF;
constexpr int currentCodeGainShift = 8;
} // namespace CurrentScaling
