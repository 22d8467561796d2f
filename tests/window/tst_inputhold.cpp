#include "intents/intentqueue.h"
#include "main_window/inputhold.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;
using Kind = Foreseen::Kind;

// What the input hold foresees of a click on a cell button held behind a reading, against what the click
// does once delivered: a button clicks when the press and the release are both on it, whichever of them
// came while the queue held its input back.
class TestInputHold : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heldReleaseIsForeseenAsItsClick_data();
    void heldReleaseIsForeseenAsItsClick();
};

void TestInputHold::heldReleaseIsForeseenAsItsClick_data()
{
    // Words: "hold" starts a reading, "free" ends it; "press:" and "release:" a left button through the
    // window system, on the next or the previous cell button or elsewhere. The last release is held.
    QTest::addColumn<QString>("script");
    QTest::addColumn<Kind>("foreseen"); // of the last release
    QTest::addColumn<int>("clicks"); // once everything is delivered
    QTest::newRow("both held") << u"hold press:next release:next"_s << Kind::NextCell << 1;
    QTest::newRow("pressed before the reading") << u"press:next hold release:next"_s << Kind::NextCell << 1;
    QTest::newRow("pressed elsewhere before the reading")
        << u"press:elsewhere hold release:next"_s << Kind::Unknown << 0;
    // Each held where it was made, however the pointer moved afterwards.
    QTest::newRow("a click held, then one on the other button")
        << u"hold press:next release:next press:previous release:previous"_s << Kind::PreviousCell << 1;
    // The press of an earlier click was held, its release not: the press that counts is the last one.
    QTest::newRow("a click held earlier, then pressed elsewhere")
        << u"hold press:next free release:next press:elsewhere hold release:next"_s << Kind::Unknown << 1;
}

void TestInputHold::heldReleaseIsForeseenAsItsClick()
{
    QFETCH(QString, script);
    QFETCH(Kind, foreseen);
    QFETCH(int, clicks);
    QWidget window;
    window.resize(400, 300);
    auto *next = new QPushButton(u"next"_s, &window);
    next->setGeometry(10, 10, 80, 30);
    auto *previous = new QPushButton(u"previous"_s, &window);
    previous->setGeometry(100, 10, 80, 30);
    IntentQueue queue;
    InputHold hold(window, queue, InputForesight(window, next, previous));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(next, &QPushButton::clicked);

    std::function<void()> resume;
    for (const QString &word : script.split(u' ')) {
        if (word == u"hold") {
            resume = queue.wait();
        } else if (word == u"free") {
            std::exchange(resume, {})();
        } else {
            QPoint at(300, 200);
            if (word.endsWith(u"next") || word.endsWith(u"previous"))
                at = (word.endsWith(u"next") ? next : previous)->geometry().center();
            if (word.startsWith(u"press"))
                QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at);
            else
                QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at);
        }
    }
    QVERIFY(!queue.foreseen().empty());
    QCOMPARE(queue.foreseen().back().kind, foreseen);
    resume();
    QVERIFY(queue.isIdle());
    QCOMPARE(clicked.size(), clicks);
}

QTEST_MAIN(TestInputHold)
#include "tst_inputhold.moc"
