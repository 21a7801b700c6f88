// The Device menu: the modules on the bus, the held one checked, and the
// choice of another, which the device object connects in place of the held
// one with the full handshake.

#include "mainwindow.h"

#include "control/modulecontroller.h"
#include "device/moduleprobe.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {
// Why a listed module cannot be chosen; empty when it can.
QString Unavailable(ModuleListing::State state)
{
    switch (state) {
    case ModuleListing::State::InUse:
        return "in use by another program";
    case ModuleListing::State::Unopenable:
        return "cannot be opened";
    case ModuleListing::State::Connected:
        return "open elsewhere in this program";
    case ModuleListing::State::Answered:
    case ModuleListing::State::Silent:
        break;
    }
    return QString();
}
} // namespace

void MainWindow::InitModuleChooser()
{
    moduleMenu = menuBar()->addMenu("&Device");
    moduleMenu->setObjectName("menuDevice");
    // Listed afresh each time it opens: modules come and go.
    connect(moduleMenu, &QMenu::aboutToShow, this, &MainWindow::FillModuleMenu);
}

void MainWindow::FillModuleMenu()
{
    moduleMenu->clear();
    const ZorvekDRV& device = controller->Device();
    const QList<ModuleListing> modules = ListModules(false, 0);
    if (modules.isEmpty()) {
        moduleMenu->addAction("No module found")->setEnabled(false);
        return;
    }
    auto* group = new QActionGroup(moduleMenu);
    for (const ModuleListing& module : modules) {
        const bool held = device.Holds(module.path);
        const QString name = held && !device.DriverSettings().DriverName.isEmpty()
                                 ? device.DriverSettings().DriverName
                                 : module.product;
        QString text = name + " (Serial: " + module.serial + ")";
        const QString unavailable = held ? QString() : Unavailable(OpenStateOf(module.path));
        if (!unavailable.isEmpty())
            text += " - " + unavailable;
        QAction* action = moduleMenu->addAction(text);
        action->setCheckable(true);
        action->setChecked(held);
        action->setEnabled(unavailable.isEmpty());
        action->setActionGroup(group);
        const QByteArray path = module.path;
        connect(action, &QAction::triggered, this, [this, path] { ChooseModule(path); });
    }
}

void MainWindow::ChooseModule(const QByteArray& path)
{
    controller->ConnectChosen(path);
}
