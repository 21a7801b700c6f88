#pragma once

#include "exportfiledialog.h"

#include <QString>

// Answers the chart export and recorder file dialogs with a set name (empty:
// the operator cancelled) and keeps the filter each was opened with. The
// toolkit dialog is put back when the answer goes.
class ExportAnswer
{
public:
    ExportAnswer()
    {
        ExportFileDialog::askSaveFileName = [this](QWidget*, const QString&, const QString&,
                                                   const QString& filter) {
            ++asked;
            askedFilter = filter;
            return fileName;
        };
    }

    ~ExportAnswer() { ExportFileDialog::askSaveFileName = saved; }

    QString fileName;
    QString askedFilter;
    int asked = 0;

private:
    SettingsFileDialogs::AskFileName saved = ExportFileDialog::askSaveFileName;
};
