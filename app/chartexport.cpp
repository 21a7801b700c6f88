/*
 * Adds a chart context menu that saves the plot as PNG or PDF or writes every graph's points as
 * CSV. ExportData builds one GraphColumns per graph, each starting at the next free column in
 * graph order, and writes a header from their titles. It then merges the graphs' key-sorted
 * points: each row takes the smallest pending key and at most one point from each graph at that
 * key. Failures are reported through reason and, from the menu, through the optional logger.
 */
#include "chartexport.h"

#include "boundedgraph.h"
#include "exportfiledialog.h"

#include "device/logger.h"

#include <qcustomplot.h>

#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <vector>

namespace ChartExport {

namespace {
const char* const imageFilter = "PNG image (*.png);;PDF document (*.pdf)";
const char* const dataFilter = "CSV files (*.csv)";
constexpr int valueDigits = 10; // more than any module value carries

// Quotes only a field that holds a comma or a quote, doubling the quotes inside: a"b becomes
// "a""b".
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

// The columns of one graph in the data: one, or one per kind of point for
// a graph whose points changed meaning during the run (a kind whose points
// are all gone has none). Walks the graph's points with the column of each.
class GraphColumns
{
public:
    // A plain graph, or a BoundedGraph with no kind runs, gets a single column. Otherwise each
    // kind that still has points gets the next column and the others get -1. For example, kinds A,
    // B and C with no B points left give A column n, B -1 and C n+1.
    GraphColumns(const QCPGraph* graph, int firstColumn)
        : graph(graph), bounded(dynamic_cast<const BoundedGraph*>(graph)),
          at(graph->data()->constBegin()), end(graph->data()->constEnd())
    {
        if (!bounded || bounded->KindRuns().isEmpty()) {
            bounded = nullptr;
            columnOfKind.push_back(firstColumn);
            return;
        }
        // Which kinds still have points.
        std::vector<bool> held(size_t(bounded->Kinds().size()), false);
        // A local run index, so this scan leaves the member that Column later advances untouched.
        int run = 0;
        for (auto it = at; it != end; ++it)
            held[size_t(KindAt(it->key, run))] = true;
        int column = firstColumn;
        for (bool kindHeld : held)
            columnOfKind.push_back(kindHeld ? column++ : -1);
    }

    // Titles come in column order and match ColumnCount, so the header lines up with the cells. A
    // kind's title is used as it stands, without a unit.
    QStringList Titles(const UnitOf& unitOf) const
    {
        if (!bounded)
            return {graph->name() + " / " + unitOf(graph)};
        QStringList titles;
        for (size_t kind = 0; kind < columnOfKind.size(); ++kind) {
            if (columnOfKind[kind] >= 0)
                titles << bounded->Kinds().at(int(kind));
        }
        return titles;
    }
    int ColumnCount() const
    {
        return int(std::count_if(columnOfKind.begin(), columnOfKind.end(),
                                 [](int column) { return column >= 0; }));
    }

    bool AtEnd() const { return at == end; }
    double Key() const { return at->key; }
    double Value() const { return at->value; }
    // run only moves forward, so Column must be asked in ascending key order, as the merge in
    // ExportData asks it.
    int Column() const
    {
        return bounded ? columnOfKind[size_t(KindAt(at->key, run))] : columnOfKind[0];
    }
    void Next() { ++at; }

private:
    // The kind of the point at key; run follows the keys as they ascend.
    int KindAt(double key, int& runIndex) const
    {
        const QVector<BoundedGraph::KindRun>& runs = bounded->KindRuns();
        // Passes every run that starts at or before key; a key before the first run's start still
        // gets the first run's kind.
        while (runIndex + 1 < runs.size() && runs.at(runIndex + 1).fromKey <= key)
            ++runIndex;
        return runs.at(runIndex).kind;
    }

    const QCPGraph* graph;
    const BoundedGraph* bounded;
    QCPGraphDataContainer::const_iterator at;
    QCPGraphDataContainer::const_iterator end;
    std::vector<int> columnOfKind;
    mutable int run = 0;
};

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
            // A menu is made per request and deleted when it closes. The plot and logger pointers
            // are captured and used only when an action is chosen.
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
    // The suffix alone picks the format, in any letter case. reason is written on failure, so it
    // must not be null.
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
    // Returns the number of data rows, or -1 with reason set. The whole text is built in memory
    // and written in one call.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *reason = file.errorString();
        return -1;
    }
    std::vector<GraphColumns> graphs;
    QStringList header{"time / s"};
    int columnCount = 0;
    for (int i = 0; i < plot->graphCount(); ++i) {
        graphs.emplace_back(plot->graph(i), columnCount);
        for (const QString& title : graphs.back().Titles(unitOf))
            header << CsvField(title);
        columnCount += graphs.back().ColumnCount();
    }
    QByteArray text = header.join(',').toUtf8() + '\n';

    // The graphs' keys are each in order: merge them, one row per key. The
    // points of one report share their key, so they share a row.
    int rows = 0;
    // One cell per column, cleared for each row, so a column without a point at this key stays
    // empty. For example, graph 1 at keys 0.1 and 0.2 and graph 2 at 0.2 give a row for 0.1 with
    // graph 2's cell empty and a row for 0.2 with both.
    std::vector<QByteArray> cells(static_cast<size_t>(columnCount));
    for (;;) {
        bool any = false;
        double key = 0.0;
        for (const GraphColumns& graph : graphs) {
            // The smallest key among the graphs that still have points.
            if (!graph.AtEnd() && (!any || graph.Key() < key)) {
                key = graph.Key();
                any = true;
            }
        }
        if (!any)
            break;
        for (QByteArray& cell : cells)
            cell.clear();
        for (GraphColumns& graph : graphs) {
            // Two points of one graph at one key (a thinned pair, or reports
            // in the same millisecond) take a row each.
            if (!graph.AtEnd() && graph.Key() == key) {
                // Values keep up to ten significant digits; the key goes out with three decimals,
                // that is milliseconds.
                cells[size_t(graph.Column())] = QByteArray::number(graph.Value(), 'g', valueDigits);
                graph.Next();
            }
        }
        text += QByteArray::number(key, 'f', 3);
        for (const QByteArray& cell : cells)
            text += ',' + cell;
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
