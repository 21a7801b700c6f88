/*
 * Loads a label's picture only when the label is first shown: a helper object, a child of the
 * label, watches the label's events, loads the file on the first Show event and then removes and
 * deletes itself.
 */
#include "deferredpicture.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

namespace {
class PictureOnShow : public QObject
{
public:
    PictureOnShow(QLabel* label, const QString& fileName)
        : QObject(label), label(label), fileName(fileName)
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == label && event->type() == QEvent::Show) {
            // Detached at once, so the file is tried only on the first show, even when it cannot
            // be read.
            label->removeEventFilter(this);
            if (label->pixmap(Qt::ReturnByValue).isNull()) {
                const QPixmap picture(fileName);
                if (!picture.isNull())
                    label->setPixmap(picture);
            }
            // Deleted later rather than at once, since this filter is still running.
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel* label;
    QString fileName;
};
} // namespace

void ShowPictureWhenShown(QLabel* label, const QString& fileName)
{
    // The label owns the helper as its parent, so it is freed on the first show or together with
    // the label.
    new PictureOnShow(label, fileName);
}
