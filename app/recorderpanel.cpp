// The "Record..." button of the "Log charts" page: every real-time report
// shown goes to a CSV file while it is checked (device/realtimerecorder.h).

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "chartclock.h"
#include "control/modulecontroller.h"
#include "device/zorvekdrv.h"
#include "exportfiledialog.h"

#include "device/logger.h"
#include "device/realtimerecorder.h"

#include <QElapsedTimer>

void MainWindow::on_btnRecord_toggled(bool checked)
{
    if (!checked) {
        // Also reached when a failed start or a write error unchecks the
        // button: by then nothing is recording.
        if (recorder && recorder->IsRecording()) {
            const qint64 rows = recorder->Stop();
            // A last flush that failed has been logged as a write error.
            if (recorder->ErrorString().isEmpty())
                logger->write(QString("Recording stopped: %1 reports written to %2")
                                  .arg(rows)
                                  .arg(recorder->FileName()));
        }
        return;
    }

    const QString fileName =
        ExportFileDialog::askSaveFileName(this, "Record real-time data", "", "CSV files (*.csv)");
    if (fileName.isEmpty()) {
        ui->btnRecord->setChecked(false);
        return;
    }
    if (!recorder) {
        if (!recordingClock.isValid())
            recordingClock.start();
        recorder = new RealTimeRecorder(this);
        recorder->SetClock([this] { return ChartClockElapsedMs(recordingClock); });
        connect(recorder, &RealTimeRecorder::writeFailed, this, &MainWindow::RecordingFailed);
    }
    if (!recorder->Start(fileName)) {
        logger->write("Recording not started: could not open " + fileName + ": " +
                      recorder->ErrorString());
        ui->btnRecord->setChecked(false);
        return;
    }
    logger->write("Recording started: " + fileName);
    if (!controller->Device().IsConnected())
        recorder->Pause();
}

void MainWindow::RecordRTData()
{
    if (!recorder || !recorder->IsRecording())
        return;
    // The report announced on a disconnection repeats the last one: it
    // pauses instead. Time keeps counting.
    if (!controller->Device().IsConnected()) {
        recorder->Pause();
        return;
    }
    recorder->Resume();
    recorder->Append(controller->Device().RTData());
}

void MainWindow::RecordingFailed(const QString& message)
{
    logger->write(QString("Recording stopped: write error on %1 (after %2 reports)")
                      .arg(message)
                      .arg(recorder->RowCount()));
    ui->btnRecord->setChecked(false);
}
