// The main of the test executables that show windows.

#include "testregistry.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    return TestRegistry::RunAll(argc, argv);
}
