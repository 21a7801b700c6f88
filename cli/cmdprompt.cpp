/*
 * Answers the device prompts without asking anyone: information and warning print "title: text" on
 * stderr, and question always returns false.
 */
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

bool CmdPrompt::question(const QString&, const QString&)
{
    return false;
}
