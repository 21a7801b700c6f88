// zorvek88-cmd: the module's operations from a shell, for scripts, test
// rigs and production lines.

#include "cmdmain.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    return RunCommandLine();
}
