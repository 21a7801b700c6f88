#include "cmdprompt.h"

#include <cstdio>

void CmdPrompt::information(const QString& title, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
}

void CmdPrompt::warning(const QString& title, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
}

// The device object only asks about bringing the firmware up to date.
bool CmdPrompt::question(const QString&, const QString& text)
{
    lastQuestion = text;
    lastAgreed = agreeToUpdate;
    return agreeToUpdate;
}
