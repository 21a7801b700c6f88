#include "columnorder.h"

#include <QtMath>

#include <cmath>

void ContinueThroughColumns(QVector<QPointF>& line)
{
    const int count = int(line.size());
    if (count < 3)
        return;
    QPointF* point = line.data();
    // The pixel columns of points i - 1 .. i + 2, each floored once.
    double before = std::floor(point[0].x());
    double column = std::floor(point[1].x());
    double next = std::floor(point[2].x());
    for (int i = 1; i + 1 < count;) {
        const double after = i + 2 < count ? std::floor(point[i + 2].x()) : std::nan("");
        const bool pair = next == column && before != column && after != column;
        if (pair) {
            const double from = point[i - 1].y();
            // With a NaN anywhere, neither comparison holds: nothing moves.
            if (qAbs(point[i + 1].y() - from) < qAbs(point[i].y() - from))
                std::swap(point[i].ry(), point[i + 1].ry());
            // Past the pair: its second point is the one before.
            before = next;
            column = after;
            next = i + 3 < count ? std::floor(point[i + 3].x()) : std::nan("");
            i += 2;
        } else {
            before = column;
            column = next;
            next = after;
            ++i;
        }
    }
}
