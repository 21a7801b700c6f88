#include "qtapplication.h"

#include <QCoreApplication>

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Qt keeps argc and argv for the application's life: static storage.
    static int argc = 1;
    static char name[] = "python3";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends; deleting it at interpreter exit would
    // race the static device object's timers.
    new QCoreApplication(argc, argv);
}
