/*
 * A 5 ms timer polls for the active modal widget; when that is a QMessageBox it records the title
 * and text, counts the box, and presses the chosen button or rejects the box.
 */
#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

struct ModalAnswerer::State : ModalAnswerer::Seen
{
    QTimer timer;
    QDialogButtonBox::StandardButton button;
};

ModalAnswerer::ModalAnswerer(QDialogButtonBox::StandardButton button) : state(new State)
{
    state->button = button;
    state->timer.setInterval(5);
    // The lambda holds a plain pointer to the state; the timer lives inside that state, so the
    // delete in the destructor stops the polling too.
    State* s = state;
    QObject::connect(&state->timer, &QTimer::timeout, [s] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        s->title = box->windowTitle();
        s->text = box->text();
        ++s->count;
        QAbstractButton* pressed = box->button(QMessageBox::StandardButton(int(s->button)));
        if (pressed)
            pressed->click();
        else
            box->reject();
    });
    state->timer.start();
}

ModalAnswerer::~ModalAnswerer()
{
    delete state;
}

const ModalAnswerer::Seen& ModalAnswerer::seen() const
{
    return *state;
}
