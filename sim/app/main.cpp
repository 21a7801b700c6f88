// zorvek88-sim: the application as it is, talking to a virtual module over
// the virtual HID bus, with the "Virtual bench" window beside it.

#include "benchwindow.h"
#include "mainwindow.h"
#include "qtcompatwidgets.h"
#include "simstart.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QtCompat::SetHighDpiDefaults();
    QApplication application(argc, argv);
    const SimStart::Options options = SimStart::FromEnvironment();
    VirtualModule& module = SimStart::PlugStartModule();
    int exitCode;
    {
        MainWindow window(nullptr);
        window.show();
        BenchWindow bench(module);
        bench.show();
        SimStart::Apply(options, window, bench, module);
        exitCode = application.exec();
    }
    return exitCode;
}
