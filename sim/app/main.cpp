// zorvek88-sim: the application as it is, talking to virtual modules over
// the virtual HID bus (one, or N with --modules N), with the "Virtual bench"
// window beside it.

#include "benchwindow.h"
#include "mainwindow.h"
#include "qtcompatwidgets.h"
#include "simstart.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QtCompat::SetHighDpiDefaults();
    QApplication application(argc, argv);
    QString error;
    const std::optional<SimStart::Options> options =
        SimStart::FromArguments(application.arguments(), error);
    if (!options) {
        std::fprintf(stderr, "zorvek88-sim: %s\n", qPrintable(error));
        return 2;
    }
    const std::vector<VirtualModule*> modules = SimStart::PlugStartModules(options->modules);
    int exitCode;
    {
        MainWindow window(nullptr);
        window.show();
        BenchWindow bench(modules);
        bench.show();
        SimStart::Apply(*options, window, bench, *modules.front());
        exitCode = application.exec();
    }
    return exitCode;
}
