/*
 * Maps the fault bits of the real-time report to keys and pane text through one table, and lists
 * the text of every bit that is set.
 */
#include "device/faulttexts.h"

#include "device/reportlayout.h"

const FaultDescription faultDescriptions[faultCount] = {
    {InputReport::faultOvertemperature, "overtemperature",
     "Device has entered overtemperature shutdown."},
    {InputReport::faultOvercurrentA, "overcurrent_a",
     "Channel A overcurrent shutdown. Please check wireing or possible short circuit."},
    {InputReport::faultOvercurrentB, "overcurrent_b",
     "Channel B overcurrent shutdown. Please check wireing or possible short circuit."},
    {InputReport::faultPredriverA, "predriver_a",
     "Channel A predriver fault. Please check driver settings."},
    {InputReport::faultPredriverB, "predriver_b",
     "Channel B predriver fault. Please check driver settings."},
    {InputReport::faultUndervoltage, "undervoltage", "Power supply voltage too low."},
};

QStringList FaultTexts(int faultFlags)
{
    QStringList lines;
    // The loop walks the table rather than the bits, so lines come in table order and bits outside
    // the six are ignored. A value of 0 gives an empty list.
    for (const FaultDescription& fault : faultDescriptions) {
        if (faultFlags & fault.bit)
            lines.append(QString::fromLatin1(fault.text));
    }
    return lines;
}
