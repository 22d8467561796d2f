/*
 * Pins the order in which the queue runs intents while a handling is suspended. An intent calls
 * wait() to suspend the queue and gets back the function that resumes it; what is posted meanwhile
 * is held and runs inside that resume call.
 */
#include "intents/intentqueue.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The queue's own rules, with intents that write what they do into a log.
class TestIntentQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restOfAHandlingComesBeforeWhatWaitsBehindIt();
    void oneTickWaitsAndComesLast();
};

void TestIntentQueue::restOfAHandlingComesBeforeWhatWaitsBehindIt()
{
    IntentQueue queue;
    QStringList log;
    std::function<void()> resumeFirst;
    std::function<void()> resumeSecond;
    queue.post([&] { resumeFirst = queue.wait(); });
    queue.post([&] {
        log.append(u"a"_s);
        resumeSecond = queue.wait(); // a reading, then more of the same handling
        // Posted from within the handling after its wait, so it goes ahead of "b", although "b"
        // was queued earlier.
        queue.post([&] { log.append(u"a, after its reading"_s); });
    });
    queue.post([&] { log.append(u"b"_s); });
    QVERIFY(log.isEmpty());
    resumeFirst();
    QCOMPARE(log, QStringList {u"a"_s});
    resumeSecond();
    QCOMPARE(log, (QStringList {u"a"_s, u"a, after its reading"_s, u"b"_s}));
    QVERIFY(queue.isIdle());
}

void TestIntentQueue::oneTickWaitsAndComesLast()
{
    IntentQueue queue;
    QStringList log;
    std::function<void()> resume;
    queue.post([&] { resume = queue.wait(); });
    queue.postTick([&] { log.append(u"tick 1"_s); });
    queue.post([&] { log.append(u"click"_s); });
    // Takes the place of tick 1, which never runs, and still lets the later "key" go first.
    queue.postTick([&] { log.append(u"tick 2"_s); });
    queue.post([&] { log.append(u"key"_s); });
    QVERIFY(!queue.isIdle());
    resume();
    QCOMPARE(log, (QStringList {u"click"_s, u"key"_s, u"tick 2"_s}));
    QVERIFY(queue.isIdle());
    queue.postTick([&] { log.append(u"tick 3"_s); }); // nothing waits: at once
    QCOMPARE(log.last(), u"tick 3"_s);
}

QTEST_GUILESS_MAIN(TestIntentQueue)
#include "tst_intentqueue.moc"
