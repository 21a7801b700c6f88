#pragma once

// Which controls the driver's three stand-alone modes leave usable: the
// DC-motor (PWM) mode, the BINx buttons mode and the auto-run mode exclude
// one another and the controls that would fight them.
struct ModeInterlock
{
    bool stepModeGroup = true;
    bool binxUpDownBox = true;
    bool autoRunBox = true;
    bool dcMotorBox = true;
    bool stepDirPage = true;
    bool positionPage = true;
    bool pwmPage = true;
    bool internalNavigationPage = true;
    bool externalNavigationPage = true;
    bool speedModePage = true;
    bool targetControls = true; // target position and its limits
    bool binControls = true;    // the BINx test buttons and step counts
    bool setDefaultButton = true;
};

ModeInterlock ModeInterlockFor(bool pwmMode, bool binxButtonsMode, bool autoRunMode);
