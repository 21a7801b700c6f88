/*
 * Implements the operator prompt with QMessageBox's static helpers; each call blocks in a modal
 * box with no parent until the operator answers.
 */
#include "messageboxprompt.h"

#include <QMessageBox>

void MessageBoxPrompt::information(const QString& title, const QString& text)
{
    QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
}

void MessageBoxPrompt::warning(const QString& title, const QString& text)
{
    QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

bool MessageBoxPrompt::question(const QString& title, const QString& text)
{
    // Cancel is the default button, so only an explicit Ok gives true.
    return QMessageBox::information(nullptr, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                                    QMessageBox::Cancel) == QMessageBox::Ok;
}
