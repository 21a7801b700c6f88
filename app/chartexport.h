#pragma once

#include <QString>

#include <functional>

class Logger;
class QCPGraph;
class QCustomPlot;

// The right-click menu of a chart: "Save image..." writes the picture as
// PNG or PDF (by the chosen name's suffix) at the chart's size, through
// QCustomPlot's own export; "Export data..." writes every point the chart
// holds as CSV. File names come from ExportFileDialog; what happened goes
// to the log.
namespace ChartExport {

// The unit of a graph's values, for the data header ("Current / A").
using UnitOf = std::function<QString(const QCPGraph* graph)>;

void AddMenu(QCustomPlot* plot, Logger* logger, UnitOf unitOf);

// The picture as PNG (".png") or PDF (".pdf") at the chart's size. False
// with a reason for any other suffix or a file that cannot be written.
bool SaveImage(QCustomPlot* plot, const QString& fileName, QString* reason);

// CSV: a header ("time / s" and each graph's name and unit), then one row
// per time at which any graph has a point, in time order, with a column per
// graph (empty where that graph has no point at that time). A BoundedGraph
// whose points were of several kinds gets a column per kind it holds,
// titled by the kind. Returns the number of data rows, or -1 with a reason.
int ExportData(const QCustomPlot* plot, const QString& fileName, const UnitOf& unitOf,
               QString* reason);

} // namespace ChartExport
