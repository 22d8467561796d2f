/*
 * Checks how the interval text, in seconds, is read and written under a locale. Reading has two
 * separate answers, whether the text is acceptable and how many milliseconds it gives, and they
 * may disagree. Writing turns the spinner's tenths of a second, or the fallback, into text with
 * the locale's decimal mark.
 */
#include "playback/intervalreading.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestIntervalReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void interval_data();
    void interval();
    void spinnerText_data();
    void spinnerText();
    void fallbackUsesTheDecimalMark();
};

void TestIntervalReading::interval_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("acceptable");
    QTest::addColumn<int>("ms"); // -1: the timer cannot take it

    const QLocale c = QLocale::c();
    QTest::addRow("0.5") << u"0.5"_s << c << true << 500;
    // The single-precision value nearest to 0.1 lies slightly above a tenth.
    QTest::addRow("0.1 passes in single precision") << u"0.1"_s << c << true << 100;
    // Refused as an entry, yet still converted to 90 ms.
    QTest::addRow("0.09 is below the bound") << u"0.09"_s << c << false << 90;
    QTest::addRow("1") << u"1"_s << c << true << 1000;
    // 0.1875 and 0.3125 are exact in binary, so 187.5 and 312.5 are true ties and show the
    // rounding to even.
    QTest::addRow("0.1875 ties to even 188") << u"0.1875"_s << c << true << 188;
    QTest::addRow("0.3125 ties to even 312") << u"0.3125"_s << c << true << 312;
    QTest::addRow("0.6") << u"0.6"_s << c << true << 600;
    QTest::addRow("10") << u"10"_s << c << true << 10000;
    QTest::addRow("blanks around") << u" 2 "_s << c << true << 2000;
    QTest::addRow("negative") << u"-1"_s << c << false << -1;
    QTest::addRow("empty") << QString() << c << false << -1;
    QTest::addRow("word") << u"fast"_s << c << false << -1;
    QTest::addRow("too large for single precision") << u"1e39"_s << c << false << -1;
    // Fits single precision, whose largest value is about 3.4e38, so it is acceptable, but its
    // milliseconds overflow an int.
    QTest::addRow("1e30 too many ms for the timer") << u"1e30"_s << c << true << -1;
    // One second more would pass 2147483647. Single precision cannot hold 2147483000 exactly, so
    // the multiplication has to be done in a wider type.
    QTest::addRow("largest count the timer takes") << u"2147483"_s << c << true << 2147483000;
    QTest::addRow("German decimal comma") << u"0,25"_s << QLocale(QLocale::German) << true << 250;
}

void TestIntervalReading::interval()
{
    QFETCH(QString, text);
    QFETCH(QLocale, locale);
    QFETCH(bool, acceptable);
    QFETCH(int, ms);
    QCOMPARE(intervalreading::acceptable(text, locale), acceptable);
    const std::optional<int> computed = intervalreading::milliseconds(text, locale);
    // An empty result is mapped to -1, which no row expects as a real interval.
    QCOMPARE(computed.value_or(-1), ms);
}

void TestIntervalReading::spinnerText_data()
{
    QTest::addColumn<int>("tenths");
    QTest::addColumn<QString>("text");
    QTest::addRow("1") << 1 << u"0.1"_s;
    QTest::addRow("5") << 5 << u"0.5"_s;
    QTest::addRow("6") << 6 << u"0.6"_s;
    // Whole seconds carry no decimals: 10 tenths read "1", not "1.0".
    QTest::addRow("10") << 10 << u"1"_s;
    QTest::addRow("15") << 15 << u"1.5"_s;
    QTest::addRow("100") << 100 << u"10"_s;
}

void TestIntervalReading::spinnerText()
{
    QFETCH(int, tenths);
    QFETCH(QString, text);
    QCOMPARE(intervalreading::spinnerText(tenths, QLocale::c()), text);
}

void TestIntervalReading::fallbackUsesTheDecimalMark()
{
    QCOMPARE(intervalreading::fallbackText(QLocale::c()), u"0.5"_s);
    QCOMPARE(intervalreading::fallbackText(QLocale(QLocale::German)), u"0,5"_s);
    QCOMPARE(intervalreading::spinnerText(15, QLocale(QLocale::German)), u"1,5"_s);
}

QTEST_GUILESS_MAIN(TestIntervalReading)
#include "tst_intervalreading.moc"
