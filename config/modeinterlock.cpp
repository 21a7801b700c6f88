/*
 * Works out each control's flag from the three mode flags P, B and A. A or B together count as
 * stand-alone, which turns off the target controls and the DC-motor box and turns on the BINx
 * controls.
 */
#include "config/modeinterlock.h"

ModeInterlock ModeInterlockFor(bool P, bool B, bool A)
{
    const bool standAlone = A || B;
    ModeInterlock m;
    m.stepModeGroup = !A && !P;
    m.binxUpDownBox = !A && !P;
    m.autoRunBox = !B && !P;
    m.stepDirPage = !B && !P && !A;
    m.positionPage = !P;
    m.pwmPage = !A && !B;
    m.internalNavigationPage = !B && !A;
    m.externalNavigationPage = !A;
    m.speedModePage = !B;
    m.dcMotorBox = !standAlone;
    m.targetControls = !standAlone;
    m.binControls = standAlone;
    m.setDefaultButton = !standAlone && !P;
    return m;
}
