#pragma once

#include <QString>
#include <QStringList>

// The six fault flags of the real-time report: the bit, a short key for
// machine-readable output, and the line the fault pane shows.
struct FaultDescription
{
    quint8 bit;
    const char* key;
    const char* text;
};

constexpr int faultCount = 6;
// In the order the fault pane lists them.
extern const FaultDescription faultDescriptions[faultCount];

// The pane lines of the flags that are set, in pane order.
QStringList FaultTexts(int faultFlags);
