/*
 * Checks that EscapeControls rewrites only control characters (C0, DEL and the C1 block) as
 * visible escapes and passes every other character through unchanged. A data table pairs each
 * input with the form it should take in a log line, and one test checks both a single and a double
 * application.
 */
#include "config/controltext.h"
#include "testregistry.h"

#include <QTest>

// Names and file names as log lines and text output show them.
class ControlTextTest : public QObject
{
    Q_OBJECT

private slots:
    void escapesControlsOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Axis 7"
                               << "Axis 7";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("non-ASCII letters")
            << QString::fromUtf8("Süd Ã¼ 軸") << QString::fromUtf8("Süd Ã¼ 軸");
        // Newline, carriage return and tab get their short escapes. Every other control becomes \x
        // followed by two lowercase hex digits.
        QTest::newRow("newline") << "Line\n2"
                                 << "Line\\n2";
        QTest::newRow("carriage return") << "a\rb"
                                         << "a\\rb";
        QTest::newRow("tab") << "a\tb"
                             << "a\\tb";
        QTest::newRow("escape sequence") << "a\x1b[31mred"
                                         << "a\\x1b[31mred";
        // QChar(0) is used because a NUL written inside the literal would end the C string before
        // QString saw it.
        QTest::newRow("NUL and BEL") << QString(QChar(0)) + "\a"
                                     << "\\x00\\x07";
        QTest::newRow("unit separator") << "\x1f"
                                        << "\\x1f";
        // Space (0x20) is the first character left alone, right after the escaped 0x1f.
        QTest::newRow("space stays") << " "
                                     << " ";
        QTest::newRow("DEL") << "a\x7f"
                             << "a\\x7f";
        QTest::newRow("C1 NEL") << QString("a") + QChar(0x85) << "a\\x85";
        // The whole block 0x80..0x9F is escaped. From 0xA0 upward, as in the non-ASCII letters
        // row, characters pass through.
        QTest::newRow("C1 CSI, first and last C1")
            << QString(QChar(0x80)) + QChar(0x9b) + QChar(0x9f) << "\\x80\\x9b\\x9f";
        QTest::newRow("after C1") << QString(QChar(0xa0)) + QChar(0xff)
                                  << QString(QChar(0xa0)) + QChar(0xff);
        // A backslash stays: a text without controls reads as before.
        QTest::newRow("backslash") << "C:\\new\\x1b"
                                   << "C:\\new\\x1b";
        // The literal is split because b is a hex digit: written together, \x1bb would be read as
        // one longer hex escape, not ESC followed by b.
        QTest::newRow("path with ESC") << "/tmp/a\x1b"
                                          "b.zvs"
                                       << "/tmp/a\\x1bb.zvs";
    }

    void escapesControlsOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // Because a backslash is kept and the output holds no control, escaping the result again
        // changes nothing.
        QCOMPARE(EscapeControls(text), shown);
        // Shown twice is shown once: the escaped form holds no control.
        QCOMPARE(EscapeControls(EscapeControls(text)), shown);
    }
};

ZORVEK_REGISTER_TEST(ControlTextTest)
#include "tst_controltext.moc"
