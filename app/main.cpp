#include "mainwindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    int exitCode;
    {
        MainWindow window(nullptr);
        window.show();
        exitCode = application.exec();
    }
    return exitCode;
}
