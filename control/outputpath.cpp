/*
 * Checks whether an output path can be written, and replaces a file by writing a temporary beside
 * it that is then renamed over the target. OutputPathProblem returns a reason or an empty string.
 * WriteFreshFile hands the temporary's name to a writer the caller supplies, and the temporary is
 * removed on every failure path.
 */
#include "control/outputpath.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

QString OutputPathProblem(const QString& path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    // The folder is shown as the path gave it, possibly relative, while the checks use its
    // absolute form.
    const QString shownFolder = QDir::toNativeSeparators(file.path());
    if (!folder.exists())
        return QString("the folder %1 does not exist").arg(shownFolder);
    if (!folder.isDir())
        return QString("%1 is not a folder").arg(shownFolder);
    if (file.isDir())
        return "it is a folder";
    // An existing file is judged only by whether it is writable.
    if (file.exists())
        return file.isWritable() ? QString() : QString("the file is not writable");
    if (!folder.isWritable())
        return QString("the folder %1 is not writable").arg(shownFolder);
    return {};
}

QString WriteFreshFile(const QString& path, const std::function<bool(const QString&)>& write)
{
    const QFileInfo target(path);
    // The temporary sits in the target's own folder, so the rename stays within one file system.
    // QTemporaryFile fills in the six Xs.
    QTemporaryFile fresh(target.absoluteFilePath() + ".XXXXXX");
    if (!fresh.open())
        return fresh.errorString();
    // Closed at once so that write() can open the file by its name.
    fresh.close();
    // The new file gets the permissions a plain new file would have.
    fresh.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                         QFile::ReadOther);
    if (!write(fresh.fileName()))
        return "the file could not be written";
    // rename() replaces an existing file in one step; QFile::rename would not.
    if (std::rename(QFile::encodeName(fresh.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return "the file could not take the place of the old one";
    // Auto-removal stays on for every early return, so a failed write or rename deletes the
    // temporary. It is turned off only after a successful rename.
    fresh.setAutoRemove(false);
    return {};
}
