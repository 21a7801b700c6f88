#pragma once

class MainWindow;

// A short scripted session for the screenshots (ZORVEK88_SIM_DEMO=1): it
// does what a person would on the Auto control tab, through the window's
// own widgets: enables the driver, sends the motor to a target and, a few
// seconds later, back toward the start.
namespace SimDemo {

void Start(MainWindow& window);

} // namespace SimDemo
