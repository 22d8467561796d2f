// The real main window in a real X server, with files dragged onto the thumbnail by another program over
// XDND, as a file manager does. Run inside with_xvfb.sh.
#include "window/windowtesting.h"

#include "main_window/simplestatusbar.h"
#include "viewer/thumbnailview.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScreen>

using namespace Qt::StringLiterals;
using namespace windowtesting;

class TestDropE2e : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dragFromAnotherProgram();
};

void TestDropE2e::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        QSKIP("needs an X server (run through with_xvfb.sh)");
}

void TestDropE2e::dragFromAnotherProgram()
{
    QTemporaryDir dir(QDir::tempPath() + u"/sorvane drop #XXXXXX"_s);
    QVERIFY(dir.isValid());
    const QStringList paths {
        writeFile(dir, u"read me.txt"_s, "not a picture\n"),
        save(dir, u"日本語 #1.png"_s, burst(4, 4, {20, 15}, 3)),
        save(dir, u"second.png"_s, burst(4, 4, {20, 15}, 40)),
    };

    // No window manager places the windows: the main window at the top left, the drag source beside it.
    MainWindow window;
    window.move(20, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto *image1 = control<ThumbnailView>(window, "Image1");
    const QPoint target = image1->mapToGlobal(image1->rect().center());
    const QPoint sourceAt(window.frameGeometry().right() + 40, target.y() - 30);
    QVERIFY2(sourceAt.x() + 60 <= window.screen()->geometry().right(), "no room for the drag source");

    QProcess helper;
    QByteArray helperSaid;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&helper, &QProcess::readyReadStandardOutput, this,
        [&] { helperSaid += helper.readAllStandardOutput(); });
    helper.start(QStringLiteral(SORVANE_X11HELPER),
        QStringList {u"drag"_s, QString::number(sourceAt.x()), QString::number(sourceAt.y())} + paths);
    QVERIFY2(helper.waitForStarted(), qPrintable(helper.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(helperSaid.contains("ready\n"), 10000);

    // Press on the source, then move over to the thumbnail in steps, each leaving XDND time for the
    // position and status messages between the two programs, and let go there.
    const QPoint grab = sourceAt + QPoint(30, 30);
    const auto move = [](QPoint at) {
        return QStringList {
            u"mousemove"_s, QString::number(at.x()), QString::number(at.y()), u"sleep"_s, u"0.15"_s};
    };
    QStringList steps = move(grab) + QStringList {u"mousedown"_s, u"1"_s, u"sleep"_s, u"0.15"_s};
    steps += move(grab + QPoint(8, 8));
    for (int i = 1; i <= 4; ++i)
        steps += move(grab + (target - grab) * i / 4);
    steps += move(target + QPoint(2, 2));
    steps += move(target);
    steps += QStringList {u"sleep"_s, u"0.3"_s, u"mouseup"_s, u"1"_s};
    QProcess pointer;
    pointer.setProcessChannelMode(QProcess::ForwardedChannels);
    pointer.start(u"xdotool"_s, steps); // asynchronous: this event loop has to answer XDND meanwhile
    QVERIFY2(pointer.waitForStarted(), qPrintable(pointer.errorString()));

    // The text file is skipped; the first picture is the second file, cut into its 16 cells.
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(window, "labelPicNum")->text(), u"1/16"_s, 15000);
    QCOMPARE(control<QLabel>(window, "labelFileNum")->text(), u"2/3"_s);
    QCOMPARE(control<SimpleStatusBar>(window, "StatusBar1")->simpleText(), paths.at(1));
    QCOMPARE(shownColour(window), cellColour(3));

    QTRY_COMPARE_WITH_TIMEOUT(pointer.state(), QProcess::NotRunning, 5000);
    QCOMPARE(pointer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pointer.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(helper.state(), QProcess::NotRunning, 5000);
    QCOMPARE(helperSaid, QByteArray("ready\ncopy\n"));
    QCOMPARE(helper.exitCode(), 0);
}

QTEST_MAIN(TestDropE2e)
#include "tst_drop_e2e.moc"
