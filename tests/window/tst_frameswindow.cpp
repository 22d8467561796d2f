// The frames of an animated GIF as cells in the real window: the menu's two checkable entries, the boxes
// locked while the frames are shown, stepping, playback at the frames' own delays on the real timer, and
// the saves of the frames and of the sheet.
#include "windowtesting.h"

#include "animationmaker.h"
#include "background/backgroundwork.h"
#include "fakedialogs.h"
#include "main_window/viewactions.h"
#include "playback/playbackmodel.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace windowtesting;

// Each test gets a fresh directory and window from init, and most then open the same two files
// through openAnimationAndPicture. What the window shows, plays and saves is compared with
// m_decoded, which is decoded from the same GIF bytes, so no expected picture or delay is written
// down by hand.
class TestFramesWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void entriesOfTheMenu();
    void framesAreCellsThatStepWithTheBoxesLocked();
    void playbackAtTheFramesOwnDelays();
    void framesAndTheirSheetAreSaved();

private:
    // These helpers look the control up on every call, so no pointer to a widget outlives the
    // window that init replaces.
    QLineEdit *box(const char *name) const { return control<QLineEdit>(*m_window, name); }
    QPushButton *button(const char *name) const { return control<QPushButton>(*m_window, name); }
    QString label(const char *name) const { return control<QLabel>(*m_window, name)->text(); }
    QAction *action(const char *name) const { return control<QAction>(*m_window, name); }
    ViewActions *actions() const { return control<ViewActions>(*m_window, "viewActions"); }
    // The cell as the view holds it, before any scaling to the screen's size can enter the
    // comparison.
    QImage shown() const { return cellView(*m_window)->cell().toImage(); }
    void openAnimationAndPicture();
    void framesOn();

    // Declared before the window so that, when the members are destroyed, the window goes first
    // and its files' directory after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    // Not owned: the object is moved into showWindow in init, and the tests use this pointer to
    // set the dialogs' answers and to read the errors told. Use it only while m_window lives.
    FakeDialogs *m_dialogs = nullptr;
    // The reference for the current test: 12 frames of 24 x 16 pixels and one delay in
    // milliseconds for each. It is empty until openAnimationAndPicture has run.
    animationmaker::Decoded m_decoded;
};

void TestFramesWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    auto dialogs = std::make_unique<FakeDialogs>();
    // Taken before the move below, after which the local unique_ptr no longer holds the object.
    m_dialogs = dialogs.get();
    m_window = showWindow(std::move(dialogs));
}

void TestFramesWindow::cleanup()
{
    // Background work may still be running when a test ends or fails early, so the event loop
    // turns until it is done and only then is the window destroyed. The null check covers an init
    // that did not get as far as a window.
    QTRY_VERIFY(!m_window || !m_window->work().isBusy());
    m_window.reset();
}

void TestFramesWindow::openAnimationAndPicture()
{
    const QByteArray gif = animationmaker::gif(12);
    m_decoded = animationmaker::decode(gif);
    QCOMPARE(m_decoded.frames.size(), 12);
    // The order matters: the GIF is file 1 and becomes current, and the still picture, 4 x 4 cells
    // of 10 x 10 pixels, is file 2 with its 16 cells.
    dropFiles(thumbnail(*m_window),
        {writeFile(*m_dir, u"anim.gif"_s, gif), save(*m_dir, u"still.png"_s, burst(4, 4, {10, 10}))});
    QVERIFY(cellView(*m_window)->hasCell());
}

void TestFramesWindow::framesOn()
{
    // Triggering a checkable action toggles it, so this turns the frames on only when they are
    // off. A test that calls it a second time has to trigger the action once in between.
    action("actionFramesAsCells")->trigger();
    QVERIFY(settle(*m_window));
}

void TestFramesWindow::entriesOfTheMenu()
{
    auto *menu = m_window->findChild<QMenu *>(u"cellMenu"_s);
    QVERIFY(menu);
    const QStringList texts {u"ﾌﾚｰﾑをｺﾏとして表示"_s, u"ﾌﾚｰﾑの間隔で再生"_s, u"ｺﾏを1枚の画像として保存"_s};
    const QList<QAction *> entries {
        action("actionFramesAsCells"), action("actionFrameDelays"), action("actionSaveSheet")};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(menu->actions().contains(entries.at(i)));
        QCOMPARE(entries.at(i)->text(), texts.at(i));
    }
    QVERIFY(entries.at(0)->isCheckable());
    QVERIFY(entries.at(1)->isCheckable());
    QVERIFY(!entries.at(2)->isCheckable());
    // Also shows why the files are opened only after the other checks: this one needs the window
    // while it is still empty.
    QVERIFY(!entries.at(2)->isEnabled()); // nothing to save yet
    openAnimationAndPicture();
    // Sends the signal that a menu gives just before it opens, so the entries are brought up to
    // date without a popup that would take over the input.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QVERIFY(entries.at(2)->isEnabled());
}

void TestFramesWindow::framesAreCellsThatStepWithTheBoxesLocked()
{
    openAnimationAndPicture();
    // Off: the first frame, cut by the boxes' 4 x 4 as before, from the picture held (opaque: 24-bit).
    QCOMPARE(label("labelMaxNum"), u"16"_s);
    // A 24 x 16 frame cut 4 x 4 gives cells of 6 x 4 pixels. The format is converted because
    // QImage's equality also compares formats.
    QCOMPARE(shown(), m_decoded.frames.first().copy(0, 0, 6, 4).convertToFormat(QImage::Format_RGB888));

    framesOn();
    QVERIFY(action("actionFramesAsCells")->isChecked());
    QCOMPARE(label("labelMaxNum"), u"12"_s);
    QCOMPARE(label("labelPicNum"), u"1/12"_s);
    // The whole 24 x 16 frame is now one cell, in the decoder's own format, so no cut or
    // conversion is needed here.
    QCOMPARE(shown(), m_decoded.frames.at(0));
    for (const char *name : {"TextTate", "TextYoko"})
        QVERIFY(!box(name)->isEnabled());
    // Eleven steps lead from frame 0 to frame 11, and each is compared by its pixels, so a wrong
    // order would show even where the label counts correctly.
    for (int n = 1; n < 12; ++n) {
        button("BtnNEXT")->click();
        QVERIFY(settle(*m_window));
        QCOMPARE(shown(), m_decoded.frames.at(n));
    }
    QCOMPARE(label("labelPicNum"), u"12/12"_s);
    // Stepping wraps at both ends: from 12/12 on to 1/12, and from there back to the last frame.
    button("BtnNEXT")->click();
    QVERIFY(settle(*m_window));
    QCOMPARE(label("labelPicNum"), u"1/12"_s);
    button("BtnPRE")->click();
    QVERIFY(settle(*m_window));
    QCOMPARE(shown(), m_decoded.frames.at(11));

    // The picture of one frame is cut by the boxes, which take input again.
    button("BtnNextFile")->click();
    QVERIFY(settle(*m_window));
    QCOMPARE(label("labelFileNum"), u"2/2"_s);
    QCOMPARE(label("labelPicNum"), u"1/16"_s);
    QVERIFY(box("TextTate")->isEnabled());
    // The mode stayed on while the still picture was shown, so going back locks the boxes again
    // and starts at the first frame.
    button("BtnPreFile")->click();
    QVERIFY(settle(*m_window));
    QCOMPARE(label("labelPicNum"), u"1/12"_s);
    QVERIFY(!box("TextTate")->isEnabled());

    // Off again: the grid's cells, the boxes unlocked.
    action("actionFramesAsCells")->trigger();
    QVERIFY(settle(*m_window));
    QCOMPARE(label("labelMaxNum"), u"16"_s);
    QVERIFY(box("TextTate")->isEnabled());
    QVERIFY(box("TextYoko")->isEnabled());
}

void TestFramesWindow::playbackAtTheFramesOwnDelays()
{
    openAnimationAndPicture();
    framesOn();
    // The delays are expected to differ from these 2000 ms, so an interval still taken from the
    // box would fail the comparisons below.
    box("textInterval")->setText(u"2"_s);
    action("actionFrameDelays")->trigger();
    QVERIFY(settle(*m_window));
    QVERIFY(action("actionFrameDelays")->isChecked());
    button("koma")->click();
    QVERIFY(settle(*m_window));
    QVERIFY(m_window->playback().isPlaying());
    QTimer *ticks = timer(*m_window);
    QCOMPARE(ticks->interval(), m_decoded.delaysMs.at(0));
    // Each cell stands for its frame's time on the real timer, far shorter than the box's 2 s.
    for (int n = 1; n < 5; ++n) {
        // PicNum counts from 0 where the label counts from 1. By the time it reads n, the timer
        // must already hold the delay of frame n and no longer that of the frame before.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->state().PicNum, qint16(n), 5000);
        QCOMPARE(ticks->interval(), m_decoded.delaysMs.at(n));
        QCOMPARE(m_window->playback().intervalMs(), m_decoded.delaysMs.at(n));
    }
    // Off: the box's interval from the next cell on.
    action("actionFrameDelays")->trigger();
    QVERIFY(settle(*m_window));
    QCOMPARE(ticks->interval(), 2000);
    button("koma")->click();
    QVERIFY(settle(*m_window));
    QVERIFY(!m_window->playback().isPlaying());
    QVERIFY(!box("TextTate")->isEnabled()); // still locked by the frames
}

void TestFramesWindow::framesAndTheirSheetAreSaved()
{
    openAnimationAndPicture();
    // The grid of the sheet is the boxes', set before the frames lock them.
    box("TextYoko")->setText(u"3"_s);
    QVERIFY(settle(*m_window));
    framesOn();
    QCOMPARE(label("labelMaxNum"), u"12"_s);
    // Made before the first save and kept for all three, so the counts below run on: 1 for the
    // cells, 2 for the sheet, 3 for the refused sheet.
    QSignalSpy finished(actions(), &ViewActions::exportFinished);
    QVERIFY(QDir(m_dir->path()).mkdir(u"cells"_s));
    const QString folder = m_dir->filePath(u"cells"_s);
    m_dialogs->filesAnswer = QDir(folder).filePath(u"anim.png"_s);
    actions()->saveEveryCell();
    // The save ends through the event loop, so its signal is waited for; the signal's first
    // argument says whether it succeeded.
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY2(finished.at(0).at(0).toBool(), qPrintable(m_dialogs->errors.join(u'\n')));
    // The directory was created empty, so what it lists is exactly what was saved. The names have
    // to sort in the order of the frames, with the tenth and later ones after the ninth.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names.size(), 12);
    for (int n = 0; n < 12; ++n) {
        const QImage cell(QDir(folder).filePath(names.at(n)));
        // A file read back may come in another pixel format, so it is brought to the frame's
        // format before the comparison.
        QCOMPARE(cell.convertToFormat(m_decoded.frames.at(n).format()), m_decoded.frames.at(n));
    }

    const QString sheet = m_dir->filePath(u"sheet.png"_s);
    m_dialogs->fileAnswer = sheet;
    action("actionSaveSheet")->trigger();
    QTRY_COMPARE(finished.count(), 2);
    QVERIFY2(finished.at(1).at(0).toBool(), qPrintable(m_dialogs->errors.join(u'\n')));
    const QImage picture = QImage(sheet).convertToFormat(m_decoded.frames.first().format());
    QCOMPARE(picture.size(), QSize(4 * 24, 3 * 16));
    // The sheet is filled row by row: frame 7 lies in column 7 % 4 = 3 of row 7 / 4 = 1, which is
    // at pixel (72, 16).
    for (int n = 0; n < 12; ++n)
        QCOMPARE(picture.copy((n % 4) * 24, (n / 4) * 16, 24, 16), m_decoded.frames.at(n));

    // Too few places in the grid: told, nothing written.
    action("actionFramesAsCells")->trigger();
    QVERIFY(settle(*m_window));
    box("TextYoko")->setText(u"2"_s);
    framesOn();
    m_dialogs->fileAnswer = m_dir->filePath(u"small.png"_s);
    action("actionSaveSheet")->trigger();
    // A refused save reports its end as well, with false, so anything waiting for the signal is
    // not left hanging.
    QTRY_COMPARE(finished.count(), 3);
    QVERIFY(!finished.at(2).at(0).toBool());
    QVERIFY2(m_dialogs->errors.last().contains(u"12 個の画像は 4×2 に収まりません"_s),
        qPrintable(m_dialogs->errors.last()));
    QVERIFY(!QFile::exists(m_dialogs->fileAnswer));
}

// Builds the main function that runs the private slots. The class is defined in a .cpp file, so
// the moc output has to be included after it.
QTEST_MAIN(TestFramesWindow)
#include "tst_frameswindow.moc"
