#pragma once

#include "device/operatorprompt.h"

#include <QString>
#include <QStringList>

// The device object's questions answered for a script: nobody is asked. A
// question (only ever about bringing the firmware up to date) is agreed to
// only while update_firmware() runs; boxes are kept as lines.
class BindingPrompt : public OperatorPrompt
{
public:
    void information(const QString& title, const QString& text) override
    {
        messages.append(title + ": " + text);
    }
    void warning(const QString& title, const QString& text) override
    {
        messages.append(title + ": " + text);
    }
    bool question(const QString&, const QString& text) override
    {
        lastQuestion = text;
        return agreeToUpdate;
    }

    bool agreeToUpdate = false;
    QString lastQuestion;
    QStringList messages;
};
