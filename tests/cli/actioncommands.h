#pragma once

#include "config/records.h"
#include "device/reportlayout.h"
#include "sim/virtualmodule.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <utility>
#include <vector>

// The commands of an operator action as the module took them in, in a form
// two front ends can be compared by: reads, the real-time stream and the
// identity query left out (each front end reads what it needs its own way),
// and each command cut to its code and the bytes its layout gives a
// meaning (the device object leaves older bytes in the rest of its buffer).
namespace ActionCommands {

// Bytes from the command code on (report position 2 is index 0).
inline QString Shown(const QByteArray& fromCode)
{
    using namespace OutputReport;
    const auto at = [&](int position) {
        const int index = position - commandCode;
        return index < fromCode.size() ? quint8(fromCode[index]) : quint8(0);
    };
    const quint8 code = at(commandCode);
    std::vector<std::pair<int, int>> fields;
    switch (code) {
    case Command::writeDriverValues:
        fields = {{driverRegisters, driverRegisters + 2 * RegisterImage::count - 1},
                  {driverModeByte, driverModbusConfig}};
        break;
    case Command::setStepFrequency:
        fields = {{stepPeriod, stepDirection}};
        break;
    case Command::enableDriver:
        fields = {{enableByte, enableByte}};
        break;
    case Command::writePWM:
        fields = {{pwmPeriod, pwmBReverse}};
        break;
    case Command::writeTrajectory:
        fields = {{trajModeFlags, trajModeFlags},
                  {trajTargetPosition, trajSwitchFlags},
                  {trajBIN1Steps, trajRequestedSpeed + 3}};
        break;
    case Command::setDriverName:
        fields = {{nameFirst, nameFirst + nameMaxBytes - 1}};
        break;
    case Command::testButtons:
        fields = {{buttonNumber, buttonNumber}};
        break;
    default:
        break;
    }
    QByteArray meant(1, char(code));
    for (const auto& field : fields) {
        for (int position = field.first; position <= field.second; ++position)
            meant.append(char(at(position)));
    }
    return QString::number(code) + ":" + QString::fromLatin1(meant.mid(1).toHex());
}

inline bool IsAction(int code)
{
    return code != Command::getDeviceInfo && code != Command::getDriverRegisters &&
           code != Command::getOtherSettings && code != Command::getDriverName &&
           code != Command::enableRTStream;
}

inline QStringList Of(const std::vector<VirtualModule::ReceivedCommand>& received)
{
    QStringList shown;
    for (const VirtualModule::ReceivedCommand& command : received) {
        if (!IsAction(command.code))
            continue;
        const auto first = command.report.begin() + OutputReport::commandCode;
        shown.append(Shown(QByteArray(reinterpret_cast<const char*>(&*first),
                                      OutputReport::payloadLast - OutputReport::commandCode + 1)));
    }
    return shown;
}

// What zorvek88-cmd-sim wrote with ZORVEK88_SIM_RECEIVED: one command a
// line, hexadecimal bytes from the code on.
inline QStringList OfFile(const QString& path)
{
    QFile file(path);
    QStringList shown;
    if (!file.open(QIODevice::ReadOnly))
        return {"cannot read " + path};
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QByteArray bytes = QByteArray::fromHex(line);
        if (!bytes.isEmpty() && IsAction(quint8(bytes[0])))
            shown.append(Shown(bytes));
    }
    return shown;
}

} // namespace ActionCommands
