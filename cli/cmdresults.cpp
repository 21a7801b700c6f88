#include "cmdresults.h"

#include "cmdoutput.h"

#include "config/controltext.h"

#include <QJsonArray>
#include <QJsonDocument>

void CmdResults::Add(const QString& action, const QString& line)
{
    pending.append({action, line});
}

void CmdResults::Commit(const QString& action)
{
    QStringList lines;
    for (const auto& result : pending) {
        if (json)
            lines.append(result.second);
        else
            PrintLine(EscapeControls(result.second));
    }
    pending.clear();
    if (!json)
        return;
    if (statusPending) {
        statusPending = false;
        haveStatus = true;
        object.insert(action, status);
    } else if (lines.isEmpty())
        object.insert(action, true);
    else if (lines.size() == 1)
        object.insert(action, lines.first());
    else
        object.insert(action, QJsonArray::fromStringList(lines));
}

void CmdResults::Discard()
{
    pending.clear();
    statusPending = false;
}

void CmdResults::SetStatus(const QJsonObject& statusObject, const QString& text)
{
    if (!json) {
        // A line each: the text shows its names escaped already.
        for (const QString& line : text.split('\n'))
            Add("status", line);
        return;
    }
    statusPending = true;
    status = statusObject;
}

void CmdResults::Finish(const QString& error)
{
    if (!json)
        return;
    QJsonObject document = object;
    if (statusAlone) {
        // A failed status has nothing to show; the error is on stderr.
        if (!haveStatus)
            return;
        document = status;
    } else if (!error.isEmpty()) {
        // A call that failed before any result has nothing for stdout either.
        if (object.isEmpty())
            return;
        document.insert("error", error);
    }
    PrintLine(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
}
