#include "resources/framestyle.h"

#include "windowtesting.h"

#include "main_window/mainwindow.h"
#include "viewer/thumbnailview.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QStyleFactory>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace {

// The image plugins this process has loaded, from the libraries mapped into it.
// The threads of this process, from its entries in /proc.
int threadCount()
{
    return int(QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

QStringList loadedImagePlugins()
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("/proc/self/maps cannot be read");
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf("/imageformats/");
        if (at >= 0 && !plugins.contains(QString::fromUtf8(line.mid(at))))
            plugins << QString::fromUtf8(line.mid(at));
    }
    return plugins;
}

QImage painted(QGroupBox &box, QStyle *style)
{
    box.setStyle(style);
    return box.grab().toImage();
}

} // namespace

class TestFrameStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First: any Fusion group box painted in this process loads the plugins and starts the raster
    // engine's threads.
    void windowStartsWithNoImagePluginNorThread();
    void framesAreFusionsOwn_data();
    void framesAreFusionsOwn();
};

// The window's own pictures are compiled in: no image plugin is needed to start it, and its first paint
// starts no thread. A file read loads the
// plugin of its format only, and a PNG, which Qt reads itself, none.
void TestFrameStyle::windowStartsWithNoImagePluginNorThread()
{
    QCOMPARE(QApplication::style()->name(), u"fusion"_s);
    const int threads = threadCount();
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.grab(); // every frame painted
    QCOMPARE(loadedImagePlugins(), QStringList());
    // Nor is a thread started: not even the raster engine's, for the frames.
    QCOMPARE(threadCount(), threads);

    // The samples, as Qt's writer would load every plugin to write a test's own picture.
    const QString samples = QStringLiteral(SORVANE_SOURCE_DIR "/samples/");
    dropFiles(thumbnail(window), {samples + u"clock_2x3.png"_s});
    QTRY_COMPARE(shownPaths(window.state()), QStringList {samples + u"clock_2x3.png"_s});
    QTRY_VERIFY(window.isIdle());
    window.grab();
    QCOMPARE(loadedImagePlugins(), QStringList());

    dropFiles(thumbnail(window), {samples + u"bouncing_ball_4x4.jpg"_s});
    QTRY_COMPARE(shownPaths(window.state()), QStringList {samples + u"bouncing_ball_4x4.jpg"_s});
    QTRY_VERIFY(window.isIdle());
    window.grab();
    const QStringList plugins = loadedImagePlugins();
    QCOMPARE(plugins.size(), 1);
    QVERIFY2(plugins.first().endsWith(u"/libqjpeg.so"_s), qPrintable(plugins.first()));
}

void TestFrameStyle::framesAreFusionsOwn_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QSize>("size");
    QTest::addRow("with a title") << u"ｺﾏ"_s << false << QSize(120, 80);
    QTest::addRow("without a title") << QString() << false << QSize(120, 80);
    QTest::addRow("checkable, without a title") << QString() << true << QSize(120, 80);
    QTest::addRow("small") << u"ﾌｧｲﾙ"_s << false << QSize(14, 30);
}

// Pixel for pixel the frame Fusion itself paints.
void TestFrameStyle::framesAreFusionsOwn()
{
    QFETCH(QString, title);
    QFETCH(bool, checkable);
    QFETCH(QSize, size);
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
    FrameStyle ours;
    QGroupBox box(title);
    box.setCheckable(checkable);
    box.resize(size);
    const QImage expected = painted(box, fusion.get());
    QCOMPARE(painted(box, &ours), expected);
    // Something was painted: the frame differs from the bare window.
    QImage bare(expected.size(), expected.format());
    bare.fill(box.palette().window().color());
    QVERIFY(expected != bare);
}

QTEST_MAIN(TestFrameStyle)
#include "tst_framestyle.moc"
