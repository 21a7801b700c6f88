/*
 * Plays the demo by clicking the main window's own buttons on single-shot timers counted from
 * Start. Each timer is tied to the window, so none fires after it is gone.
 */
#include "simdemo.h"

#include "mainwindow.h"

#include <QAbstractButton>
#include <QSpinBox>
#include <QTimer>

namespace {
constexpr int enableAtMs = 1500;
constexpr int firstMoveAtMs = 2000;
constexpr int secondMoveAtMs = 5500;
// Targets as fractions of the upper position limit.
constexpr double firstTarget = 0.6;
constexpr double secondTarget = 0.2;

void Click(MainWindow& window, const char* name)
{
    // A button not found by name is skipped.
    if (auto* button = window.findChild<QAbstractButton*>(name))
        button->click();
}

void MoveTo(MainWindow& window, double fraction)
{
    auto* target = window.findChild<QSpinBox*>("sbFinPos");
    if (!target)
        return;
    // The fraction of the box's maximum is truncated: a maximum of 10000 gives 6000 for the first
    // move.
    target->setValue(static_cast<int>(target->maximum() * fraction));
    Click(window, "btnWriteTraj");
}
} // namespace

namespace SimDemo {

void Start(MainWindow& window)
{
    QTimer::singleShot(enableAtMs, &window, [&window] { Click(window, "btnRunStop"); });
    QTimer::singleShot(firstMoveAtMs, &window, [&window] { MoveTo(window, firstTarget); });
    QTimer::singleShot(secondMoveAtMs, &window, [&window] { MoveTo(window, secondTarget); });
}

} // namespace SimDemo
