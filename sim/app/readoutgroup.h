#pragma once

#include <QGroupBox>

class QLabel;
class VirtualModule;

// What the module is doing, as its next real-time report will say it:
// link state, mode, driver status, position, speed, winding current,
// temperature and supply voltage.
class ReadoutGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit ReadoutGroup(VirtualModule& module, QWidget* parent = nullptr);
    void Refresh();

private:
    QLabel* AddRow(const char* caption, const char* objectName);

    VirtualModule& module;
    QLabel* linkLabel;
    QLabel* modeLabel;
    QLabel* statusLabel;
    QLabel* positionLabel;
    QLabel* speedLabel;
    QLabel* currentLabel;
    QLabel* temperatureLabel;
    QLabel* voltageLabel;
};
