#pragma once

struct DriverSettingsRecord;

// Rules of the driver setup that hold with or without the window: how the
// setup panel's boxes hold each value, and how the register codes follow
// from the values. The window does this through its widgets; a program
// without them (the command line) calls these, so that both send and save
// the same.
namespace SetupRules {
constexpr int codeMaximum = 255;
constexpr double blankingStepUs = 0.02;
constexpr double halfMicrosecondStepUs = 0.5;
constexpr double blankingMinimumUs = 0.02;
constexpr double blankingMaximumUs = 5.12;
constexpr double halfStepMinimumUs = 0.5;
constexpr double halfStepMaximumUs = 128.0;
constexpr double currentStepA = 0.1;

// Slider position of a blanking time: n / 2 - 1 with n the time in
// hundredths of a us, an odd n halved downward.
int BlankingCode(double us);
// Slider position of a 0.5 us time: 2 x value - 1, truncated toward zero.
int HalfMicrosecondCode(double us);

// The values as the panel's boxes show them: currents to 0.1 A within
// 0..currentMaximum, times to their boxes' decimals and ranges.
void HoldAsShown(DriverSettingsRecord& s, double currentMaximum);

// The codes that go with the values: DTIME, TDRIVE and IDRIVE from the
// predriver speed; TBLANK, TDECAY and TOFF from the times, each 0..255, a
// mixed decay time longer than the fixed off time brought down to it.
void DeriveCodes(DriverSettingsRecord& s);
} // namespace SetupRules
