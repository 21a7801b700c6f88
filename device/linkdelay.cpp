/*
 * Busy-waits on an elapsed timer until ms milliseconds have passed.
 */
#include "device/linkdelay.h"

#include <QElapsedTimer>

__attribute__((weak)) void ZorvekLinkDelayMs(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(ms)) {
    }
}
