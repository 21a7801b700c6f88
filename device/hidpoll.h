#pragma once

#include "device/reportlayout.h"

#include <QElapsedTimer>

#include <hidapi.h>

// The polling loop of the exchanges that wait for their own reply with the
// receive tick stopped: reads reports into buffer (InputReport::readRoom
// bytes) until accept(buffer) holds or timeoutMs have passed.
enum class PollOutcome
{
    Received,
    TimedOut,
    ReadFailed, // the module is gone
};

template <class Accept>
PollOutcome PollForReport(hid_device* handle, unsigned char* buffer, int timeoutMs, Accept accept)
{
    QElapsedTimer clock;
    clock.start();
    do {
        const int count = hid_read(handle, buffer, InputReport::readRoom);
        if (count < 0)
            return PollOutcome::ReadFailed;
        if (count == InputReport::size && accept(buffer))
            return PollOutcome::Received;
    } while (!clock.hasExpired(timeoutMs));
    return PollOutcome::TimedOut;
}
