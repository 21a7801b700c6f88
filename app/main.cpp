/*
 * Sets high-DPI defaults before QApplication exists; the inner scope destroys the window before
 * the application.
 */
#include "mainwindow.h"
#include "qtcompatwidgets.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QtCompat::SetHighDpiDefaults();
    QApplication application(argc, argv);
    int exitCode;
    {
        MainWindow window(nullptr);
        window.show();
        exitCode = application.exec();
    }
    return exitCode;
}
