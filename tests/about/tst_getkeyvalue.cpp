/*
 * Checks how sysinfo::getKeyValue reads one registry value into a caller's string, using an
 * in-memory registry. The data function supplies rows giving the stored state, type code, raw
 * bytes and the string passed in. The test function builds a fresh FakeRegistry for each row,
 * makes one call, then compares the returned flag and the string afterwards. It also checks that
 * no key stays open, on failed reads as well as successful ones.
 */
#include "about/registry.h"
#include "about/sysinfo.h"
#include "fakeregistry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const std::string Key = "SOFTWARE\\Sorvane Tests\\Values";
const std::string Name = "Value";

// NoValue still creates the key, holding only a value of another name, so a failed key lookup and
// a failed value lookup are tested apart.
enum class Stored { NoKey, NoValue, Value };

std::string bytes(std::initializer_list<unsigned char> values)
{
    // The two pointers do not convert to char, so the braces pick the iterator-range constructor,
    // and zero bytes are kept.
    return {values.begin(), values.end()};
}

} // namespace

// Has to stand at global scope, because the macro specialises a Qt template.
Q_DECLARE_METATYPE(Stored)

class GetKeyValueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsOneValue_data();
    void readsOneValue();
};

void GetKeyValueTest::readsOneValue_data()
{
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<uint>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("passed");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("expected"); // the text afterwards

    // Fixes the state to Value and the passed text to "before"; the two missing rows need another
    // state and are written out.
    const auto row = [](const char *name, uint type, const std::string &data, bool found,
                         const QString &expected) {
        QTest::newRow(name) << Stored::Value << type << QByteArray::fromStdString(data) << u"before"_s
                            << found << expected;
    };
    // The explicit length keeps the closing zero in the data: 21 characters plus one.
    row("string", registry::TypeString, std::string("C:\\Tools\\MSINFO32.EXE\0", 22), true,
        u"C:\\Tools\\MSINFO32.EXE"_s);
    row("string without closing zero", registry::TypeString, "C:\\Tools", true, u"C:\\Tools"_s);
    row("empty string", registry::TypeString, std::string(1, '\0'), true, QString());
    // Encoded when the test runs, so the bytes follow the machine's code page.
    row("string in the system code page", registry::TypeString, u"ﾌｧｲﾙ"_s.toLocal8Bit().toStdString() + '\0',
        true, u"ﾌｧｲﾙ"_s);
    row("number", registry::TypeNumber, bytes({0x78, 0x56, 0x34, 0x12}), true, u"&h12345678"_s);
    row("number with one-digit bytes", registry::TypeNumber, bytes({0x0A, 0x0B, 0x0C, 0x0D}), true,
        u"&h0D0C0B0A"_s);
    // The bytes are lowest first, so this is 0x0001E240: the zero top byte is dropped, but 01
    // keeps both its digits.
    row("number whose top byte is zero", registry::TypeNumber, bytes({0x40, 0xE2, 0x01, 0x00}), true,
        u"&h01E240"_s);
    row("binary keeps the caller's text", 3, "xyz", true, u"before"_s);
    row("expandable string keeps the caller's text", 2, std::string("%WINDIR%\0", 9), true, u"before"_s);
    // 1023 letters and the closing zero make exactly 1024 bytes, the largest size accepted; the
    // next row has 1025 and fails with an empty text.
    row("value of 1024 bytes", registry::TypeString, std::string(1023, 'a') + '\0', true,
        QString(1023, u'a'));
    row("value over 1024 bytes", registry::TypeString, std::string(1024, 'a') + '\0', false, QString());
    QTest::newRow("missing value") << Stored::NoValue << 0u << QByteArray() << u"before"_s << false
                                   << QString();
    QTest::newRow("missing key") << Stored::NoKey << 0u << QByteArray() << u"before"_s << false << QString();
}

void GetKeyValueTest::readsOneValue()
{
    QFETCH(Stored, stored);
    QFETCH(uint, type);
    QFETCH(QByteArray, data);
    QFETCH(QString, passed);
    QFETCH(bool, found);
    QFETCH(QString, expected);

    FakeRegistry registry;
    if (stored != Stored::NoKey)
        registry.setString(registry::LocalMachine, Key, "Other", "another value");
    if (stored == Stored::Value)
        registry.setValue(registry::LocalMachine, Key, Name, {type, data.toStdString()});
    // The same key under another root must not be found.
    registry.setString(registry::CurrentUser, Key, Name, "wrong root");

    // Goes in as the row's text and comes out as the result, so "before" surviving shows that the
    // call left it alone.
    QString value = passed;
    QCOMPARE(sysinfo::getKeyValue(registry, registry::LocalMachine, QString::fromStdString(Key),
                 QString::fromStdString(Name), value),
        found);
    QCOMPARE(value, expected);
    QCOMPARE(registry.openKeys(), 0u); // every key it opened is closed again
    QCOMPARE(registry.badCloses(), 0);
}

QTEST_GUILESS_MAIN(GetKeyValueTest)
#include "tst_getkeyvalue.moc"
