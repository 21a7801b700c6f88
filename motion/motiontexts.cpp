/*
 * Formats the motion panels' labels and PWM lines from plain values; the auto-run speed is first
 * rounded to what the step clock produces.
 */
#include "motion/motiontexts.h"

#include "motion/speedquantisation.h"

namespace MotionTexts {

QString ActualSpeedText(int producedSpeed)
{
    return "Actual speed: " + QString::number(producedSpeed);
}

QString AutoRunSpeedText(qint64 requestedSpeed)
{
    return "AcSp: " + QString::number(SpeedQuantisation::AutoRunActualSpeed(requestedSpeed));
}

QString PWMRequestLine(const PWMSettingsRecord& pwm)
{
    // "% 4d" pads each value to four places, with a space where a sign would go, so 50 shows as "
    // 50" and the columns line up.
    return QString::asprintf("PWM A: % 4d%%, PWM B: % 4d%%, Freq: %d Hz", pwm.DutyA, pwm.DutyB,
                             pwm.Frequency);
}

QString PWMTimerLine(const PWMSettingsRecord& pwm)
{
    return QString::asprintf("TMR_A: % 4d, % 4d, TMR_B: % 4d, % 4d, Actual Freq: %d Hz",
                             pwm.AForward, pwm.AReverse, pwm.BForward, pwm.BReverse,
                             pwm.ActualFrequency);
}

} // namespace MotionTexts
