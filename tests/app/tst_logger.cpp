/*
 * Checks Logger and ShowLogIn. Each written line gets a 21-character local-time stamp "yyyy.MM.dd.
 * hh:mm:ss " and is written to the file at once, and, after ShowLogIn, to the linked pane. At
 * opening, a file of the size limit or less is appended to; a larger one is replaced. A file that
 * cannot be opened still leaves the pane receiving every line. Files live in a QTemporaryDir that
 * is removed with the test object.
 */
#include "logpane.h"
#include "testregistry.h"

#include <QDateTime>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class LoggerTest : public QObject
{
    Q_OBJECT

private:
    // Removed together with every file in it when the test object is destroyed.
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // QVERIFY here only returns from this helper. The file closes at the end of scope, so its full
    // size is on disk before a Logger opens it.
    static void writeFileOfSize(const QString& fileName, qint64 size)
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }

private slots:
    void linesCarryTimestampAndGoToFileAndPane()
    {
        QPlainTextEdit pane;
        const QString fileName = path("format.txt");
        {
            // Scoped so the Logger is destroyed before the file is read the second time.
            Logger logger(nullptr, fileName);
            ShowLogIn(&logger, &pane);
            logger.write("Application started: Zorvek88 1.22");
            logger.write(QString::fromUtf8("Temperatur 40 °C"));
            // Flushed per line: the file holds the line before the logger closes.
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Two written lines give exactly two newlines while the logger is still open.
            QCOMPARE(file.readAll().count('\n'), 2);
        }
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        // The final newline leaves an empty third element after split.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[2], QString());

        const QRegularExpression stamp(
            "^(\\d{4})\\.(\\d{2})\\.(\\d{2})\\. (\\d{2}):(\\d{2}):(\\d{2}) Application started: "
            "Zorvek88 1\\.22$");
        const auto match = stamp.match(lines[0]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[0]));
        // The first 21 characters are the stamp with its trailing space. currentDateTime() is
        // local time, so the stamp must be within 60 s of the local clock.
        const QDateTime stamped = QDateTime::fromString(lines[0].left(21), "yyyy.MM.dd. hh:mm:ss ");
        QVERIFY(stamped.isValid());
        QVERIFY(qAbs(stamped.secsTo(QDateTime::currentDateTime())) < 60);
        QVERIFY(lines[1].endsWith(QString::fromUtf8(" Temperatur 40 °C")));

        // The pane holds the same two lines, joined by one newline, with no trailing newline.
        QCOMPARE(pane.toPlainText(), lines[0] + "\n" + lines[1]);
    }

    void sizeRuleAtOpening_data()
    {
        QTest::addColumn<qint64>("existingSize");
        QTest::addColumn<bool>("kept");
        // 2000000 bytes are still appended to while 2000001 are replaced, so only a size strictly
        // above the limit triggers replacement.
        QTest::newRow("exactly the limit is appended to") << qint64(2000000) << true;
        QTest::newRow("one byte over is replaced") << qint64(2000001) << false;
        QTest::newRow("small file is appended to") << qint64(10) << true;
    }

    void sizeRuleAtOpening()
    {
        QFETCH(qint64, existingSize);
        QFETCH(bool, kept);
        const QString fileName = path(QString("size%1.txt").arg(existingSize));
        writeFileOfSize(fileName, existingSize);
        {
            Logger logger(nullptr, fileName);
            logger.write("line");
        }
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // 26 bytes: the 21-character stamp plus "line\n". The sample stamp only sets the length,
        // since every stamp has the same width.
        const qint64 lineSize = QByteArray("2024.03.07. 14:05:09 line\n").size();
        QCOMPARE(content.size(), kept ? existingSize + lineSize : lineSize);
        QVERIFY(content.endsWith(" line\n"));
    }

    void unopenableFileLosesOnlyTheFileLines()
    {
        QPlainTextEdit pane;
        // The folder does not exist, so the file cannot be created.
        const QString fileName = path("no-such-folder/log.txt");
        Logger logger(nullptr, fileName);
        ShowLogIn(&logger, &pane);
        logger.write("first");
        logger.write("second");
        // No file appears, yet the pane still gets both lines.
        QVERIFY(!QFile::exists(fileName));
        QCOMPARE(pane.blockCount(), 2);
        QVERIFY(pane.toPlainText().endsWith(" second"));
    }
};

ZORVEK_REGISTER_TEST(LoggerTest)
#include "tst_logger.moc"
