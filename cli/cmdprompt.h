#pragma once

#include "device/operatorprompt.h"

#include <QString>

// The device object's boxes on the command line: nobody is asked, each box
// becomes a line on stderr. The one question (a firmware update) is the
// module session's to answer, from the options.
class CmdPrompt : public OperatorPrompt
{
public:
    void information(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    bool question(const QString& title, const QString& text) override;
};
