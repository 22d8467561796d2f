/*
 * Checks what PictureLoader::load logs under the "sorvane." categories while it judges a file.
 * Each test writes a small file into a shared temporary folder, puts a message handler in place,
 * loads the file by its path and then looks at the lines caught. One test turns the categories on
 * through a Said object, the other leaves the filter rules alone and expects no line.
 */
#include "reading/pictureloader.h"

#include "gridpicture.h"

#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What the categories of the program said while the object lived, as "category: text".
class Said
{
public:
    Said()
    {
        // A message handler is a plain function pointer, so its lambda can capture nothing and
        // reaches the list through this static pointer. Only one Said may therefore live at a
        // time.
        s_lines = &m_lines;
        QLoggingCategory::setFilterRules(u"sorvane.*=true"_s);
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
                if (s_lines && QByteArray(context.category).startsWith("sorvane."))
                    s_lines->append(QString::fromLatin1(context.category) % u": "_s % text);
            });
    }
    ~Said()
    {
        // The old handler returns first, so that no message comes to this one once the list is
        // gone. Clearing the rules matters to silentByDefault(), which runs later in the same
        // process.
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        s_lines = nullptr;
    }
    [[nodiscard]] const QStringList &lines() const { return m_lines; }

private:
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

QByteArray png(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    return gridpicture::encoded(picture, "PNG");
}

} // namespace

// With the categories on, the loader tells which of its checks took or refused a file, and why; with them
// off (as by default) it says nothing.
class TestDiagnostics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loaderTellsWhy_data();
    void loaderTellsWhy();
    void silentByDefault();

private:
    QTemporaryDir m_dir;
};

void TestDiagnostics::loaderTellsWhy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("told");
    QTest::addRow("a text") << "just words"_ba << u"no format read here"_s;
    // 60 bytes still hold the PNG signature (8) and the whole IHDR chunk (25), so type and size
    // can be read although the picture data is not complete.
    QTest::addRow("a PNG cut short") << png({64, 48}).left(60) << u"does not bound"_s;
    QTest::addRow("a PNG") << png({64, 48}) << u"png, 64 x 48"_s;
}

void TestDiagnostics::loaderTellsWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, told);
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out the buffered bytes before the loader opens the file by its path.
    file.close();
    const Said said;
    const PictureLoader::Result result = PictureLoader::load(path);
    Q_UNUSED(result);
    const QString all = said.lines().join(u'\n');
    // The path must directly follow the category, at the start of a message. The reason is looked
    // for anywhere in the joined lines, which are printed if the check fails.
    QVERIFY2(all.contains(u"sorvane.loader: "_s % path) && all.contains(told), qPrintable(all));
}

void TestDiagnostics::silentByDefault()
{
    const QString path = m_dir.filePath(u"quiet.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("words");
    file.close();
    QStringList lines;
    static QStringList *seen = &lines;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
            if (QByteArray(context.category).startsWith("sorvane."))
                seen->append(text);
        });
    const PictureLoader::Result result = PictureLoader::load(path);
    // Put back before the checks, because a failing QCOMPARE returns at once and would leave the
    // handler pointing at a dead list.
    qInstallMessageHandler(previous);
    // Shows that the loader did refuse the file, so the silence is not that of a load that never
    // got so far.
    QCOMPARE(result.status, PictureLoader::Status::InvalidPicture);
    QCOMPARE(lines, QStringList());
}

QTEST_GUILESS_MAIN(TestDiagnostics)
#include "tst_diagnostics.moc"
