// Handlers of the device object's four signals, connected in the window's
// start-up. These are the window's placeholders until their panels take
// them over: DisplayDrvValues moves to config/driversetuppanel.cpp,
// UpdateFWProgressBar to app/firmwarepanel.cpp; each is deleted here then.
// They show nothing yet; the device object's records hold the values.

#include "mainwindow.h"

void MainWindow::DisplayDrvValues() {}
