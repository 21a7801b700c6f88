// TEMPORARY: stands in for the position panel's fan-in switch until
// motion/positionpanel.cpp defines it; delete this file in the same commit.
// The driver setup panel calls it around loading the trajectory controls.

#include "mainwindow.h"

void MainWindow::ConnectToPositionValueChanged(bool state)
{
    Q_UNUSED(state)
}
