#pragma once

class QCPAxis;

// Draws axis's label ("Position / steps") from a picture taken once per
// text, font, colour and length of the axis, instead of laying the text out
// anew on every redraw: for a chart redrawn 16 times a second, the three
// axis labels cost as much as all its tick labels and lines together.
// The label's place, and the axis's size in the layout, are QCustomPlot's
// own; a picture for a file or a printer draws the text itself, as before.
void DrawAxisLabelFromPicture(QCPAxis* axis);
// Whether DrawAxisLabelFromPicture was applied to axis.
bool DrawsAxisLabelFromPicture(QCPAxis* axis);
