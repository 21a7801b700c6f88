#pragma once

#include <QGroupBox>

#include <cstdint>
#include <vector>

class QCheckBox;
class VirtualModule;

// The driver's six fault flags, each set or cleared by hand; the module's
// own changes (a fault reset by command 134) show on the next refresh.
class FaultsGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit FaultsGroup(VirtualModule& module, QWidget* parent = nullptr);
    void Refresh();

private:
    struct Flag
    {
        std::uint8_t mask;
        QCheckBox* box;
    };

    void SetFault(std::uint8_t mask, bool on);

    VirtualModule& module;
    std::vector<Flag> flags;
};
