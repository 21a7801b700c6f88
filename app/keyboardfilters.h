#pragma once

// Event filters that let the window be used from the keyboard and read by a
// screen reader. Each is a child of the widget it watches.

#include <QList>
#include <QObject>

class QCustomPlot;
class QLabel;
class QSlider;
class QWidget;

// Status indicators that take focus, so that a screen reader reads them, but
// that no click or key can change: only the module's reports set them. One
// filter serves all the indicators it is installed on.
class IndicatorOnly : public QObject
{
public:
    explicit IndicatorOnly(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Home and End on a speed slider move its handle at once but send the new
// value only when the key is let go: a key held by mistake never runs the
// motor at full speed. Losing focus first puts the handle back unsent.
class EndKeysOnRelease : public QObject
{
public:
    explicit EndKeysOnRelease(QSlider* slider);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSlider* slider;
    int pendingKey = 0;
};

// The Menu key and Shift+F10 open a chart's menu, as a right click does.
class ChartMenuKeys : public QObject
{
public:
    explicit ChartMenuKeys(QCustomPlot* plot);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCustomPlot* plot;
};

// While the red fault field shows behind the status texts, they are black:
// a dark theme's light text on that red is too faint.
class TextOverAlarm : public QObject
{
public:
    TextOverAlarm(QWidget* alarm, QList<QLabel*> texts);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QLabel*> texts;
};
