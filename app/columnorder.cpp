#include "columnorder.h"

#include <QtMath>

#include <cmath>

void ContinueThroughColumns(QVector<QPointF>& line)
{
    const int count = int(line.size());
    for (int i = 1; i + 1 < count; ++i) {
        const double column = std::floor(line[i].x());
        const bool pair = std::floor(line[i + 1].x()) == column &&
                          std::floor(line[i - 1].x()) != column &&
                          (i + 2 == count || std::floor(line[i + 2].x()) != column);
        if (!pair)
            continue;
        const double from = line[i - 1].y();
        // With a NaN anywhere, neither comparison holds: nothing moves.
        if (qAbs(line[i + 1].y() - from) < qAbs(line[i].y() - from))
            std::swap(line[i].ry(), line[i + 1].ry());
        ++i;
    }
}
