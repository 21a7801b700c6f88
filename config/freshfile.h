#pragma once

// Output files written anew: a settings file read from a module, a
// recording. A fresh file is written beside its target under a temporary
// name and then takes the target's place in one step (rename), so that
//  - nothing of an older file survives beside the new contents,
//  - a write that fails leaves the older file as it was, and no temporary
//    file behind,
//  - an existing file keeps its permission bits; a new one gets those of
//    any plain new file (0666 less the process's umask),
//  - a symbolic link stays: the file it points to is replaced (through a
//    chain of links, and also when that file does not exist yet).
// OutputPathProblem() checks a path against exactly what the writer needs,
// so that a call refuses a bad path before it touches a module.

#include <QString>

#include <functional>

// Why a fresh file cannot be written at path, or "" when it can: the
// folder of the file the path leads to must exist (none is created) and
// take new files (tried by creating and removing one), and an existing
// file there must be a plain, writable file.
QString OutputPathProblem(const QString& path);

// Why a file cannot be appended to (a log), or "" when it can: an existing
// file must be a writable file; a new one needs a folder that takes it.
QString AppendPathProblem(const QString& path);

// The file a fresh file written to path replaces: path with its symbolic
// links followed, as an absolute path. Empty when the links do not end
// (a loop, or too long a chain).
QString OutputTarget(const QString& path);

// One fresh file being written. Create() makes the temporary file, the
// caller writes it by TemporaryPath(), Commit() puts it in place. Destroyed
// or Discard()-ed before Commit(), it removes the temporary file.
class FreshFile
{
public:
    explicit FreshFile(const QString& path);
    ~FreshFile();
    FreshFile(const FreshFile&) = delete;
    FreshFile& operator=(const FreshFile&) = delete;

    // Creates the empty temporary file beside the target. "" or why not.
    QString Create();
    QString TemporaryPath() const { return temporary; }
    // The path the caller asked for.
    QString Path() const { return path; }
    // Gives the temporary file the permission bits the file should have and
    // renames it over the target. "" or why not (the temporary file is then
    // removed and an older file is left as it was).
    QString Commit();
    // Removes the temporary file; an older file stays as it was.
    void Discard();

private:
    QString path;
    QString target;
    QString temporary;
    unsigned int newFileMode = 0;
};

// Writes path anew through write(name), which writes a file of that name
// (the temporary file; it may replace it by a rename of its own). Returns
// why it failed, or "".
QString WriteFreshFile(const QString& path, const std::function<bool(const QString&)>& write);
