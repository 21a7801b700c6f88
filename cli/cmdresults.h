#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// The results of one call's actions. A result is held back until its
// action has finished and the module is known to be still there, so that
// nothing is claimed that did not hold. As text, each result is a line on
// stdout; with --json, stdout gets one JSON object at the end: the status
// alone when --status was the only action, otherwise an object keyed by
// the actions (each with its result line, its lines, or true), with
// "status" and, after a failure, "error". A call that fails before any
// result held prints nothing on stdout.
class CmdResults
{
public:
    CmdResults(bool json, bool statusAlone) : json(json), statusAlone(statusAlone) {}

    // A line of action's result, held until Commit.
    void Add(const QString& action, const QString& line);
    // The action finished and its results hold: text lines are printed now.
    void Commit(const QString& action);
    // The action failed: what it held back is dropped.
    void Discard();
    // The status, held like a result: the object for --json, else the text.
    void SetStatus(const QJsonObject& status, const QString& text);
    // With --json: prints the one object; error is the failure's line, if any.
    void Finish(const QString& error);

private:
    bool json;
    bool statusAlone;
    QList<QPair<QString, QString>> pending;
    QJsonObject object;
    bool statusPending = false;
    bool haveStatus = false;
    QJsonObject status;
};
