#pragma once

#include "pylogging.h"

#include "device/operatorprompt.h"

#include <QString>

// The device object's boxes for a script: nobody is asked, each box becomes
// a warning of the logger "zorvek88" ("PWM Information: Please make sure
// ..."). The one question (a firmware update) is the module session's to
// answer: it is agreed to only while update_firmware() runs.
class BindingPrompt : public OperatorPrompt
{
public:
    void information(const QString& title, const QString& text) override
    {
        PyLog(PyLogLevel::warning, title + ": " + text);
    }
    void warning(const QString& title, const QString& text) override
    {
        PyLog(PyLogLevel::warning, title + ": " + text);
    }
    bool question(const QString&, const QString&) override { return false; }
};
