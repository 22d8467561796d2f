/*
 * Drives the playback model by hand over a fixture of connected models: the tests press the play
 * button with `toggle`, give ticks with `tick` and change the pace with `intervalEdited` or
 * `spinnerChanged`. After each step they compare the screen text, the grid lock, the signals sent
 * and the state of the model's own timer. No test waits for that timer to fire, so the number of
 * ticks is known exactly. Each test builds its own models, so none depends on another having run.
 */
#include "playback/playbackmodel.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "modelfixture.h"

using namespace Qt::StringLiterals;

using Outcomes = QList<Status>;

namespace {

// The model's timer, found by its name as the window's tests find controls.
template<typename M>
QTimer &timer(M &m)
{
    // The `template` keyword is needed because the type of `m.playback` depends on M; without it
    // the `<` would be parsed as less-than.
    auto *found = m.playback.template findChild<QTimer *>(u"Timer1"_s);
    // QVERIFY leaves a function by a bare return, which does not fit one that returns a reference,
    // so a missing timer ends the whole run here.
    if (!found)
        qFatal("no timer named Timer1");
    return *found;
}

} // namespace

class TestPlaybackModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toggleStartsAndStops();
    void toggleGoesOnWhenTheGridCannotBeCut();
    // Qt Test calls the slot with the `_data` suffix first, then runs the slot of the same name
    // once for each row.
    void ticks_data();
    void ticks();
    void dropAndResetDuringPlayback();
    void intervalCheck_data();
    void intervalCheck();
    void spinner_data();
    void spinner();
    void intervalChangeWhilePlayingChangesThePace();
    void intervalChangeWhileStoppedWaitsForTheStart();
};

// Starting and stopping both keep the cell while the grid around it changes: index 2 reads 3/8
// after the start and 3/16 after the stop.
void TestPlaybackModel::toggleStartsAndStops()
{
    Models m;
    QSignalSpy playing(&m.playback, &PlaybackModel::playingChanged);
    QSignalSpy cuts(&m.viewer, &ViewerModel::cut);
    m.drop({L, L});
    m.viewer.nextCell();
    m.viewer.nextCell();
    QCOMPARE(timer(m).objectName(), u"Timer1"_s);
    QVERIFY(!m.playback.isPlaying());
    QVERIFY(!timer(m).isActive());
    // Drops the cuts made so far, so the counts below are 1 after the start and 2 after the stop.
    cuts.clear();

    // Both ways the picture is cut anew with the counts now in the boxes.
    m.setGridTexts(u"2"_s, u"4"_s);
    m.playback.toggle();
    QCOMPARE(cuts.count(), 1);
    QCOMPARE(m.state().MaxNum, 8);
    QCOMPARE(m.lastCounters(), u"3/8 1/2"_s);
    QVERIFY(m.playback.isPlaying());
    QVERIFY(m.state().Playing);
    QCOMPARE(playing.count(), 1);
    QCOMPARE(playing.at(0).at(0).toBool(), true);
    QVERIFY(m.grid.isLocked());
    QVERIFY(timer(m).isActive());
    QVERIFY(!timer(m).isSingleShot());
    // No interval was entered, so this is the default of half a second.
    QCOMPARE(timer(m).interval(), 500);

    m.setGridTexts(u"4"_s, u"4"_s);
    m.playback.toggle();
    QCOMPARE(cuts.count(), 2);
    QCOMPARE(m.state().MaxNum, 16);
    QCOMPARE(m.lastCounters(), u"3/16 1/2"_s);
    QVERIFY(!m.playback.isPlaying());
    QVERIFY(!m.state().Playing);
    QCOMPARE(playing.count(), 2);
    QCOMPARE(playing.at(1).at(0).toBool(), false);
    QVERIFY(!m.grid.isLocked());
    QVERIFY(!timer(m).isActive());
}

// Counts that cannot be cut block neither the start nor the stop; the boxes still hold 200 x 200
// when the second toggle comes.
void TestPlaybackModel::toggleGoesOnWhenTheGridCannotBeCut()
{
    Models m;
    m.drop({L});
    m.setGridTexts(u"200"_s, u"200"_s);
    m.playback.toggle();
    QVERIFY(m.playback.isPlaying());
    QVERIFY(timer(m).isActive());
    // The 4 x 4 grid stays in force.
    m.playback.tick();
    QCOMPARE(m.screen(), u"f0c1 2/16 1/1"_s);
    m.playback.toggle();
    QVERIFY(!m.playback.isPlaying());
    QVERIFY(!timer(m).isActive());
}

void TestPlaybackModel::ticks_data()
{
    QTest::addColumn<Outcomes>("outcomes");
    QTest::addColumn<int>("grid"); // the pictures' grid, and the cut: grid x grid
    // A screen reads picture and cell counted from 0, then cell/cells and file/files counted from
    // 1. The picture can lag behind the file: "f1c0 1/1 3/4" is the third file with the second
    // one's picture.
    QTest::addColumn<QStringList>("screens"); // after each tick; the last tick stops playback

    QTest::addRow("through the cells into the next readable file")
        << Outcomes {L, I, L} << 2
        << QStringList {u"f0c1 2/4 1/3"_s, u"f0c2 3/4 1/3"_s, u"f0c3 4/4 1/3"_s, u"f2c0 1/4 3/3"_s,
               u"f2c1 2/4 3/3"_s, u"f2c2 3/4 3/3"_s, u"f2c3 4/4 3/3"_s, u"f2c0 1/4 3/3"_s};
    // An unopenable file is taken too: the picture held before is cut again.
    QTest::addRow("1x1 moves on every tick") << Outcomes {L, L, O,
        L} << 1 << QStringList {u"f1c0 1/1 2/4"_s, u"f1c0 1/1 3/4"_s, u"f3c0 1/1 4/4"_s, u"f3c0 1/1 4/4"_s};
    // The stop stays on the last file taken, at its first cell.
    QTest::addRow("no readable file after the last one taken")
        << Outcomes {L, L, I, I} << 2
        << QStringList {u"f0c1 2/4 1/4"_s, u"f0c2 3/4 1/4"_s, u"f0c3 4/4 1/4"_s, u"f1c0 1/4 2/4"_s,
               u"f1c1 2/4 2/4"_s, u"f1c2 3/4 2/4"_s, u"f1c3 4/4 2/4"_s, u"f1c0 1/4 2/4"_s};
    // The very first tick finds neither a next cell nor a next file, so it is also the stopping
    // one.
    QTest::addRow("one file of one cell") << Outcomes {L} << 1 << QStringList {u"f0c0 1/1 1/1"_s};
}

void TestPlaybackModel::ticks()
{
    QFETCH(Outcomes, outcomes);
    QFETCH(int, grid);
    QFETCH(QStringList, screens);

    Models m;
    const QString count = QString::number(grid);
    m.setGridTexts(count, count);
    m.drop(outcomes, grid, grid);
    m.playback.toggle();
    // Made after the start, so the single signal expected at the end is the one for the stop.
    QSignalSpy playing(&m.playback, &PlaybackModel::playingChanged);

    for (qsizetype i = 0; i < screens.size(); ++i) {
        m.playback.tick();
        QCOMPARE(m.screen(), screens.at(i));
        // The timer must run on after every tick but the final one, which catches both an early
        // and a late stop.
        const bool last = i == screens.size() - 1;
        QCOMPARE(m.playback.isPlaying(), !last);
        QCOMPARE(timer(m).isActive(), !last);
    }
    QCOMPARE(playing.count(), 1);
    QCOMPARE(m.state().PicNum, 0);
    QVERIFY(!m.grid.isLocked());
}

// The lock and the playing state are separate: a new list or a reset frees the grid boxes without
// stopping the timer.
void TestPlaybackModel::dropAndResetDuringPlayback()
{
    Models m;
    m.drop({L, L});
    m.playback.toggle();
    m.playback.tick();
    QVERIFY(m.grid.isLocked());

    // The new list takes over at its first cell; the grid boxes are usable again while playback runs on.
    m.drop({I, L});
    QVERIFY(m.playback.isPlaying());
    QVERIFY(timer(m).isActive());
    QVERIFY(!m.grid.isLocked());
    QCOMPARE(m.screen(), u"f1c0 1/16 2/2"_s);
    m.playback.tick();
    QCOMPARE(m.screen(), u"f1c1 2/16 2/2"_s);

    // A stop and a new start lock the grid again, which the drop had unlocked; otherwise the
    // unlock by the reset could not be seen.
    m.playback.toggle();
    m.playback.toggle();
    QVERIFY(m.grid.isLocked());
    m.files.firstFile();
    QVERIFY(m.playback.isPlaying());
    QVERIFY(!m.grid.isLocked());
    QCOMPARE(m.screen(), u"f1c0 1/16 2/2"_s);
}

void TestPlaybackModel::intervalCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("written"); // what the box is told to show
    // In milliseconds. 500 means the text was refused and replaced by 0.5, 2000 that the interval
    // set beforehand was kept.
    QTest::addColumn<int>("interval");

    QTest::addRow("0.1 passes") << u"0.1"_s << QStringList() << 100;
    QTest::addRow("1") << u"1"_s << QStringList() << 1000;
    QTest::addRow("blanks around") << u" 0.25 "_s << QStringList() << 250;
    QTest::addRow("0.09") << u"0.09"_s << QStringList {u"0.5"_s} << 500;
    QTest::addRow("empty") << QString() << QStringList {u"0.5"_s} << 500;
    QTest::addRow("word") << u"fast"_s << QStringList {u"0.5"_s} << 500;
    QTest::addRow("negative") << u"-1"_s << QStringList {u"0.5"_s} << 500;
    QTest::addRow("zero") << u"0"_s << QStringList {u"0.5"_s} << 500;
    QTest::addRow("too large for single precision") << u"1e39"_s << QStringList {u"0.5"_s} << 500;
    // Halves go to the even count.
    QTest::addRow("0.1875") << u"0.1875"_s << QStringList() << 188;
    // Both fractions are exact in binary, so the halves are real: 187.5 goes up to 188 and 312.5
    // down to 312.
    QTest::addRow("0.3125") << u"0.3125"_s << QStringList() << 312;
    // More milliseconds than the timer counts: the interval in force stays.
    QTest::addRow("1e30") << u"1e30"_s << QStringList() << 2000;
    QTest::addRow("just over 32 bits") << u"2147484"_s << QStringList() << 2000;
}

void TestPlaybackModel::intervalCheck()
{
    QFETCH(QString, text);
    QFETCH(QStringList, written);
    QFETCH(int, interval);

    Models m;
    // A start value other than the default tells an interval left alone (2000) from a fallback
    // (500).
    m.playback.intervalEdited(u"2"_s);
    QCOMPARE(timer(m).interval(), 2000);
    QSignalSpy texts(&m.playback, &PlaybackModel::intervalTextChanged);

    m.playback.intervalEdited(text);
    QStringList shown;
    for (const QList<QVariant> &args : texts)
        shown << args.at(0).toString();
    // An empty list means the box keeps the text as typed, which also holds for counts too large
    // for the timer.
    QCOMPARE(shown, written);
    QCOMPARE(timer(m).interval(), interval);
    QVERIFY(!timer(m).isActive());
}

void TestPlaybackModel::spinner_data()
{
    QTest::addColumn<int>("tenths");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<int>("interval");

    QTest::addRow("6") << 6 << QStringList {u"0.6"_s} << 600;
    QTest::addRow("1") << 1 << QStringList {u"0.1"_s} << 100;
    // Whole seconds are written without a decimal part: 10 tenths give "1", not "1.0".
    QTest::addRow("10") << 10 << QStringList {u"1"_s} << 1000;
    QTest::addRow("15") << 15 << QStringList {u"1.5"_s} << 1500;
    QTest::addRow("100") << 100 << QStringList {u"10"_s} << 10000;
    // The written 0 is rejected in turn.
    QTest::addRow("0") << 0 << QStringList {u"0"_s, u"0.5"_s} << 500;
}

void TestPlaybackModel::spinner()
{
    QFETCH(int, tenths);
    QFETCH(QStringList, written);
    QFETCH(int, interval);

    Models m;
    m.playback.intervalEdited(u"2"_s);
    QSignalSpy texts(&m.playback, &PlaybackModel::intervalTextChanged);
    // The spinner counts tenths of a second, so 15 is written as 1.5 and sets 1500 ms.
    m.playback.spinnerChanged(tenths);
    QStringList shown;
    for (const QList<QVariant> &args : texts)
        shown << args.at(0).toString();
    QCOMPARE(shown, written);
    QCOMPARE(timer(m).interval(), interval);
    QVERIFY(!timer(m).isActive());
}

void TestPlaybackModel::intervalChangeWhilePlayingChangesThePace()
{
    Models m;
    m.drop({L});
    m.playback.toggle();
    QCOMPARE(timer(m).interval(), 500);

    m.playback.intervalEdited(u"0.2"_s);
    QVERIFY(timer(m).isActive());
    QCOMPARE(timer(m).interval(), 200);
    // The new pace applies to the tick already pending, not only to the one after it. An inactive
    // timer would report -1 and pass, hence the check for activity before.
    QVERIFY(timer(m).remainingTime() <= 200);
    m.playback.spinnerChanged(30);
    QVERIFY(timer(m).isActive());
    QCOMPARE(timer(m).interval(), 3000);
    // Even a refused text leaves playback running, at the default pace.
    m.playback.intervalEdited(QString());
    QVERIFY(timer(m).isActive());
    QCOMPARE(timer(m).interval(), 500);
}

void TestPlaybackModel::intervalChangeWhileStoppedWaitsForTheStart()
{
    Models m;
    m.drop({L});
    m.playback.intervalEdited(u"0.2"_s);
    QVERIFY(!m.playback.isPlaying());
    QVERIFY(!timer(m).isActive());

    // A count the timer cannot take leaves the start at the interval in force.
    m.playback.intervalEdited(u"1e30"_s);
    m.playback.toggle();
    QVERIFY(timer(m).isActive());
    QCOMPARE(timer(m).interval(), 200);

    m.playback.toggle();
    // Changing the interval after a stop must not wake the timer; the 300 ms only count from the
    // next start.
    m.playback.intervalEdited(u"0.3"_s);
    QVERIFY(!timer(m).isActive());
    m.playback.toggle();
    QCOMPARE(timer(m).interval(), 300);
}

// Needs no display, since only models run here. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPlaybackModel)
#include "tst_playbackmodel.moc"
