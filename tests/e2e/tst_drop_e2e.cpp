// The real main window in a real X server, with files dragged onto the thumbnail by another program over
// XDND, as a file manager does. Run inside with_xvfb.sh.
#include "windowtesting.h"

#include "main_window/simplestatusbar.h"
#include "viewer/thumbnailview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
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
    void init();
    void dragFromAnotherProgram();
    void moveOnlyDragTakesNothing();

private:
    // Drags the paths from x11helper (with its options) onto the thumbnail of the shown window and lets
    // go there; returns what the helper printed once it has ended.
    QByteArray dragOntoThumbnail(const QStringList &options, const QStringList &paths);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
};

void TestDropE2e::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        QSKIP("needs an X server (run through with_xvfb.sh)");
}

void TestDropE2e::init()
{
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/sorvane drop #XXXXXX"_s);
    QVERIFY(m_dir->isValid());
    // No window manager places the windows: the main window at the top left, the drag source beside it.
    m_window = std::make_unique<MainWindow>();
    m_window->move(20, 20);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QByteArray TestDropE2e::dragOntoThumbnail(const QStringList &options, const QStringList &paths)
{
    const auto *image1 = control<ThumbnailView>(*m_window, "Image1");
    const QPoint target = image1->mapToGlobal(image1->rect().center());
    const QPoint sourceAt(m_window->frameGeometry().right() + 40, target.y() - 30);
    if (sourceAt.x() + 60 > m_window->screen()->geometry().right()) {
        qWarning("no room for the drag source");
        return {};
    }

    QProcess helper;
    QByteArray helperSaid;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&helper, &QProcess::readyReadStandardOutput, this,
        [&] { helperSaid += helper.readAllStandardOutput(); });
    helper.start(QStringLiteral(SORVANE_X11HELPER),
        QStringList {u"drag"_s} + options
            + QStringList {QString::number(sourceAt.x()), QString::number(sourceAt.y())} + paths);
    if (!helper.waitForStarted() || !QTest::qWaitFor([&] { return helperSaid.contains("ready\n"); }, 10000)) {
        qWarning("the drag source did not come up");
        return {};
    }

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
    if (!pointer.waitForStarted()) {
        qWarning("xdotool did not start: %s", qPrintable(pointer.errorString()));
        return {};
    }
    const bool ended = QTest::qWaitFor(
        [&] { return pointer.state() == QProcess::NotRunning && helper.state() == QProcess::NotRunning; },
        20000);
    if (!ended || pointer.exitStatus() != QProcess::NormalExit || pointer.exitCode() != 0
        || helper.exitCode() != 0) {
        qWarning("the drag did not end well");
        return {};
    }
    return helperSaid;
}

void TestDropE2e::dragFromAnotherProgram()
{
    const QStringList paths {
        writeFile(*m_dir, u"read me.txt"_s, "not a picture\n"),
        save(*m_dir, u"日本語 #1.png"_s, burst(4, 4, {20, 15}, 3)),
        save(*m_dir, u"second.png"_s, burst(4, 4, {20, 15}, 40)),
    };
    QCOMPARE(dragOntoThumbnail({}, paths), QByteArray("ready\ncopy\n"));

    // The text file is skipped; the first picture is the second file, cut into its 16 cells.
    QCOMPARE(control<QLabel>(*m_window, "labelPicNum")->text(), u"1/16"_s);
    QCOMPARE(control<QLabel>(*m_window, "labelFileNum")->text(), u"2/3"_s);
    QCOMPARE(control<SimpleStatusBar>(*m_window, "StatusBar1")->simpleText(), paths.at(1));
    QCOMPARE(shownColour(*m_window), cellColour(3));
}

void TestDropE2e::moveOnlyDragTakesNothing()
{
    // A source that offers only to move is never told "move", which would have it delete the file.
    const QString picture = save(*m_dir, u"only to move.png"_s, burst(4, 4, {20, 15}, 7));
    const auto *status = control<SimpleStatusBar>(*m_window, "StatusBar1");
    const QString startText = status->simpleText();
    QVERIFY(!startText.isEmpty());

    QCOMPARE(dragOntoThumbnail({u"--move-only"_s}, {picture}), QByteArray("ready\nnone\n"));
    QVERIFY(QFile::exists(picture));
    QCOMPARE(m_window->state().FileMax, qint16(0));
    QCOMPARE(status->simpleText(), startText);
    QVERIFY(!control<QWidget>(*m_window, "koma")->isEnabled());
}

QTEST_MAIN(TestDropE2e)
#include "tst_drop_e2e.moc"
