/*
 * Steps playback by hand 10,000 times through three dropped pictures, starting over whenever it
 * ends, and checks that the process's resident memory hardly grows after the first 1,000 steps.
 */
#include "windowtesting.h"

#include "procstatus.h"

#include "playback/playbackmodel.h"
#include "viewer/thumbnailview.h"

#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <malloc.h>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool MemoryIsMeasurable = false; // the sanitizer's quarantine keeps freed memory on purpose
#else
constexpr bool MemoryIsMeasurable = true;
#endif

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tenThousandPlaybackSteps();
};

void TestSoak::tenThousandPlaybackSteps()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto window = showWindow();
    dropFiles(thumbnail(*window),
        {save(dir, u"a.png"_s, burst(4, 4, QSize(40, 30), 0)),
            save(dir, u"b.jpg"_s, burst(4, 4, QSize(40, 30), 16)),
            save(dir, u"c.png"_s, burst(3, 3, QSize(50, 40), 32))});
    PlaybackModel &playback = window->playback();
    auto play = [&] {
        playback.toggle();
        timer(*window)->stop(); // the steps are driven by hand
    };
    play();

    qint64 afterFirstThousand = 0;
    int restarts = 0;
    for (int step = 1; step <= 10000; ++step) {
        playback.tick();
        QVERIFY(settle(*window));
        if (!window->state().Playing) { // after the last cell of the last file
            QTest::mouseClick(control<QPushButton>(*window, "BtnRESET"), Qt::LeftButton);
            QVERIFY(settle(*window));
            play();
            ++restarts;
        }
        if (step % 100 == 0)
            QCoreApplication::processEvents();
        // The baseline waits for 1,000 steps, so that what the first rounds allocate once and keep
        // does not count as growth.
        if (step == 1000) {
            // Hands the heap's free pages back to the system, here and before the second reading;
            // otherwise memory already freed could still count as resident.
            malloc_trim(0);
            afterFirstThousand = procStatusKiB("VmRSS:");
        }
    }
    malloc_trim(0);
    const qint64 growth = procStatusKiB("VmRSS:") - afterFirstThousand;
    QVERIFY(restarts > 100); // the steps really went through all three files, many times
    qInfo("resident memory after 1000 steps: %lld KiB, growth to step 10000: %lld KiB", afterFirstThousand,
        growth);
    // 1,024 KiB over the 9,000 steps in between is about 116 bytes a step: a leak of 120 bytes a
    // step comes to about 1,054 KiB and fails.
    if (MemoryIsMeasurable)
        QVERIFY2(growth < 1024, qPrintable(u"grew by %1 KiB"_s.arg(growth)));
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
