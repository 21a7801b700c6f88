// The start-up reference for the window: a plain Qt main window holding the
// same form (the generated Ui::MainWindow, pictures and all), shown at once,
// with none of the application's start-up work. Compare the time to the
// first mapped window with gui-idle-probe (see docs/figures.md, "Start-up").
//
//   bench_plainform      run from build/ so that release/ pictures are found

#include "ui_mainwindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QPixmap>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    Ui::MainWindow form;
    form.setupUi(&window);
    // The form as drawn shows these two pictures from the start; the
    // application decodes them when their pages first show.
    form.lblLogo->setPixmap(QPixmap("release/ZorvekLogo.png"));
    form.lblLogo_2->setPixmap(QPixmap("release/Connection diagram.png"));
    window.show();
    return application.exec();
}
