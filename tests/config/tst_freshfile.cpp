/*
 * These tests cover writing a file fresh: WriteFreshFile passes a writer callback a name to write
 * to and returns an empty string on success or a problem text on failure. OutputTarget resolves a
 * path through its symbolic links, and OutputPathProblem reports why a path could not be written
 * without creating anything there. RealTimeRecorder's Fresh mode is tested to keep the old file
 * until Stop, while its default mode writes into the file itself. Each test gets a new temporary
 * folder, and Entries() confirms that nothing beside the expected files is left in it.
 * FileSizeLimit and Umask change process-wide settings only for the length of their scope.
 */
#include "config/freshfile.h"
#include "config/settingsfile.h"
#include "device/realtimerecorder.h"
#include "device/zorvekdrv.h"
#include "testregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The two texts differ, so reading a file tells which version it holds.
const QByteArray oldText = "old contents\n";
const QByteArray newText = "new contents\n";

void WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), qint64(text.size()));
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // The marker equals neither text, so a file that cannot be read fails the compare instead of
    // matching.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The permission bits as the system has them, or -1.
int ModeOf(const QString& path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // The 07777 mask keeps the permission bits plus setuid, setgid and sticky, and drops the file
    // type bits.
    return int(status.st_mode & 07777);
}

bool IsLink(const QString& path)
{
    struct stat status
    {
    };
    // lstat looks at the link itself instead of following it.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool Link(const QString& target, const QString& link)
{
    // The target is stored as given. A relative target resolves from the link's own folder, not
    // from the working directory.
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) ==
           0;
}

QStringList Entries(const QString& folder)
{
    // Hidden and System also list dot files and, on Unix, dangling links, so a leftover temporary
    // file or link is not missed. Sorting by name makes the lists compare in a fixed order.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// This has the writer signature WriteFreshFile expects. It reports success only when the whole
// text was written.
bool WriteNew(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(newText) == newText.size();
}

// While it lives, files of this process cannot grow past bytes: a write
// beyond fails (EFBIG) as on a full disk, instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old handler is kept for the destructor.
        before = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        // Only the soft limit is lowered. The hard limit is kept, so an unprivileged process can
        // raise the soft limit back in the destructor.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, before);
    }

private:
    rlimit saved{};
    void (*before)(int) = nullptr;
};

class Umask
{
public:
    // umask returns the previous mask, which the destructor puts back.
    explicit Umask(mode_t mask) : saved(::umask(mask)) {}
    ~Umask() { ::umask(saved); }

private:
    mode_t saved;
};

RTDataRecord SomeReport()
{
    RTDataRecord rt;
    rt.FilteredVoltage = 24.0;
    rt.CurrentPosition = 1234;
    return rt;
}
} // namespace

// Output files written anew: a temporary file beside the target that takes
// its place in one step.
class FreshFileTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    // The folder is new for each test, so the same names can be reused in every test.
    QString Path(const QString& name) const { return dir->filePath(name); }
    // text with "%1" standing for the folder.
    QString InFolder(QString text) const { return text.replace("%1", dir->path()); }

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    // The folder is made writable again so it can be removed.
    void cleanup()
    {
        // A test may have taken the folder's write permission away.
        QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dir.reset();
    }

    void newFileGetsThePlainNewFileMode_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        // A new file gets 0666 with the umask bits cleared. For example 0666 & ~022 = 0644, and
        // 0666 & ~077 = 0600.
        QTest::newRow("umask 022") << 022 << 0644;
        QTest::newRow("umask 077") << 077 << 0600;
        QTest::newRow("umask 027") << 027 << 0640;
        QTest::newRow("umask 002") << 002 << 0664;
    }

    void newFileGetsThePlainNewFileMode()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        const QString file = Path("new.zvs");
        {
            // The inner scope restores the umask before anything else is checked.
            Umask umask{mode_t(mask)};
            QCOMPARE(WriteFreshFile(file, WriteNew), QString());
        }
        QCOMPARE(ReadFile(file), newText);
        // The modes are compared as octal text so a failure shows readable modes.
        QCOMPARE(QString::number(ModeOf(file), 8), QString::number(mode, 8));
        // Only the target is left: the temporary file took its place.
        QCOMPARE(Entries(dir->path()), QStringList{"new.zvs"});
    }

    void existingFileKeepsItsMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0600") << 0600;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0604") << 0604;
        // 0755 keeps execute bits that no umask applied to 0666 would give, so the mode must come
        // from the old file.
        QTest::newRow("0755") << 0755;
    }

    void existingFileKeepsItsMode()
    {
        QFETCH(int, mode);
        const QString file = Path("kept.zvs");
        WriteFile(file, oldText);
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
        {
            Umask umask{022};
            QCOMPARE(WriteFreshFile(file, WriteNew), QString());
        }
        QCOMPARE(ReadFile(file), newText);
        QCOMPARE(QString::number(ModeOf(file), 8), QString::number(mode, 8));
    }

    // Settings files are written through QSettings, which replaces the file
    // it is given by a rename of its own: the mode is still the one kept.
    void settingsWriterKeepsTheMode()
    {
        const QString file = Path("module.zvs");
        WriteFile(file, "[Foreign]\nKey=1\n");
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0600), 0);
        QCOMPARE(WriteFreshFile(file,
                                [](const QString& name) {
                                    QSettings settings(name, QSettings::IniFormat);
                                    settings.setValue("DriverSettings/StepMode", 3);
                                    settings.sync();
                                    return settings.status() == QSettings::NoError;
                                }),
                 QString());
        // The old group is gone, so QSettings was given a new file to write, not a copy of the old
        // one.
        QVERIFY(!ReadFile(file).contains("Foreign"));
        QVERIFY(ReadFile(file).contains("StepMode=3"));
        QCOMPARE(QString::number(ModeOf(file), 8), QString("600"));
        QCOMPARE(Entries(dir->path()), QStringList{"module.zvs"});
    }

    // A link stays a link: the file it leads to gets the new contents.
    void linkStaysAndItsFileIsReplaced_data()
    {
        QTest::addColumn<QString>("linkText"); // what the link holds; %1 the folder
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("absolute link") << "%1/data/target.zvs" << true;
        QTest::newRow("relative link") << "data/target.zvs" << true;
        QTest::newRow("link to a link") << "second" << true;
        QTest::newRow("link to a missing file") << "data/target.zvs" << false;
    }

    void linkStaysAndItsFileIsReplaced()
    {
        QFETCH(QString, linkText);
        QFETCH(bool, targetExists);
        QVERIFY(QDir(dir->path()).mkdir("data"));
        const QString target = Path("data/target.zvs");
        if (targetExists) {
            WriteFile(target, oldText);
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0600), 0);
        }
        // "second" is itself a link to the target, which the "link to a link" row uses as its
        // first hop.
        QVERIFY(Link("data/target.zvs", Path("second")));
        const QString link = Path("link.zvs");
        QVERIFY(Link(InFolder(linkText), link));

        // The resolved target is the same path even when the file does not exist yet.
        QCOMPARE(OutputTarget(link), target);
        QCOMPARE(OutputPathProblem(link), QString());
        QCOMPARE(WriteFreshFile(link, WriteNew), QString());
        QVERIFY(IsLink(link));
        QVERIFY(IsLink(Path("second")));
        QCOMPARE(ReadFile(target), newText);
        if (targetExists)
            QCOMPARE(ModeOf(target), 0600);
        // Nothing but the target is left in its folder, though the link lives one folder up.
        QCOMPARE(Entries(Path("data")), QStringList{"target.zvs"});
    }

    void linkLoopIsRefused()
    {
        QVERIFY(Link("b", Path("a")));
        QVERIFY(Link("a", Path("b")));
        // The two links lead to each other, so no target can be resolved and nothing is written.
        QVERIFY(OutputTarget(Path("a")).isEmpty());
        QVERIFY(OutputPathProblem(Path("a")).contains("symbolic links"));
        QVERIFY(WriteFreshFile(Path("a"), WriteNew).contains("symbolic links"));
        QCOMPARE(Entries(dir->path()), (QStringList{"a", "b"}));
    }

    // Whatever fails, the older file stays as it was and nothing is left beside it.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("writer fails at once") << "at once";
        QTest::newRow("writer fails after writing") << "after writing";
        QTest::newRow("settings writer on a full disk") << "full disk";
    }

    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, failure);
        const QString file = Path("kept.zvs");
        WriteFile(file, oldText);
        QString problem;
        if (failure == "full disk") {
            // The settings library writes a part and takes it for the whole.
            FileSizeLimit limit(256);
            problem = WriteFreshFile(file, [](const QString& name) {
                return SaveSettings(name, DriverSettingsRecord(), TrajectoryData());
            });
        } else {
            problem = WriteFreshFile(file, [&failure](const QString& name) {
                // In the "after writing" case the writer writes the whole new text and still
                // reports failure.
                return failure == "after writing" ? !WriteNew(name) : false;
            });
        }
        // All three failures give the same problem text.
        QCOMPARE(problem, QString("the file could not be written"));
        QCOMPARE(ReadFile(file), oldText);
        QCOMPARE(Entries(dir->path()), QStringList{"kept.zvs"});
    }

    // The check asks what the writer needs, before any module is touched.
    void pathProblems_data()
    {
        QTest::addColumn<QString>("path"); // %1 the folder
        QTest::addColumn<QString>("problem");
        QTest::newRow("new file") << "%1/new.zvs"
                                  << "";
        QTest::newRow("existing file") << "%1/plain.txt"
                                       << "";
        QTest::newRow("missing folder") << "%1/missing/x.zvs"
                                        << "the folder %1/missing does not exist";
        QTest::newRow("file as folder") << "%1/plain.txt/x.zvs"
                                        << "%1/plain.txt is not a folder";
        QTest::newRow("a folder") << "%1"
                                  << "it is a folder";
        QTest::newRow("a device") << "/dev/null"
                                  << "it is not a plain file";
        // A writable file in a folder that takes no new file, for any
        // user: the fresh file could not be made beside it.
        QTest::newRow("existing file, folder taking no file")
            << "/proc/self/comm"
            << "the folder /proc/self takes no new file";
        // Root is not held back by permission bits, so the read-only rows are added only for other
        // users.
        if (::geteuid() != 0) {
            QTest::newRow("existing file, read-only folder")
                << "%1/ro/plain.txt"
                << "the folder %1/ro takes no new file";
            QTest::newRow("read-only file") << "%1/readonly.txt"
                                            << "the file is not writable";
        }
    }

    void pathProblems()
    {
        QFETCH(QString, path);
        QFETCH(QString, problem);
        WriteFile(Path("plain.txt"), oldText);
        WriteFile(Path("readonly.txt"), oldText);
        // Only the owner read bit is left on the file, and the "ro" folder keeps read and search
        // but not write.
        QFile::setPermissions(Path("readonly.txt"), QFile::ReadOwner);
        QVERIFY(QDir(dir->path()).mkdir("ro"));
        WriteFile(Path("ro/plain.txt"), oldText);
        QFile::setPermissions(Path("ro"), QFile::ReadOwner | QFile::ExeOwner);
        const QStringList before = Entries(dir->path());

        const QString found = OutputPathProblem(InFolder(path));
        if (problem.isEmpty())
            QCOMPARE(found, QString());
        else
            QVERIFY2(found.startsWith(InFolder(problem)), qPrintable(found));
        // Trying the folder leaves nothing in it.
        QCOMPARE(Entries(dir->path()), before);
        // cleanup() restores only the top folder, so "ro" gets its write permission back here,
        // which lets its file be removed.
        QFile::setPermissions(Path("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // --- A recording written fresh ------------------------------------------

    void freshRecordingTakesThePlaceAtStop()
    {
        const QString file = Path("record.csv");
        WriteFile(file, oldText);
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        QVERIFY(Link("record.csv", Path("latest.csv")));
        RealTimeRecorder recorder;
        qint64 nowMs = 0;
        // The injected clock lets the test step time without waiting.
        recorder.SetClock([&nowMs] { return nowMs; });
        QVERIFY(recorder.Start(Path("latest.csv"), RealTimeRecorder::Writing::Fresh));
        QCOMPARE(recorder.FileName(), Path("latest.csv"));
        for (int i = 0; i < 3; ++i) {
            nowMs += 600; // past a second: a flush, into the temporary file
            QVERIFY(recorder.Append(SomeReport()));
        }
        QCOMPARE(ReadFile(file), oldText);
        // While recording, the old file, the link and the temporary file are present.
        QCOMPARE(Entries(dir->path()).size(), 3); // the old file, the link, the recording
        // Stop returns the row count: 3 rows plus the header line make the 4 lines read back.
        QCOMPARE(recorder.Stop(), qint64(3));
        QVERIFY(IsLink(Path("latest.csv")));
        const QList<QByteArray> lines = ReadFile(file).trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith("time_s,"));
        // The link, the old file's 0640 mode and the folder contents are all as before, with the
        // temporary file gone.
        QCOMPARE(ModeOf(file), 0640);
        QCOMPARE(Entries(dir->path()), (QStringList{"latest.csv", "record.csv"}));
    }

    void unfinishedRecordingLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("write error") << "write error";
        QTest::newRow("discarded") << "discarded";
        QTest::newRow("destroyed without Stop") << "destroyed";
    }

    void unfinishedRecordingLeavesTheOldFile()
    {
        QFETCH(QString, ending);
        const QString file = Path("record.csv");
        WriteFile(file, oldText);
        qint64 failures = 0;
        {
            RealTimeRecorder recorder;
            QSignalSpy failed(&recorder, &RealTimeRecorder::writeFailed);
            QVERIFY(recorder.Start(file, RealTimeRecorder::Writing::Fresh));
            if (ending == "write error") {
                // With a 64-byte limit, some of the 100 appends fail. writeFailed is emitted once,
                // and Stop still runs inside the limit.
                FileSizeLimit limit(64);
                for (int i = 0; i < 100; ++i)
                    recorder.Append(SomeReport());
                recorder.Stop();
            } else {
                for (int i = 0; i < 10; ++i)
                    QVERIFY(recorder.Append(SomeReport()));
                if (ending == "discarded")
                    recorder.Discard();
            }
            // The count is read inside the block because the spy ends with the recorder's scope.
            failures = failed.count();
            // Only the recorder left without Stop or Discard is still recording when it is
            // destroyed.
            QCOMPARE(recorder.IsRecording(), ending == "destroyed");
        }
        QCOMPARE(failures, qint64(ending == "write error" ? 1 : 0));
        QCOMPARE(ReadFile(file), oldText);
        QCOMPARE(Entries(dir->path()), QStringList{"record.csv"});
    }

    // The window's recording is the file itself from its first row on.
    void inPlaceRecordingIsTheFile()
    {
        const QString file = Path("record.csv");
        WriteFile(file, oldText);
        RealTimeRecorder recorder;
        // Without a mode argument, the recorder writes into the file itself. After Discard the
        // file starts with the new header, and no other file is left.
        QVERIFY(recorder.Start(file));
        QVERIFY(recorder.Append(SomeReport()));
        recorder.Discard();
        QVERIFY(ReadFile(file).startsWith("time_s,"));
        QCOMPARE(Entries(dir->path()), QStringList{"record.csv"});
    }
};

ZORVEK_REGISTER_TEST(FreshFileTest)
#include "tst_freshfile.moc"
