#pragma once

// The whole of zorvek88-cmd after the application object exists: reads the
// arguments, sets up the log, carries out the actions. Returns the exit status.
int RunCommandLine();
