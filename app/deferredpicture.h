#pragma once

#include <QString>

class QLabel;

// Shows fileName in label from the first time the label is shown, so that
// pictures of pages not on screen at start-up are not decoded before the
// first frame. A label that has a picture by then (one set at start-up)
// keeps it; a missing or unreadable file leaves the label blank, as a
// missing picture of the form does.
void ShowPictureWhenShown(QLabel* label, const QString& fileName);
