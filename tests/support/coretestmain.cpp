// The main of the core's tests: an event loop without a GUI, as the command
// line has, so nothing under test can lean on Qt Gui.

#include "testregistry.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    return TestRegistry::RunAll(argc, argv);
}
