/*
 * Drives the main window through its own controls and checks how the grid boxes, the playback
 * timer and the reading of files act on one another. Test pictures are written to a temporary
 * directory and dropped on the thumbnail; results are read back from the labels, the play button's
 * icon, the timer and the window's state. The click and tick helpers settle the window before they
 * return, so that a check after them sees the finished state. The last two tests leave a reading
 * unfinished on purpose, to check that input given meanwhile is held and then delivered in order.
 */
#include "windowtesting.h"

#include "main_window/updown.h"
#include "playback/imagelist.h"
#include "playback/playbackmodel.h"
#include "resources/resourcepictures.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace windowtesting;

// Controls are looked up by object name, so renaming one in the window breaks these tests at run
// time, not when compiling. The QVERIFY inside a void helper returns from that helper alone: the
// test is marked failed, but its body runs on.
class TestGridAndPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void unusableCountBecomesOne_data();
    void unusableCountBecomesOne();
    void typingSplitsAtEveryKey();
    void gridSpinners();
    void playsThroughEveryReadableFile();
    void oneCellGridMovesOnEveryTick();
    void lockWhilePlayingAndResetUnlocks();
    void intervalCheck_data();
    void intervalCheck();
    void intervalWhilePlayingAndStopped();
    void intervalSpinnerCountsFromItsOwnValue();
    void untakeableIntervalStillPlays();
    void stepsAndDropsDuringPlayback();
    void closingWhilePlayingEndsWithoutAnotherTick();
    void escapePressesThePlayButton();
    void typingDuringAReadingWaitsForIt_data();
    void typingDuringAReadingWaitsForIt();
    void playDuringAReadingLocksTheGridFirst_data();
    void playDuringAReadingLocksTheGridFirst();

private:
    QLineEdit *box(const char *name) const { return control<QLineEdit>(*m_window, name); }
    QString label(const char *name) const { return control<QLabel>(*m_window, name)->text(); }
    void click(const char *name)
    {
        QTest::mouseClick(control<QPushButton>(*m_window, name), Qt::LeftButton);
        QVERIFY(settle(*m_window));
    }
    // The arrow is searched for inside the named spinner, as "up" and "down" are names that
    // several spinners share.
    void clickArrow(const char *spinner, const char *arrow)
    {
        QTest::mouseClick(control<QToolButton>(*control<UpDown>(*m_window, spinner), arrow), Qt::LeftButton);
        QVERIFY(settle(*m_window));
    }
    // Advances playback by one step without the timer. A step may move on to another file, hence
    // the settling before anything is checked.
    void tick()
    {
        m_window->playback().tick();
        QVERIFY(settle(*m_window));
    }
    // Tells the face by its pixels: the button's icon and the expected picture are rendered at the
    // same size and compared. An index other than Stop is compared with the play face.
    bool showsFace(int index) const
    {
        const QSize size(37, 23);
        const QString face = index == ImageList::Stop ? u"koma_stop"_s : u"koma_play"_s;
        return control<QPushButton>(*m_window, "koma")->icon().pixmap(size).toImage()
            == resourcepictures::icon(face).pixmap(size).toImage();
    }
    // True only if both boxes and both spinners are enabled. Its negation therefore proves that at
    // least one of the four is locked, not that all are.
    bool gridUnlocked() const
    {
        for (const char *name : {"TextTate", "UpDownTate", "TextYoko", "UpDownYoko"}) {
            if (!control<QWidget>(*m_window, name)->isEnabled())
                return false;
        }
        return true;
    }
    QStringList dropTextAndTwoPictures();
    // Drops the pictures on the thumbnail and leaves them being read: the reading's answer comes through
    // the event loop, which runs only once the test settles the window.
    void startReading(const QStringList &files)
    {
        dragAndDrop(thumbnail(*m_window), fileUrls(files), Qt::CopyAction);
        QVERIFY(!m_window->isIdle());
    }

    // Declared before the window so that it is destroyed after it: the files outlive the window
    // that shows them.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
};

// Qt Test runs this before each test function and each data row, so no grid, interval or playing
// state carries over.
void TestGridAndPlayback::init()
{
    // Replacing the pointer deletes the previous directory with its pictures. The previous window
    // goes only once the new one has been shown.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = showWindow();
}

QStringList TestGridAndPlayback::dropTextAndTwoPictures()
{
    // The text file comes first and cannot be shown, so the first picture counts as file 2 of 3.
    // Both pictures are 24 by 24 pixels, 4 by 4 cells of 6, and the 100 sets the colours of c.png
    // apart from those of b.png. The paths are returned in this order: index 2 is c.png.
    const QStringList files {writeFile(*m_dir, u"a.txt"_s, "text"_ba),
        save(*m_dir, u"b.png"_s, burst(4, 4, QSize(6, 6))),
        save(*m_dir, u"c.png"_s, burst(4, 4, QSize(6, 6), 100))};
    dropFiles(thumbnail(*m_window), files);
    return files;
}

void TestGridAndPlayback::unusableCountBecomesOne_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("columns");
    QTest::addRow("emptied") << QString() << u"1"_s << 1;
    QTest::addRow("zero") << u"0"_s << u"1"_s << 1;
    QTest::addRow("negative") << u"-3"_s << u"1"_s << 1;
    // Halves go to the even neighbour: 0.5 gives 0, which is unusable and becomes 1, while 2.5
    // gives 2 and 3.5 gives 4.
    QTest::addRow("0.5 rounds to 0") << u"0.5"_s << u"1"_s << 1;
    QTest::addRow("word") << u"many"_s << u"1"_s << 1;
    QTest::addRow("above 32767") << u"40000"_s << u"1"_s << 1;
    QTest::addRow("2.5 stays as typed, cuts 2") << u"2.5"_s << u"2.5"_s << 2;
    QTest::addRow("3.5 cuts 4") << u"3.5"_s << u"3.5"_s << 4;
    // The spinner stops at 30, but a typed number may go beyond it.
    QTest::addRow("above the spinner's bound") << u"45"_s << u"45"_s << 45;
}

void TestGridAndPlayback::unusableCountBecomesOne()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, columns);
    dropTextAndTwoPictures();
    box("TextTate")->setText(typed);
    QCOMPARE(box("TextTate")->text(), shown);
    // The rows are still at their initial 4. For "2.5" that makes 2 * 4 = 8 cells, each 24 / 2 =
    // 12 pixels wide; for "45" it makes 180 cells, with a width of 24 / 45 = 0 in whole pixels.
    QCOMPARE(label("labelMaxNum"), QString::number(columns * 4));
    QCOMPARE(cellView(*m_window)->innerSize().width(), 24 / columns);

    box("TextYoko")->setText(typed);
    QCOMPARE(box("TextYoko")->text(), shown);
    // The rows box corrects its text by the same rules, so the same input in both gives a square
    // grid: "2.5" gives 2 * 2 = 4 cells.
    QCOMPARE(label("labelMaxNum"), QString::number(columns * columns));
}

void TestGridAndPlayback::typingSplitsAtEveryKey()
{
    dropTextAndTwoPictures();
    QLineEdit *columns = box("TextTate");
    columns->setFocus();
    // With the 4 selected, the first key replaces it; otherwise the box would read "41" after it.
    columns->selectAll();
    QStringList cuts;
    // The label is read inside the signal, which shows that the grid has been cut anew by the time
    // this slot runs, and not later through the event loop.
    connect(columns, &QLineEdit::textChanged, this, [&] { cuts.append(label("labelMaxNum")); });
    QTest::keyClick(columns, Qt::Key_1);
    QTest::keyClick(columns, Qt::Key_2);
    QCOMPARE(columns->text(), u"12"_s);
    QCOMPARE(cuts, (QStringList {u"4"_s, u"48"_s})); // one column, then twelve
    // Deleting everything puts "1" back at once.
    QTest::keyClick(columns, Qt::Key_Backspace);
    // The first Backspace leaves "1", the second empties the box, which is then corrected to "1":
    // 1 * 4 = 4 cells.
    QTest::keyClick(columns, Qt::Key_Backspace);
    QCOMPARE(columns->text(), u"1"_s);
    QCOMPARE(label("labelMaxNum"), u"4"_s);
}

void TestGridAndPlayback::gridSpinners()
{
    dropTextAndTwoPictures();
    clickArrow("UpDownTate", "up");
    QCOMPARE(box("TextTate")->text(), u"5"_s);
    QCOMPARE(label("labelMaxNum"), u"20"_s);
    for (int i = 0; i < 40; ++i)
        clickArrow("UpDownTate", "up");
    // From 5, forty more clicks would reach 45; the spinner stops at 30. The rows stop at 20, so
    // the largest grid the spinners give is 30 * 20 = 600 cells.
    QCOMPARE(box("TextTate")->text(), u"30"_s);
    for (int i = 0; i < 40; ++i)
        clickArrow("UpDownYoko", "up");
    QCOMPARE(box("TextYoko")->text(), u"20"_s);
    QCOMPARE(label("labelMaxNum"), u"600"_s);
    for (int i = 0; i < 40; ++i)
        clickArrow("UpDownYoko", "down");
    QCOMPARE(box("TextYoko")->text(), u"1"_s);
    // The grid spinners count on from a number typed into their box.
    box("TextTate")->setText(u"10"_s);
    clickArrow("UpDownTate", "up");
    QCOMPARE(box("TextTate")->text(), u"11"_s);
}

// Lets the real timer run to the end: at 100 ms a tick, the 32 cells take a little over three
// seconds, well within the ten allowed.
void TestGridAndPlayback::playsThroughEveryReadableFile()
{
    dropTextAndTwoPictures();
    box("textInterval")->setText(u"0.1"_s);
    QCOMPARE(timer(*m_window)->interval(), 100);
    QVERIFY(showsFace(ImageList::Play));

    click("koma");
    QVERIFY(m_window->state().Playing);
    QVERIFY(timer(*m_window)->isActive());
    QCOMPARE(timer(*m_window)->timerType(), Qt::PreciseTimer);
    QVERIFY(showsFace(ImageList::Stop));
    QVERIFY(!gridUnlocked());

    // 16 cells of the first picture, 16 of the second, then the tick that stops.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->state().Playing, 10000);
    // Playback ends on the last file, put back to its first cell: the colour is that of cell 0 of
    // c.png, and the text file still counts in "3/3".
    QCOMPARE(label("labelPicNum"), u"1/16"_s);
    QCOMPARE(label("labelFileNum"), u"3/3"_s);
    QCOMPARE(shownColour(*m_window), cellColour(100));
    QVERIFY(!timer(*m_window)->isActive());
    QVERIFY(showsFace(ImageList::Play));
    QVERIFY(gridUnlocked());
}

void TestGridAndPlayback::oneCellGridMovesOnEveryTick()
{
    dropTextAndTwoPictures();
    // With one cell to a picture a tick has no cell left to go to, so the first tick moves from
    // b.png to c.png and the second, with no file after it, stops playback.
    box("TextTate")->setText(u"1"_s);
    box("TextYoko")->setText(u"1"_s);
    click("koma");
    // Only the timer is stopped; the playing state stays set, so the ticks made by hand still
    // count as playback.
    timer(*m_window)->stop(); // drive the ticks by hand
    tick();
    QCOMPARE(label("labelFileNum"), u"3/3"_s);
    QCOMPARE(label("labelPicNum"), u"1/1"_s);
    QVERIFY(m_window->state().Playing);
    tick();
    QVERIFY(!m_window->state().Playing);
    QVERIFY(showsFace(ImageList::Play));
}

void TestGridAndPlayback::lockWhilePlayingAndResetUnlocks()
{
    dropTextAndTwoPictures();
    click("koma");
    QVERIFY(!gridUnlocked());
    // Playback locks the grid only: the interval may be changed while it runs.
    QVERIFY(control<QWidget>(*m_window, "UpDownInterval")->isEnabled());
    click("BtnRESET");
    QVERIFY(gridUnlocked());
    QVERIFY(m_window->state().Playing); // playback goes on from the first file's cell 0
    // The text file is passed over, so the first file shown is the second of three.
    QCOMPARE(label("labelFileNum"), u"2/3"_s);
    click("koma");
    QVERIFY(!m_window->state().Playing);
    QVERIFY(gridUnlocked());
}

void TestGridAndPlayback::intervalCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("ms");
    QTest::addRow("0.1") << u"0.1"_s << u"0.1"_s << 100;
    QTest::addRow("0.09 below the bound") << u"0.09"_s << u"0.5"_s << 500;
    QTest::addRow("1") << u"1"_s << u"1"_s << 1000;
    QTest::addRow("emptied") << QString() << u"0.5"_s << 500;
    QTest::addRow("word") << u"slow"_s << u"0.5"_s << 500;
    QTest::addRow("negative") << u"-2"_s << u"0.5"_s << 500;
    // 0.1875 and 0.3125 are exact in binary, so 187.5 and 312.5 ms are true halves. They go to the
    // even neighbour, one up and one down, which rounding halves up would not give.
    QTest::addRow("0.1875 to even 188") << u"0.1875"_s << u"0.1875"_s << 188;
    QTest::addRow("0.3125 to even 312") << u"0.3125"_s << u"0.3125"_s << 312;
}

void TestGridAndPlayback::intervalCheck()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, ms);
    // Sets 2000 ms first, an interval no row expects, so that a match can come only from the typed
    // text. It also makes the next setText a change, without which textChanged would not be
    // emitted.
    box("textInterval")->setText(u"2"_s);
    box("textInterval")->setText(typed);
    QCOMPARE(box("textInterval")->text(), shown);
    QCOMPARE(timer(*m_window)->interval(), ms);
    QVERIFY(!timer(*m_window)->isActive()); // the check never starts the timer
}

void TestGridAndPlayback::intervalWhilePlayingAndStopped()
{
    dropTextAndTwoPictures();
    box("textInterval")->setText(u"3"_s);
    QVERIFY(!timer(*m_window)->isActive());
    click("koma");
    QCOMPARE(timer(*m_window)->interval(), 3000);
    // A new interval takes effect on the running timer, with no need to stop and start playback.
    box("textInterval")->setText(u"0.2"_s);
    QVERIFY(timer(*m_window)->isActive());
    QCOMPARE(timer(*m_window)->interval(), 200);
}

void TestGridAndPlayback::intervalSpinnerCountsFromItsOwnValue()
{
    box("textInterval")->setText(u"3"_s);
    // The spinner counts in tenths of a second: 5 goes to 6, shown as "0.6", and the typed 3 is
    // overwritten.
    clickArrow("UpDownInterval", "up"); // from its own 5, not from the typed 3
    QCOMPARE(box("textInterval")->text(), u"0.6"_s);
    QCOMPARE(timer(*m_window)->interval(), 600);
    for (int i = 0; i < 120; ++i)
        clickArrow("UpDownInterval", "up");
    // 6 + 120 would be 126, but the spinner stops at 100, ten seconds. The 95 clicks down then
    // lead to 5; had the surplus clicks been counted, they would end at 31.
    QCOMPARE(box("textInterval")->text(), u"10"_s);
    QCOMPARE(timer(*m_window)->interval(), 10000);
    for (int i = 0; i < 95; ++i)
        clickArrow("UpDownInterval", "down");
    QCOMPARE(box("textInterval")->text(), u"0.5"_s);
}

void TestGridAndPlayback::untakeableIntervalStillPlays()
{
    dropTextAndTwoPictures();
    box("textInterval")->setText(u"0.25"_s);
    box("textInterval")->setText(u"1e30"_s); // a number, but no count of milliseconds the timer takes
    QCOMPARE(box("textInterval")->text(), u"1e30"_s);
    // The text stays as typed while the timer keeps the last interval it could take, 0.25 s, and
    // playback starts with that.
    QCOMPARE(timer(*m_window)->interval(), 250);
    click("koma");
    QVERIFY(m_window->state().Playing);
    QVERIFY(timer(*m_window)->isActive());
    QCOMPARE(timer(*m_window)->interval(), 250);
}

void TestGridAndPlayback::stepsAndDropsDuringPlayback()
{
    dropTextAndTwoPictures();
    click("koma");
    timer(*m_window)->stop();
    timer(*m_window)->start(60000); // playing, but no tick comes in the way
    click("BtnNEXT");
    click("BtnNextFile");
    QCOMPARE(label("labelFileNum"), u"3/3"_s);
    // The file step starts the next picture at its first cell, whatever cell the step before it
    // had reached.
    QCOMPARE(label("labelPicNum"), u"1/16"_s);
    QVERIFY(m_window->state().Playing);
    const QString other = save(*m_dir, u"d.png"_s, burst(2, 2, QSize(12, 12), 40));
    dropFiles(thumbnail(*m_window), {other});
    QVERIFY(m_window->state().Playing);
    QVERIFY(timer(*m_window)->isActive());
    QCOMPARE(label("labelFileNum"), u"1/1"_s);
    // A drop unlocks the grid as a reset does, though playback goes on with the new file.
    QVERIFY(gridUnlocked());
}

void TestGridAndPlayback::closingWhilePlayingEndsWithoutAnotherTick()
{
    dropTextAndTwoPictures();
    box("textInterval")->setText(u"0.1"_s);
    click("koma");
    QSignalSpy ticks(timer(*m_window), &QTimer::timeout);
    QTRY_VERIFY(ticks.count() >= 1);
    // Closes from within the event loop started below: exec() returns 0 once the last window has
    // closed.
    QTimer::singleShot(0, m_window.get(), [this] { m_window->close(); });
    // Ends the loop after five seconds if closing does not, so that the test fails with 99 instead
    // of hanging.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
    const qsizetype atClose = ticks.count();
    // Three intervals of 100 ms, long enough for a timer still running to tick again.
    QTest::qWait(300);
    QCOMPARE(ticks.count(), atClose);
}

void TestGridAndPlayback::escapePressesThePlayButton()
{
    QTest::keyClick(box("textInterval"), Qt::Key_Escape); // nothing to play yet: the button is disabled
    QVERIFY(!m_window->state().Playing);
    dropTextAndTwoPictures();
    QTest::keyClick(box("textInterval"), Qt::Key_Escape);
    QVERIFY(m_window->state().Playing);
    // Playback has locked the grid by now, yet Escape given to one of its boxes still reaches the
    // play button and stops it.
    QTest::keyClick(box("TextTate"), Qt::Key_Escape);
    QVERIFY(!m_window->state().Playing);
}

void TestGridAndPlayback::typingDuringAReadingWaitsForIt_data()
{
    QTest::addColumn<bool>("composed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cells");
    // The emptied box is corrected to "1" before the 3 is typed after it.
    QTest::newRow("keys") << false << u"13"_s << u"52"_s;
    // An input method's text replaces the selection.
    QTest::newRow("an input method's text") << true << u"3"_s << u"12"_s;
}

void TestGridAndPlayback::typingDuringAReadingWaitsForIt()
{
    // The keys reach the box once the file is read, as they would had the reading held the window.
    QFETCH(bool, composed);
    QFETCH(QString, typed);
    QFETCH(QString, cells);
    const QStringList files = dropTextAndTwoPictures();
    startReading({files.at(2)});
    QLineEdit *columns = box("TextTate");
    columns->setFocus();
    columns->selectAll();
    if (composed) {
        QInputMethodEvent commit;
        commit.setCommitString(u"3"_s);
        // Sent to the focus object, as an input method's text goes to whatever has the focus, here
        // the columns box.
        QCoreApplication::sendEvent(QApplication::focusObject(), &commit);
    } else {
        QTest::keyClick(columns, Qt::Key_Backspace);
        QTest::keyClick(columns, Qt::Key_3);
    }
    QCOMPARE(columns->text(), u"4"_s); // nothing delivered yet
    QVERIFY(settle(*m_window));
    QCOMPARE(columns->text(), typed);
    QCOMPARE(label("labelMaxNum"), cells);
    // The held text counts as typed: the spinner goes on from it, 13 to 14 or 3 to 4.
    clickArrow("UpDownTate", "up");
    QCOMPARE(columns->text(), QString::number(typed.toInt() + 1));
}

void TestGridAndPlayback::playDuringAReadingLocksTheGridFirst_data()
{
    QTest::addColumn<bool>("composed");
    QTest::newRow("a key") << false;
    // An input method commits its text to the control with the focus, not as a key the window system
    // sends: it waits all the same.
    QTest::newRow("an input method's text") << true;
}

// Checks that held input keeps its order: the click on play comes before the typing, so the grid
// is locked by the time the text is delivered and the box must not take it.
void TestGridAndPlayback::playDuringAReadingLocksTheGridFirst()
{
    QFETCH(bool, composed);
    const QStringList files = dropTextAndTwoPictures();
    QLineEdit *columns = box("TextTate");
    columns->setFocus();
    startReading({files.at(2)});
    // Through the window system, as a user clicks: the focus stays in the box until the click is delivered.
    auto *play = control<QPushButton>(*m_window, "koma");
    QTest::mouseClick(
        m_window->windowHandle(), Qt::LeftButton, {}, play->mapTo(m_window.get(), QPoint(4, 4)));
    QVERIFY(gridUnlocked()); // the click waits for the reading
    QCOMPARE(QApplication::focusObject(), columns);
    if (composed) {
        QInputMethodEvent commit;
        commit.setCommitString(u"2"_s);
        QCoreApplication::sendEvent(QApplication::focusObject(), &commit);
    } else {
        QTest::keyClick(columns, Qt::Key_2);
    }
    QCOMPARE(columns->text(), u"4"_s); // nothing delivered yet
    QVERIFY(settle(*m_window));
    QVERIFY(m_window->state().Playing);
    QVERIFY(!gridUnlocked());
    // The box still holds its 4 and the grid its 4 * 4 = 16 cells. Had the text gone first, the
    // columns would have changed before the lock.
    QCOMPARE(columns->text(), u"4"_s);
    QCOMPARE(label("labelMaxNum"), u"16"_s);
}

QTEST_MAIN(TestGridAndPlayback)
#include "tst_gridandplayback.moc"
