#include "resources/framestyle.h"

#include "windowtesting.h"

#include "main_window/mainwindow.h"

#include <QFile>
#include <QGroupBox>
#include <QStyleFactory>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The image plugins this process has loaded, from the libraries mapped into it.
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
    // First: any Fusion group box painted in this process loads the plugins.
    void windowStartsWithNoImagePlugin();
    void framesAreFusionsOwn_data();
    void framesAreFusionsOwn();
};

// The window at its start reads only its own pictures, which are PNGs: no image plugin is needed.
void TestFrameStyle::windowStartsWithNoImagePlugin()
{
    QCOMPARE(QApplication::style()->name(), u"fusion"_s);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.grab(); // every frame painted
    QCOMPARE(loadedImagePlugins(), QStringList());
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
