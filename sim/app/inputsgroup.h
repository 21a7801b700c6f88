#pragma once

#include <QGroupBox>

#include <cstdint>
#include <vector>

class QPushButton;
class VirtualModule;

// The module's input pins as switches: enable, STEP, DIR, BIN1, BIN2 and
// the end switch. Each switch shows the pin's level and sets it.
class InputsGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit InputsGroup(VirtualModule& module, QWidget* parent = nullptr);
    void Refresh();

private:
    struct Switch
    {
        std::uint8_t pinMask;
        QPushButton* button;
    };

    void SetInput(std::uint8_t pinMask, bool on);

    VirtualModule& module;
    std::vector<Switch> switches;
};
