// Settings files as "Load settings from file" reads them, then what the
// window makes of the record: the configuration entry named after the file,
// and command 128.

#include "fuzztarget.h"
#include "recordchecks.h"

#include "config/settingsfile.h"
#include "device/zorvekdrv.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace {
// QSettings keeps files it has read cached by name and may take a rewritten
// file of the same size and time for the cached one: each input gets a name
// of its own.
QString ScratchFileName()
{
    static QTemporaryDir folder;
    static quint64 count = 0;
    Fuzz::Require(folder.isValid(), "a scratch folder can be made");
    return folder.filePath(QString("input-%1.zvs").arg(++count));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString fileName = ScratchFileName();
    {
        QFile file(fileName);
        Fuzz::Require(file.open(QIODevice::WriteOnly) &&
                          file.write(reinterpret_cast<const char*>(data), qint64(size)) ==
                              qint64(size),
                      "the input can be written to a file");
    }
    ZorvekDRV drv;
    DriverSettingsRecord settings = drv.DriverSettings();
    TrajectoryData trajectory = drv.Trajectory();
    LoadSettings(fileName, settings, trajectory, SettingsLimits(),
                 [&drv](const QString& line) { drv.Log(line); });
    drv.SetDriverSettings(settings);
    drv.SetTrajectory(trajectory);
    QFile::remove(fileName);

    RecordChecks::AsEntryAndCommand(drv);
    return 0;
}
