#include "chartexport.h"

#include "exportfiledialog.h"

#include "device/logger.h"

#include <qcustomplot.h>

#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <vector>

namespace ChartExport {

namespace {
const char* const imageFilter = "PNG image (*.png);;PDF document (*.pdf)";
const char* const dataFilter = "CSV files (*.csv)";
constexpr int valueDigits = 10; // more than any module value carries

QString CsvField(const QString& text)
{
    if (!text.contains(',') && !text.contains('"'))
        return text;
    QString quoted = text;
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

void Log(Logger* logger, const QString& line)
{
    if (logger)
        logger->write(line);
}

void AskAndSaveImage(QCustomPlot* plot, Logger* logger)
{
    const QString fileName =
        ExportFileDialog::askSaveFileName(plot->window(), "Save chart image", "", imageFilter);
    if (fileName.isEmpty())
        return;
    QString reason;
    if (SaveImage(plot, fileName, &reason))
        Log(logger, "Chart image saved to " + fileName);
    else
        Log(logger, "Chart image not saved to " + fileName + ": " + reason);
}

void AskAndExportData(QCustomPlot* plot, Logger* logger, const UnitOf& unitOf)
{
    const QString fileName =
        ExportFileDialog::askSaveFileName(plot->window(), "Export chart data", "", dataFilter);
    if (fileName.isEmpty())
        return;
    QString reason;
    const int rows = ExportData(plot, fileName, unitOf, &reason);
    if (rows >= 0)
        Log(logger, QString("Chart data exported to %1: %2 rows").arg(fileName).arg(rows));
    else
        Log(logger, "Chart data not exported to " + fileName + ": " + reason);
}
} // namespace

void AddMenu(QCustomPlot* plot, Logger* logger, UnitOf unitOf)
{
    plot->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        plot, &QWidget::customContextMenuRequested, plot, [plot, logger, unitOf](const QPoint& at) {
            auto* menu = new QMenu(plot);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addAction("Save image...", [plot, logger] { AskAndSaveImage(plot, logger); });
            menu->addAction("Export data...",
                            [plot, logger, unitOf] { AskAndExportData(plot, logger, unitOf); });
            menu->popup(plot->mapToGlobal(at));
        });
}

bool SaveImage(QCustomPlot* plot, const QString& fileName, QString* reason)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    bool saved = false;
    if (suffix == "png") {
        saved = plot->savePng(fileName); // width and height 0: the chart's own size
    } else if (suffix == "pdf") {
        saved = plot->savePdf(fileName);
    } else {
        *reason = "the name must end in .png or .pdf";
        return false;
    }
    if (!saved)
        *reason = "the file could not be written";
    return saved;
}

int ExportData(const QCustomPlot* plot, const QString& fileName, const UnitOf& unitOf,
               QString* reason)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *reason = file.errorString();
        return -1;
    }
    using Iterator = QCPGraphDataContainer::const_iterator;
    std::vector<Iterator> at;
    std::vector<Iterator> end;
    QStringList header{"time / s"};
    for (int i = 0; i < plot->graphCount(); ++i) {
        const QCPGraph* graph = plot->graph(i);
        at.push_back(graph->data()->constBegin());
        end.push_back(graph->data()->constEnd());
        header << CsvField(graph->name() + " / " + unitOf(graph));
    }
    QByteArray text = header.join(',').toUtf8() + '\n';

    // The graphs' keys are each in order: merge them, one row per key.
    int rows = 0;
    for (;;) {
        bool any = false;
        double key = 0.0;
        for (size_t g = 0; g < at.size(); ++g) {
            if (at[g] != end[g] && (!any || at[g]->key < key)) {
                key = at[g]->key;
                any = true;
            }
        }
        if (!any)
            break;
        text += QByteArray::number(key, 'f', 3);
        for (size_t g = 0; g < at.size(); ++g) {
            text += ',';
            if (at[g] != end[g] && at[g]->key == key) {
                text += QByteArray::number(at[g]->value, 'g', valueDigits);
                ++at[g];
            }
        }
        text += '\n';
        ++rows;
    }
    if (file.write(text) != text.size() || !file.flush()) {
        *reason = file.errorString();
        return -1;
    }
    file.close();
    return rows;
}

} // namespace ChartExport
