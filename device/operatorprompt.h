#pragma once

#include <QString>

// How the device layer tells or asks the operator without knowing about
// windows. The window answers with modal message boxes (app/messageboxprompt),
// the command line from its options on stderr (cli/cmdprompt); where none is
// set (tests without a window) the device object only logs.
class OperatorPrompt
{
public:
    virtual ~OperatorPrompt() = default;

    // A modal box with the information icon and one OK button.
    virtual void information(const QString& title, const QString& text) = 0;
    // A modal box with the warning icon and one OK button.
    virtual void warning(const QString& title, const QString& text) = 0;
    // A modal box with the information icon and the buttons OK and Cancel,
    // Cancel being the default. True only when the operator pressed OK.
    virtual bool question(const QString& title, const QString& text) = 0;
};
