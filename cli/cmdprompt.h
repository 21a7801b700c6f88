#pragma once

#include "device/operatorprompt.h"

#include <QString>

// The device object's questions answered from the command line: nobody is
// asked. Boxes become lines on stderr; a question is agreed to only where
// the options agreed beforehand (--update-firmware --yes), and otherwise
// remembered, so the call can say what it would have done.
class CmdPrompt : public OperatorPrompt
{
public:
    explicit CmdPrompt(bool agreeToUpdate) : agreeToUpdate(agreeToUpdate) {}

    void information(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    bool question(const QString& title, const QString& text) override;

    // The last question the module's state raised, and whether it was agreed to.
    QString lastQuestion;
    bool lastAgreed = false;

private:
    bool agreeToUpdate;
};
