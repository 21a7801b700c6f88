#pragma once

class QWidget;

// Puts widget on an opaque backing that shows what widget's parent paints
// there. A widget that is not opaque (a spin box, with the rounded corners
// of its frame) is repainted together with what lies under it: a live value
// inside a group box redraws the group's frame and title each time it
// changes. Over an opaque backing the repaint stops at the backing, which
// copies a picture of the parent taken once per size, palette or state.
// The widget keeps its place in the parent's layout. Does nothing when the
// widget is not in a layout of its parent.
void PutOnOpaqueBacking(QWidget* widget);
