#pragma once

#include "device/operatorprompt.h"

// The operator prompt of the window: modal message boxes without a parent,
// with exactly the buttons the device layer asks for.
class MessageBoxPrompt : public OperatorPrompt
{
public:
    void information(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    bool question(const QString& title, const QString& text) override;
};
