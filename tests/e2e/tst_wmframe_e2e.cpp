// The real main window under a real window manager (openbox) in an X server: the frame the window manager
// puts around the window, which it does only after the window is shown, is part of the outer size the
// window keeps at its minimum and the view frame follows. Sizes are read from outside as well: the client
// size from the X server (xwininfo), the frame from the window manager's _NET_FRAME_EXTENTS (xprop).
// Run through under_openbox.sh.
#include "windowtesting.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QMargins>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace {

// At 15 twips per pixel: the client size of the control tree, 6525 x 7260 twips, and the minimum outer
// size, 6700 x 7000 twips.
constexpr QSize StartClient {435, 484};
constexpr QSize MinimumOuter {447, 467};

// What the program printed, or nothing when it failed.
std::optional<QString> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString windowId(const QWidget &window)
{
    return QString::number(window.winId());
}

// The client window's size as the X server has it.
QSize serverClientSize(const QWidget &window)
{
    const QString info = run(u"xwininfo"_s, {u"-id"_s, windowId(window)}).value_or(QString());
    const auto width = QRegularExpression(u"Width: (\\d+)"_s).match(info);
    const auto height = QRegularExpression(u"Height: (\\d+)"_s).match(info);
    if (!width.hasMatch() || !height.hasMatch())
        return {};
    return {width.captured(1).toInt(), height.captured(1).toInt()};
}

// The frame the window manager has put around the window: left, right, top and bottom.
QMargins frameExtents(const QWidget &window)
{
    const QString said =
        run(u"xprop"_s, {u"-id"_s, windowId(window), u"_NET_FRAME_EXTENTS"_s}).value_or(QString());
    const auto values = QRegularExpression(u"= (\\d+), (\\d+), (\\d+), (\\d+)"_s).match(said);
    if (!values.hasMatch())
        return {};
    return {values.captured(1).toInt(), values.captured(3).toInt(), values.captured(2).toInt(),
        values.captured(4).toInt()};
}

QSize frameSize(const QMargins &m)
{
    return {m.left() + m.right(), m.top() + m.bottom()};
}

QSize serverOuterSize(const QWidget &window)
{
    return serverClientSize(window) + frameSize(frameExtents(window));
}

// Handles this program's events until `done` holds, for at most five seconds of real time (QTRY_ counts
// only its waits, and every look here runs programs).
bool settles(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace

class TestWmFrameE2e : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void opensAtItsClientSize();
    void smallerSpringsBackToTheMinimumOuterSize_data();
    void smallerSpringsBackToTheMinimumOuterSize();

private:
    // Checks that the window is laid out for its size: the view frame is the outer width less 25 wide
    // and ends 30 pixels above the client area's bottom.
    void checkViewFrame() const;

    std::unique_ptr<MainWindow> m_window;
    QMargins m_frame;
};

void TestWmFrameE2e::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb"_s) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL("needs an X server with a window manager (run through under_openbox.sh)");
        QSKIP("needs an X server with a window manager (run through under_openbox.sh)");
    }
}

void TestWmFrameE2e::init()
{
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The window manager frames the window some time after it is mapped.
    QVERIFY(settles([this] { return !frameExtents(*m_window).isNull(); }));
    m_frame = frameExtents(*m_window);
    // openbox's frame: borders at the sides and a title bar; without them the checks below prove nothing.
    QVERIFY(m_frame.left() + m_frame.right() > 0);
    QVERIFY(m_frame.top() > m_frame.bottom());
    QTRY_COMPARE_WITH_TIMEOUT(m_window->frameGeometry().size() - m_window->size(), frameSize(m_frame), 5000);
}

void TestWmFrameE2e::cleanup()
{
    m_window.reset();
}

void TestWmFrameE2e::checkViewFrame() const
{
    const QSize outer = serverOuterSize(*m_window);
    QCOMPARE(m_window->frameGeometry().size(), outer);
    QCOMPARE(control<QGroupBox>(*m_window, "Frame4")->pos(), QPoint(10, 168));
    QCOMPARE(control<QGroupBox>(*m_window, "Frame4")->size(),
        QSize(outer.width() - 25, m_window->height() - 168 - 30));
}

void TestWmFrameE2e::opensAtItsClientSize()
{
    // 435 x 484 with the frame is narrower than the minimum: widened only as far as the outer width
    // needs, the frame included (445 with openbox's 1-pixel borders). The height is left as it is.
    const QSize expected(std::max(StartClient.width(), MinimumOuter.width() - frameSize(m_frame).width()),
        std::max(StartClient.height(), MinimumOuter.height() - frameSize(m_frame).height()));
    QCOMPARE(expected.height(), StartClient.height());
    settles([&] { return serverClientSize(*m_window) == expected; });
    QCOMPARE(serverClientSize(*m_window), expected);
    QTRY_COMPARE(m_window->size(), expected);
    checkViewFrame();
}

void TestWmFrameE2e::smallerSpringsBackToTheMinimumOuterSize_data()
{
    // The size asked of the window manager, and what of the minimum outer size it must end at: -1 keeps
    // the asked size in that direction.
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("outer");
    QTest::addRow("both smaller") << QSize(100, 100) << MinimumOuter;
    QTest::addRow("narrower only") << QSize(200, 600) << QSize(MinimumOuter.width(), -1);
    QTest::addRow("lower only") << QSize(700, 100) << QSize(-1, MinimumOuter.height());
}

void TestWmFrameE2e::smallerSpringsBackToTheMinimumOuterSize()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, outer);
    // As a user's drag does, through the window manager: it answers with its own idea of the size.
    const QStringList resize {u"windowsize"_s, windowId(*m_window), QString::number(asked.width()),
        QString::number(asked.height())};
    QVERIFY(run(u"xdotool"_s, resize).has_value());
    const QSize frame = frameSize(m_frame);
    const QSize expected(outer.width() < 0 ? asked.width() + frame.width() : outer.width(),
        outer.height() < 0 ? asked.height() + frame.height() : outer.height());
    settles([&] { return serverOuterSize(*m_window) == expected; });
    QCOMPARE(serverOuterSize(*m_window), expected);
    QTRY_COMPARE(m_window->frameGeometry().size(), expected);
    checkViewFrame();
}

QTEST_MAIN(TestWmFrameE2e)
#include "tst_wmframe_e2e.moc"
