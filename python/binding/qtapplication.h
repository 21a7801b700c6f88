#pragma once

// The core runs on Qt's event loop: timers take in what the module sends.
// A script has no Qt of its own, so the binding makes the application object
// on first use and runs the loop only inside its blocking calls.
void EnsureApplication();
