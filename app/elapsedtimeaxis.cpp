#include "elapsedtimeaxis.h"

#include <qcustomplot.h>

namespace {
constexpr double secondsPerHour = 3600.0;
const char* const minutesFormat = "%m:%s";
const char* const hoursFormat = "%h:%m:%s";
// QStrings made once: the label is set again on every change of the range.
const QString minutesLabel = QStringLiteral("time / mm:ss");
const QString hoursLabel = QStringLiteral("time / h:mm:ss");

bool ReachesHours(const QCPRange& range)
{
    return range.upper >= secondsPerHour;
}

// One format for all labels of a range, chosen by its upper end, so that
// a range across the hour does not mix "59:30" and "1:00:30".
class ElapsedTimeTicker : public QCPAxisTickerTime
{
public:
    ElapsedTimeTicker()
    {
        setTimeFormat(minutesFormat);
        setFieldWidth(tuHours, 1);
    }

    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks,
                  QVector<QString>* tickLabels) override
    {
        const bool hours = ReachesHours(range);
        if (hours != showsHours) {
            setTimeFormat(hours ? hoursFormat : minutesFormat);
            showsHours = hours;
        }
        QCPAxisTickerTime::generate(range, locale, formatChar, precision, ticks, subTicks,
                                    tickLabels);
    }

private:
    bool showsHours = false;
};

void LabelFor(QCPAxis* axis, const QCPRange& range)
{
    axis->setLabel(ReachesHours(range) ? hoursLabel : minutesLabel);
}
} // namespace

void UseElapsedTimeAxis(QCPAxis* axis)
{
    axis->setTicker(QSharedPointer<QCPAxisTicker>(new ElapsedTimeTicker));
    LabelFor(axis, axis->range());
    QObject::connect(axis, QOverload<const QCPRange&>::of(&QCPAxis::rangeChanged), axis,
                     [axis](const QCPRange& range) { LabelFor(axis, range); });
}
