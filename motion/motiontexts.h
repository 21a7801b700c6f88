#pragma once

#include "device/zorvekdrv.h"

#include <QString>

// The texts the motion panels show, built from the values alone.
namespace MotionTexts {

// lblPR: the speed the step clock really produces, with its sign.
QString ActualSpeedText(int producedSpeed);

// lblAutoRunActualSpeed: "AcSp: " and the auto-run speed the module really
// produces for the requested speed ("AcSp: 0" where it produces none).
QString AutoRunSpeedText(qint64 requestedSpeed);

// The two lines of ptePWMValues: the request, then the timer values.
QString PWMRequestLine(const PWMSettingsRecord& pwm);
QString PWMTimerLine(const PWMSettingsRecord& pwm);

} // namespace MotionTexts
