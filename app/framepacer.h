#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// Paints a window at most about 30 times a second. Live values change a
// hundred times a second (one real-time report every 10 ms), and each
// change would otherwise repaint its widget and the group around it on
// every report; the screen shows no more than the eye can follow. A paint
// that comes too soon after the last one is held and done when due, with
// everything that changed meanwhile; nothing is lost, a change reaches the
// screen at most minIntervalMs late.
class FramePacer : public QObject
{
    Q_OBJECT
public:
    static constexpr int minIntervalMs = 33;

    // Watches window (a top-level widget) and lives as its child.
    explicit FramePacer(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window;
    QTimer held;
    QElapsedTimer sincePaint;
};
