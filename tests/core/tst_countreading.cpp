/*
 * Checks the free functions readCount and multiplyCounts, which give a qint16 or, when there is no
 * fitting answer, an empty optional. Qt Test calls the slot readCount() once for each row of
 * readCount_data() and compares the result with the row's last two columns. multiplyCounts() has
 * no table and checks its products directly.
 */
#include "viewer/countreading.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCountReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readCount_data();
    void readCount();
    void multiplyCounts();
};

void TestCountReading::readCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");

    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::addRow("plain") << u"4"_s << c << true << 4;
    QTest::addRow("blanks around") << u"  12 "_s << c << true << 12;
    // A half goes to the even neighbour: 2.5 gives 2 and 0.5 gives 0, where rounding halves up
    // would give 3 and 1.
    QTest::addRow("2.5 to even 2") << u"2.5"_s << c << true << 2;
    QTest::addRow("3.5 to even 4") << u"3.5"_s << c << true << 4;
    QTest::addRow("0.5 to even 0") << u"0.5"_s << c << true << 0;
    QTest::addRow("2.6 up") << u"2.6"_s << c << true << 3;
    QTest::addRow("negative") << u"-3"_s << c << true << -3;
    QTest::addRow("lowest") << u"-32768"_s << c << true << -32768;
    QTest::addRow("highest") << u"32767"_s << c << true << 32767;
    QTest::addRow("32767.4 rounds into range") << u"32767.4"_s << c << true << 32767;
    // The range is judged after rounding: 32767.4 becomes 32767 and fits, while 32767.5 goes to
    // the even 32768, one too many.
    QTest::addRow("32767.5 rounds out of range") << u"32767.5"_s << c << false << 0;
    QTest::addRow("above 16 bits") << u"32768"_s << c << false << 0;
    QTest::addRow("below 16 bits") << u"-32769"_s << c << false << 0;
    QTest::addRow("huge") << u"1e300"_s << c << false << 0;
    QTest::addRow("empty") << QString() << c << false << 0;
    QTest::addRow("blanks only") << u"   "_s << c << false << 0;
    QTest::addRow("word") << u"four"_s << c << false << 0;
    QTest::addRow("number then word") << u"4x"_s << c << false << 0;
    QTest::addRow("not a number") << u"nan"_s << c << false << 0;
    QTest::addRow("infinity") << u"inf"_s << c << false << 0;
    QTest::addRow("decimal comma in German") << u"3,5"_s << german << true << 4;
}

void TestCountReading::readCount()
{
    QFETCH(QString, text);
    QFETCH(QLocale, locale);
    QFETCH(bool, ok);
    QFETCH(int, count);
    // The leading :: is needed, as the plain name would find this class's own slot.
    const std::optional<qint16> read = ::readCount(text, locale);
    QCOMPARE(read.has_value(), ok);
    // An empty optional must not be dereferenced, so the 0 in the failing rows is never compared.
    if (ok)
        QCOMPARE(int(*read), count);
}

void TestCountReading::multiplyCounts()
{
    QCOMPARE(::multiplyCounts(4, 4), std::optional<qint16>(16));
    QCOMPARE(::multiplyCounts(181, 181), std::optional<qint16>(32761));
    QCOMPARE(::multiplyCounts(32767, 1), std::optional<qint16>(32767));
    QCOMPARE(::multiplyCounts(-4, 5), std::optional<qint16>(-20));
    QVERIFY(!::multiplyCounts(200, 200).has_value());
    QVERIFY(!::multiplyCounts(182, 181).has_value());
    // The product is 32768, one above the largest qint16.
    QVERIFY(!::multiplyCounts(-32768, -1).has_value());
}

QTEST_GUILESS_MAIN(TestCountReading)
#include "tst_countreading.moc"
