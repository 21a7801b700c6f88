#pragma once

// The pause between two requests of an exchange with the module (the
// handshake's spaced requests, the values read while streaming). This file's
// definition waits on the real clock, busily, as the exchange must hold the
// thread. It is weak: a bus linked in place of hidapi may define the
// function again, as the hid_* functions (the virtual bus: on its own clock).
void ZorvekLinkDelayMs(int ms);
