#pragma once

#include <QPointF>
#include <QVector>

// Where a long run packs many points into one pixel column, the line's
// sampling keeps the column's lowest and highest value and gives the lowest
// first, whichever came first in the data. Drawn so, a falling line goes down and
// up again within every column: it looks twice as bold as a rising one, and
// a column the line crosses from top to bottom is stroked twice over.
//
// Puts each such pair (two points alone in their pixel column) in the order
// that goes on from the point before: the nearer one first. The column
// still spans the same height and the line the same points; only the
// stroke back is gone. Other points (NaN gaps included) stay as they are.
void ContinueThroughColumns(QVector<QPointF>& line);
