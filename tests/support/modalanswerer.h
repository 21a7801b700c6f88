#pragma once

#include <QDialogButtonBox>
#include <QString>

// Answers the next modal box that opens: presses the given button and keeps
// the box's title and text so that a test can check what the operator saw.
class ModalAnswerer
{
public:
    struct Seen
    {
        QString title;
        QString text;
        int count = 0;
    };

    // Starts watching; each modal box that opens from now on is answered
    // with button, until the answerer is destroyed.
    explicit ModalAnswerer(QDialogButtonBox::StandardButton button = QDialogButtonBox::Ok);
    ~ModalAnswerer();

    const Seen& seen() const;

private:
    struct State;
    State* state;
};
