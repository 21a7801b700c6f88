#include "config/freshfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// As many links as the system itself follows in one path.
constexpr int maxLinks = 40;
// The temporary file is named after the target, cut so that the name with
// its suffix stays far below the longest name a folder takes.
constexpr int temporaryBaseChars = 48;
constexpr int suffixChars = 6;
constexpr int nameAttempts = 100;
// What open() is given for a new file: the umask takes its part off.
constexpr mode_t plainNewFileMode = 0666;
constexpr mode_t permissionBits = 07777;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString RandomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < suffixChars; ++i)
        suffix.append(QChar(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]));
    return suffix;
}

// Creates a new, empty file of a free name beside target, with the mode a
// plain new file gets. Its descriptor, or -1 with errno set.
int CreateBeside(const QString& target, QString* name)
{
    const QFileInfo file(target);
    const QString base = file.absolutePath() + "/" + file.fileName().left(temporaryBaseChars) + ".";
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        *name = base + RandomSuffix();
        const int fd = ::open(Native(*name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              plainNewFileMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Whether the folder takes a new file, by making one and removing it again.
QString FolderTakesNoFile(const QString& target)
{
    QString probe;
    const int fd = CreateBeside(target, &probe);
    if (fd < 0)
        return SystemReason(errno);
    ::close(fd);
    ::unlink(Native(probe).constData());
    return {};
}

// The data of path on the disk before it takes the target's place.
bool SyncToDisk(const QString& path)
{
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}
} // namespace

QString OutputTarget(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int links = 0; links <= maxLinks; ++links) {
        struct stat status
        {
        };
        if (::lstat(Native(current).constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        QByteArray buffer(PATH_MAX, '\0');
        const ssize_t length =
            ::readlink(Native(current).constData(), buffer.data(), size_t(buffer.size()));
        if (length < 0 || length >= buffer.size())
            return {};
        buffer.truncate(int(length));
        // A relative link is read from the folder that holds it.
        current =
            QDir(QFileInfo(current).absolutePath()).absoluteFilePath(QFile::decodeName(buffer));
    }
    return {};
}

namespace {
// What keeps file from being a file of folder at all (shown as shownFolder).
QString PlaceProblem(const QFileInfo& file, const QFileInfo& folder, const QString& shownFolder)
{
    if (!folder.exists())
        return QString("the folder %1 does not exist").arg(shownFolder);
    if (!folder.isDir())
        return QString("%1 is not a folder").arg(shownFolder);
    if (file.isDir())
        return "it is a folder";
    return {};
}
} // namespace

QString OutputPathProblem(const QString& path)
{
    const QString target = OutputTarget(path);
    if (target.isEmpty())
        return "its symbolic links lead to no file (a loop?)";
    const QFileInfo file(target);
    const QFileInfo folder(file.absolutePath());
    // The folder as the path names it, or the folder of a link's file.
    const QString shownFolder = QDir::toNativeSeparators(
        target == QFileInfo(path).absoluteFilePath() ? QFileInfo(path).path() : file.path());
    if (const QString problem = PlaceProblem(file, folder, shownFolder); !problem.isEmpty())
        return problem;
    if (file.exists()) {
        if (!file.isFile())
            return "it is not a plain file";
        if (!file.isWritable())
            return "the file is not writable";
    }
    // The new contents go into a new file beside it, even over an existing one.
    const QString refused = FolderTakesNoFile(target);
    if (!refused.isEmpty())
        return QString("the folder %1 takes no new file (%2)").arg(shownFolder, refused);
    return {};
}

QString AppendPathProblem(const QString& path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const QString shownFolder = QDir::toNativeSeparators(file.path());
    if (const QString problem = PlaceProblem(file, folder, shownFolder); !problem.isEmpty())
        return problem;
    if (file.exists())
        return file.isWritable() ? QString() : QString("the file is not writable");
    if (!folder.isWritable())
        return QString("the folder %1 is not writable").arg(shownFolder);
    return {};
}

FreshFile::FreshFile(const QString& path) : path(path) {}

FreshFile::~FreshFile()
{
    Discard();
}

QString FreshFile::Create()
{
    Discard();
    target = OutputTarget(path);
    if (target.isEmpty())
        return "its symbolic links lead to no file (a loop?)";
    const int fd = CreateBeside(target, &temporary);
    if (fd < 0) {
        const int error = errno;
        temporary.clear();
        return SystemReason(error);
    }
    struct stat status
    {
    };
    newFileMode = ::fstat(fd, &status) == 0 ? (status.st_mode & permissionBits)
                                            : (plainNewFileMode & permissionBits);
    ::close(fd);
    return {};
}

QString FreshFile::Commit()
{
    if (temporary.isEmpty())
        return "no file was being written";
    // An existing file keeps its mode; a new one has the mode it was made with.
    // The writer may have put a file of its own under the temporary name, so
    // the mode is set now.
    mode_t mode = newFileMode;
    struct stat existing
    {
    };
    if (::stat(Native(target).constData(), &existing) == 0)
        mode = existing.st_mode & permissionBits;
    QString problem;
    if (::chmod(Native(temporary).constData(), mode) != 0)
        problem = "its permissions could not be set: " + SystemReason(errno);
    else if (!SyncToDisk(temporary))
        problem = "the file could not be written: " + SystemReason(errno);
    // rename() replaces an existing file in one step; QFile::rename would not.
    else if (::rename(Native(temporary).constData(), Native(target).constData()) != 0)
        problem = "the file could not take the place of the old one: " + SystemReason(errno);
    if (!problem.isEmpty()) {
        Discard();
        return problem;
    }
    temporary.clear();
    return {};
}

void FreshFile::Discard()
{
    if (temporary.isEmpty())
        return;
    ::unlink(Native(temporary).constData());
    temporary.clear();
}

QString WriteFreshFile(const QString& path, const std::function<bool(const QString&)>& write)
{
    FreshFile fresh(path);
    const QString problem = fresh.Create();
    if (!problem.isEmpty())
        return problem;
    if (!write(fresh.TemporaryPath()))
        return "the file could not be written";
    return fresh.Commit();
}
