// The session's settings procedures: check, load, write and verify, save.

#include "modulesession.h"

#include "config/freshfile.h"
#include "control/writtenvalues.h"
#include "device/zorvekdrv.h"

#include <QSettings>

namespace {
bool HoldsTrajectoryKeys(const QString& path)
{
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup("TrajectorySettings");
    return !file.childKeys().isEmpty();
}
} // namespace

QString ModuleSession::ValuesNotWritten() const
{
    return SettingsCheck::ProblemsInOneLine(
        SettingsCheck::CheckDriverSettings(controller->Settings(), controller->Limits()));
}

Outcome ModuleSession::CheckSettingsFile(const QString& path)
{
    Outcome outcome;
    outcome.problems = SettingsCheck::CheckSettingsFileToApply(path, SettingsLimits());
    if (!outcome.problems.isEmpty()) {
        outcome.kind = Outcome::Kind::badSettings;
        outcome.message = path + " does not pass the check";
    }
    return outcome;
}

// As the window's "Load settings from file": the file goes onto the module's
// own values (a key it lacks keeps the module's value), and a change of mode
// sends what the window sends for it.
Outcome ModuleSession::LoadSettingsFile(const QString& path)
{
    if (Outcome bad = CheckSettingsFile(path))
        return bad;
    if (Outcome failed = ReadValues())
        return failed;
    if (!controller->LoadSettingsFile(path))
        return Outcome::Of(Outcome::Kind::failed, "cannot load " + path);
    loadedTrajectory = HoldsTrajectoryKeys(path);
    return Checked(Outcome::Success());
}

Outcome ModuleSession::HeldTarget(qint32& target)
{
    if (targetSent) {
        target = *targetSent;
        return Outcome::Success();
    }
    if (Outcome failed = WaitForRealTime(1))
        return failed;
    const RTDataRecord& rt = Device().RTData();
    if (rt.CurrentSpeed != 0 && !controller->Settings().AutoRunMode)
        return Outcome::Of(Outcome::Kind::refused,
                           "the motor is moving to a target set elsewhere (write again once it "
                           "stands)");
    target = rt.CurrentPosition;
    return Outcome::Success();
}

// As the window's operator writes a whole file: "Write trajectory" (177,
// where the position panel is usable), then "Write values to driver" (128,
// 192, 130), whose save keeps both. The driver values are checked before
// anything goes out, so a refused write sends nothing.
Outcome ModuleSession::WriteSettings(const QString& shownAs, bool trajectory)
{
    if (Outcome failed = ReadValues())
        return failed;
    // The file passed its check, so the last check before sending refuses
    // nothing the file gave; a value the module held outside its set and
    // the file left alone is refused here, and nothing goes out.
    const QVector<SettingsProblem> problems =
        SettingsCheck::CheckDriverSettings(controller->Settings(), controller->Limits());
    if (!problems.isEmpty()) {
        Device().Log(ZorvekDRV::RefusedValuesLine(problems));
        Outcome refused = Outcome::Of(Outcome::Kind::refused,
                                      "the settings of " + shownAs + " were not written: " +
                                          SettingsCheck::ProblemsInOneLine(problems));
        refused.problems = problems;
        return refused;
    }
    QStringList notes;
    // The window's "Write trajectory" stands disabled in DC-motor mode.
    if (trajectory && !controller->Interlock().positionPage) {
        notes.append("the trajectory settings of " + shownAs +
                     " were not sent: the \"Position control\" tab is disabled in DC-motor mode");
        trajectory = false;
    }
    TrajectoryData sentTrajectory = controller->Trajectory();
    if (trajectory) {
        qint32 target = 0;
        if (Outcome unknown = HeldTarget(target)) {
            if (unknown.kind == Outcome::Kind::refused)
                unknown.message =
                    "the settings of " + shownAs + " were not written: " + unknown.message;
            return unknown;
        }
        if (!controller->WriteTrajectoryHolding(target))
            return Outcome::Of(Outcome::Kind::refused,
                               "the settings of " + shownAs + " were not written: " +
                                   SettingsCheck::ProblemsInOneLine(
                                       SettingsCheck::CheckTrajectory(controller->Trajectory())));
        sentTrajectory = controller->Trajectory();
        targetSent = target;
    }
    const DriverSettingsRecord sentSettings = controller->Settings();
    switch (controller->WriteDriverValues()) { // 128, then 192 and 130
    case ZorvekDRV::ValuesWrite::Written:
        break;
    case ZorvekDRV::ValuesWrite::Refused:
        return Outcome::Of(Outcome::Kind::refused, "the settings of " + shownAs +
                                                       " were not written: " + ValuesNotWritten());
    case ZorvekDRV::ValuesWrite::Busy:
        return Outcome::Of(Outcome::Kind::failed,
                           "the settings of " + shownAs + " were not written: the link is busy");
    case ZorvekDRV::ValuesWrite::NoModule:
        return LostDuring();
    }
    if (Lost())
        return LostDuring();
    const RegisterImage sentImage = Device().Registers();
    const QByteArray sentNameBytes = Device().SentNameBytes();

    // Read back what the module now holds: a write it did not take is not done.
    if (Outcome failed = ReadValuesNow())
        return failed.kind == Outcome::Kind::timedOut
                   ? Outcome::Of(Outcome::Kind::timedOut,
                                 "module " + serial + " did not answer the read-back")
                   : failed;
    QStringList notTaken = ValuesNotTaken(
        sentImage, sentSettings, sentSettings.DriverName, sentNameBytes, Device().Registers(),
        controller->Reported(), controller->Settings().DriverName);
    if (trajectory)
        notTaken += TrajectoryNotTaken(sentTrajectory, controller->ReportedTrajectory());
    // The working records stay as written (the times, the trajectory block
    // as given), for what a caller does next with them.
    controller->KeepDriverSettings(sentSettings);
    controller->KeepTrajectory(sentTrajectory);
    Outcome outcome =
        notTaken.isEmpty()
            ? Outcome::Success("Settings " + shownAs + " written to module " + serial +
                               " and stored.")
            : Outcome::Of(Outcome::Kind::failed, QString("module %1 did not take the settings (%2)")
                                                     .arg(serial, notTaken.join("; ")));
    outcome.notes = notes;
    return outcome;
}

Outcome ModuleSession::WriteSettingsFile(const QString& path)
{
    if (Outcome failed = LoadSettingsFile(path))
        return failed;
    return WriteSettings(path, loadedTrajectory);
}

// As the window writes a name: the whole record with it (128), the name
// (192) and the save (130), so the record must be the module's own first.
Outcome ModuleSession::WriteName(const QString& name)
{
    if (Outcome failed = ReadValues())
        return failed;
    switch (controller->WriteDriverName(name)) {
    case ZorvekDRV::ValuesWrite::Written:
        return Checked(Outcome::Success());
    case ZorvekDRV::ValuesWrite::NoModule:
        return LostDuring();
    case ZorvekDRV::ValuesWrite::Refused:
        return Outcome::Of(Outcome::Kind::refused,
                           QString("module %1 holds driver values that are not written back "
                                   "(%2)")
                               .arg(serial, ValuesNotWritten()));
    case ZorvekDRV::ValuesWrite::Busy:
        break;
    }
    return Outcome::Of(Outcome::Kind::failed, "the name was not written: the link is busy");
}

// Saved as the window saves what it read: the values as its boxes show
// them, a reserved code as "not set". A fresh file: keys of an older file
// there must not survive beside ours.
Outcome ModuleSession::SaveSettingsFile(const QString& path)
{
    // A path that cannot be written is refused before the module is read.
    const QString pathProblem = OutputPathProblem(path);
    if (!pathProblem.isEmpty())
        return Outcome::Of(Outcome::Kind::badPath, "cannot write " + path + ": " + pathProblem);
    if (Outcome failed = ReadValuesNow())
        return failed;
    const QString problem = WriteFreshFile(
        path, [this](const QString& file) { return controller->SaveSettingsFile(file); });
    if (!problem.isEmpty())
        return Outcome::Of(Outcome::Kind::failed, "cannot write " + path + ": " + problem);
    return Outcome::Success("Settings of module " + serial + " written to " + path + ".");
}
