/*
 * Drives a real main window with synthetic keys, clicks, wheel turns and menu entries, and checks
 * what it shows, copies and writes. Before a test, init() makes a fresh window and temporary
 * folder and puts fake dialogs in place of the real ones: the test sets their answers and reads
 * back what was asked and which errors were shown. open() drops saved pictures on the thumbnail;
 * the test then acts and waits for a label or a signal, because cuts, copies and exports finish
 * later. The pictures have a known colour or pattern in their cells, so results are compared with
 * cuts of the source. cleanup() lets running work end before the window goes.
 */
#include "windowtesting.h"

#include "exifjpeg.h"
#include "fakedialogs.h"
#include "halftransparent.h"

#include "app/commandline.h"
#include "background/backgroundwork.h"
#include "main_window/viewactions.h"
#include "viewer/cellview.h"
#include "viewer/cellzoom.h"
#include "viewer/thumbnailview.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace {

// Every pixel differs from its neighbours, so that a cell shifted or scaled by one pixel shows.
QImage pattern(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // Red changes by 37 from one column to the next and by 11 from one row to the next, modulo
        // 256, so it differs between direct neighbours: (0,0) is (0,0,0), (1,0) is (37,5,0) and
        // (0,1) is (11,53,0).
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * y * 7) % 256));
    }
    return picture;
}

// A checker of black and white single pixels.
QImage checker(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    // Pixels whose x + y is even are black, so any 2 x 2 block holds two black and two white ones.
    // Averaging such a block gives a middle grey, while picking single pixels gives pure black or
    // white.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    return picture;
}

// A sprite sheet: in each cell a figure of its own on a dark ground, with a white gutter around.
QImage spriteSheet(int columns, int rows, QSize cell)
{
    const gridpicture::Grid grid {
        .columns = columns, .rows = rows, .cell = cell, .seam = 4, .ground = QColor(40, 60, 90)};
    // The left edge moves in and the bottom edge up by one pixel per cell, so no two figures have
    // the same size. In a frame of 64 x 48 cell 0 gets an ellipse of 56 x 40 and cell 5 one of 51
    // x 35.
    return gridpicture::draw(grid, [](QPainter &painter, int n, const QRect &frame) {
        painter.setBrush(cellColour(n));
        painter.drawEllipse(frame.adjusted(4 + n, 4, -4, -4 - n));
    });
}

// The words in Latin letters of a text the window shows, but for paths (from their first separator to the
// end of the word) and the formats' names.
QStringList latinWords(const QString &text)
{
    // Takes the whole run of characters without a space around a slash, including what stands
    // before the slash, so text glued to the front of a path is dropped with it.
    static const QRegularExpression path(u"\\S*/\\S*"_s);
    // Two letters are the least that count, so a lone letter such as the x in "4 x 4" is not
    // reported as a word.
    static const QRegularExpression word(u"[A-Za-z]{2,}"_s);
    QString rest = text;
    rest.remove(path);
    QStringList words;
    for (const QRegularExpressionMatch &match : word.globalMatch(rest)) {
        // The match is exact and minds the case: "PNG" is allowed, "png" would be reported.
        if (!QStringList {u"PNG"_s, u"JPEG"_s, u"WebP"_s, u"GIF"_s}.contains(match.captured()))
            words.append(match.captured());
    }
    return words;
}

// QImage's comparison also compares the formats, so a picture read back or grabbed is brought to
// Format_RGB32, the format pattern() and checker() draw in, before it is compared.
QImage rgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// Cells count from 0, row by row. With four columns, index 5 is column 5 % 4 = 1 and row 5 / 4 =
// 1, so a cell of 20 x 15 starts at (20, 15).
QRect cellRect(int index, QSize cell, int columns = 4)
{
    return {QPoint((index % columns) * cell.width(), (index / columns) * cell.height()), cell};
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for a data-driven one
// around each of its rows, so no zoom, focus, grid or file carries over from one row to the next.
class TestViewActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void keysClickTheirButtons_data();
    void keysClickTheirButtons();
    void keysOfDisabledButtonsDoNothing();
    void wheelStepsCells();
    void fullScreenToggles();
    void zoomSizesAndCentring_data();
    void zoomSizesAndCentring();
    void zoomHoldsAcrossCellsAndFiles();
    void clearCellShowsTheViewsBackground();
    void enlargingKeepsPixelsReducingAverages();
    void doubleClickFitsToTheFrame();
    void panningStaysWithinTheCell();
    void copyPutsTheCellOnTheClipboard_data();
    void copyPutsTheCellOnTheClipboard();
    void saveWritesTheCell_data();
    void saveWritesTheCell();
    void nothingIsWrittenUnlessAsked();
    void failuresAreShown();
    void saveEveryCellAsNumberedFiles_data();
    void saveEveryCellAsNumberedFiles();
    void savesKeepHalfTransparentPixels();
    void turnedPictureShownAndSavedUpright();
    void closingDuringASaveKeepsItWholeOrNothing_data();
    void closingDuringASaveKeepsItWholeOrNothing();
    void animationHasACellPerFrame_data();
    void animationHasACellPerFrame();
    void detectGridWritesTheBoxes();
    void everyFileShownHasItsGridGuessed();
    void unsureDetectionKeepsTheBoxes();
    void everyMenuEntryIsDocumented();

private:
    QLineEdit *box(const char *name) const { return control<QLineEdit>(*m_window, name); }
    QPushButton *button(const char *name) const { return control<QPushButton>(*m_window, name); }
    QString label(const char *name) const { return control<QLabel>(*m_window, name)->text(); }
    ViewActions *actions() const { return control<ViewActions>(*m_window, "viewActions"); }
    // Looks the action up by its object name among the children of the window's ViewActions. A
    // wrong name ends the whole run at once instead of handing a null pointer to the caller.
    QAction *action(const char *name) const
    {
        auto *found = actions()->findChild<QAction *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no action named %s", name);
        return found;
    }
    // Drops the pictures on the thumbnail; the first one is shown once it returns.
    void open(const QStringList &paths);
    QStringList savePictures(int count, QSize cell);
    void press(QKeySequence sequence);
    void wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Where the window puts the cell view: its inner size centred in the view frame.
    QPoint centred() const;
    QStringList filesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    // Drags the cell view by that many pixels with the left button, in steps, as a hand would.
    void drag(QPoint by);
    QMenu *openMenu();
    void triggerFromMenu(const char *actionName);
    bool waitForExport(QSignalSpy &finished);

    // Declared before the window, so that at destruction the window goes first and the folder it
    // may still use goes last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    FakeDialogs *m_dialogs = nullptr; // owned by the window's actions
};

void TestViewActions::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    auto dialogs = std::make_unique<FakeDialogs>();
    // The plain pointer is taken before ownership moves into the window. It is valid only as long
    // as m_window lives, so nothing may use it after the window is reset.
    m_dialogs = dialogs.get();
    m_window = showWindow(std::move(dialogs));
    // Keyboard focus belongs to the active window. Without this wait press() could find no focus
    // widget, and the tests that compare the focus would depend on how fast the window system is.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestViewActions::cleanup()
{
    // An export still running writes into the folder: let it end first.
    QTRY_VERIFY(!m_window || !m_window->work().isBusy());
    // The folder is left alone here: it is removed when the next init() replaces m_dir or when the
    // test object ends. A test that has already destroyed the window itself passes the wait above
    // through its null check.
    m_window.reset();
}

void TestViewActions::open(const QStringList &paths)
{
    dropFiles(thumbnail(*m_window), paths); // and settles
    // A failed check returns from this helper only. The test is then marked as failed, but its
    // calling function still runs on, so later failures in the same test may just follow from this
    // one.
    QVERIFY(cellView(*m_window)->hasCell());
    QVERIFY(button("BtnNEXT")->isEnabled());
}

// Writes file0.png, file1.png and so on, each a grid of 4 x 4 cells of the given size. The last
// number given to burst() rises by 20 per file, more than the 16 cells of a picture.
QStringList TestViewActions::savePictures(int count, QSize cell)
{
    QStringList paths;
    for (int n = 0; n < count; ++n)
        paths.append(save(*m_dir, u"file%1.png"_s.arg(n), burst(4, 4, cell, 20 * n)));
    return paths;
}

void TestViewActions::press(QKeySequence sequence)
{
    // The key goes to the widget with the focus, as from a real keyboard, so a shortcut has to win
    // over a box being edited. The window itself is the target only while nothing has the focus.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
    // Only the first combination is sent. A sequence of several would be cut to its first, and an
    // empty one has no element to take.
    const QKeyCombination combination = sequence[0];
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
}

void TestViewActions::wheel(int delta, Qt::KeyboardModifiers modifiers)
{
    CellView *view = cellView(*m_window);
    const QPointF at = view->rect().center();
    // The delta is an angle in eighths of a degree, where 120 is one notch of an ordinary wheel
    // and negative turns towards the user. The pixel delta stays null and there is no scroll
    // phase, as with a plain mouse.
    QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
}

QPoint TestViewActions::centred() const
{
    const QSize frame = control<QGroupBox>(*m_window, "Frame4")->size();
    const QSize inner = cellView(*m_window)->innerSize();
    // Dividing by 2.0 and rounding matters for odd differences: a frame 101 wide around a cell 20
    // wide gives 40.5, hence 41, where integer division would give 40. A cell larger than the
    // frame gives negative coordinates.
    return {qRound((frame.width() - inner.width()) / 2.0), qRound((frame.height() - inner.height()) / 2.0)};
}

void TestViewActions::drag(QPoint by)
{
    CellView *view = cellView(*m_window);
    const auto send = [view](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        // The view moves under the pointer while it is dragged, so the local position is worked
        // out anew from the global one for each event. A local position kept from the press would
        // be off by the distance already moved.
        const QPointF local = view->mapFromGlobal(QPointF(global));
        // A move names no button as its cause and only lists the left one as held; press and
        // release name the left button, and after the release none is held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, local, QPointF(global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    // Taken once, before the press: all later positions are offsets from this fixed point on the
    // screen, not from wherever the view has moved to.
    const QPoint from = view->mapToGlobal(view->rect().center());
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The fourth move is by * 4 / 4, the full distance, so the release at the same point adds
    // nothing and rounding in the steps before does not change where the drag ends.
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, from + by * step / 4, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
}

QMenu *TestViewActions::openMenu()
{
    CellView *view = cellView(*m_window);
    const QPoint at = view->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &event);
    // The menu is looked for after sendEvent() has returned, so the view has to open it without
    // blocking, as a child named "cellMenu". If it does not show in time the run ends, and callers
    // need no null check.
    auto *menu = view->findChild<QMenu *>(u"cellMenu"_s);
    if (!menu || !QTest::qWaitFor([menu] { return menu->isVisible(); }))
        qFatal("the cell view's menu did not open");
    return menu;
}

// Goes through the open menu, so that an action that exists but is missing from the menu, or is
// disabled there, fails the test instead of being triggered behind its back.
void TestViewActions::triggerFromMenu(const char *actionName)
{
    QMenu *menu = openMenu();
    QAction *entry = action(actionName);
    QVERIFY(menu->actions().contains(entry));
    QVERIFY2(entry->isEnabled(), actionName);
    // Closed before the action runs, so that no popup holds the keyboard and mouse while a dialog
    // is asked or the test sends its next key.
    menu->hide();
    entry->trigger();
}

bool TestViewActions::waitForExport(QSignalSpy &finished)
{
    // Needs a spy that has not recorded anything yet: it waits up to 10 seconds for the count to
    // be exactly 1 and returns that signal's first argument, the success flag. For a second export
    // on the same spy the tests wait for a count of 2 themselves.
    return QTest::qWaitFor([&] { return finished.count() == 1; }, 10000) && finished.at(0).at(0).toBool();
}

void TestViewActions::keysClickTheirButtons_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("picNum"); // from file 1 of 3, cell 1
    QTest::addColumn<int>("fileNum");
    QTest::addColumn<bool>("playing");
    struct Key
    {
        const char *name;
        QKeySequence key;
        const char *button;
        int picNum;
        int fileNum;
        bool playing;
    };
    // The numbers are those of the window's state, which counts from 0. From file 1, cell 1, a
    // cell step leads to cell 2 or 0 of the same file, while a file step or a reset lands on cell
    // 0 of the file it goes to.
    const Key keys[] {
        {"PageDown", QKeySequence(Qt::Key_PageDown), "BtnNEXT", 2, 1, false},
        {"PageUp", QKeySequence(Qt::Key_PageUp), "BtnPRE", 0, 1, false},
        {"Ctrl+PageDown", QKeySequence(Qt::CTRL | Qt::Key_PageDown), "BtnNextFile", 0, 2, false},
        {"Ctrl+PageUp", QKeySequence(Qt::CTRL | Qt::Key_PageUp), "BtnPreFile", 0, 0, false},
        {"Ctrl+Home", QKeySequence(Qt::CTRL | Qt::Key_Home), "BtnRESET", 0, 0, false},
        {"Ctrl+P", QKeySequence(Qt::CTRL | Qt::Key_P), "koma", 1, 1, true},
        {"Esc", QKeySequence(Qt::Key_Escape), "koma", 1, 1, true},
    };
    // Seven keys from three places make 21 rows. The last two places are text boxes, which would
    // handle some of these keys themselves if the window's shortcuts did not come first.
    for (const char *focus : {"Picture1", "TextTate", "textInterval"}) {
        for (const Key &key : keys) {
            QTest::addRow("%s in %s", key.name, focus)
                << key.key << QString::fromLatin1(key.button) << QString::fromLatin1(focus) << key.picNum
                << key.fileNum << key.playing;
        }
    }
}

void TestViewActions::keysClickTheirButtons()
{
    QFETCH(QKeySequence, key);
    QFETCH(QString, button);
    QFETCH(QString, focus);
    QFETCH(int, picNum);
    QFETCH(int, fileNum);
    QFETCH(bool, playing);
    open(savePictures(3, QSize(20, 15)));
    // Starts in the middle file, at its second cell, so that a step in either direction has
    // somewhere to go and the outcome of going forward, back and resetting differs.
    QTest::mouseClick(this->button("BtnNextFile"), Qt::LeftButton);
    QTest::mouseClick(this->button("BtnNEXT"), Qt::LeftButton);
    QVERIFY(settle(*m_window));
    QCOMPARE(label("labelFileNum"), u"2/3"_s);
    QCOMPARE(label("labelPicNum"), u"2/16"_s);

    auto *focused = m_window->findChild<QWidget *>(focus);
    focused->setFocus();
    QCOMPARE(QApplication::focusWidget(), focused);
    // A QSignalSpy cannot be copied, so the list holds shared pointers to the spies. They are made
    // after the two clicks above, which therefore do not count.
    QList<std::pair<QString, std::shared_ptr<QSignalSpy>>> clicks;
    for (const char *name : {"BtnNEXT", "BtnPRE", "BtnNextFile", "BtnPreFile", "BtnRESET", "koma"})
        clicks.append({QString::fromLatin1(name),
            std::make_shared<QSignalSpy>(this->button(name), &QPushButton::clicked)});

    press(key);
    // Looks at all six buttons, not just the expected one: a key that clicked the right button and
    // a second one as well would fail here by the second one's name.
    for (const auto &[name, spy] : clicks)
        QVERIFY2(spy->count() == (name == button ? 1 : 0), qPrintable(name));
    QVERIFY(settle(*m_window));
    // The state counts from 0 and the labels from 1: the start, shown as 2/3 and 2/16, is file 1
    // and cell 1 here.
    QCOMPARE(m_window->state().FileNum, qint16(fileNum));
    QCOMPARE(m_window->state().PicNum, qint16(picNum));
    QCOMPARE(m_window->state().Playing, playing);
    // The box with the focus kept its text: the key was not typed into it.
    QCOMPARE(box("TextTate")->text(), u"4"_s);
    QCOMPARE(box("textInterval")->text(), u"0.5"_s);
}

void TestViewActions::keysOfDisabledButtonsDoNothing()
{
    // Before a file the step, file, reset and play buttons are disabled, and so is saving.
    QList<std::shared_ptr<QSignalSpy>> clicks;
    for (const char *name : {"BtnNEXT", "BtnPRE", "BtnNextFile", "BtnPreFile", "BtnRESET", "koma"})
        clicks.append(std::make_shared<QSignalSpy>(button(name), &QPushButton::clicked));
    // The answers are set although no dialog should open. If a save did start, it would have a
    // name to go on with, and the question would show up in the list of those asked.
    m_dialogs->fileAnswer = m_dir->filePath(u"cell.png"_s);
    m_dialogs->filesAnswer = m_dir->filePath(u"cells.png"_s);
    for (const QKeySequence &sequence : {QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::Key_PageUp),
             QKeySequence(Qt::CTRL | Qt::Key_PageDown), QKeySequence(Qt::CTRL | Qt::Key_PageUp),
             QKeySequence(Qt::CTRL | Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_P),
             QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
             QKeySequence(Qt::CTRL | Qt::Key_Plus)})
        press(sequence);
    wheel(-120);
    for (const auto &spy : clicks)
        QCOMPARE(spy->count(), 0);
    QVERIFY(m_dialogs->asked.isEmpty());
    QVERIFY(!m_window->state().Playing);
    QCOMPARE(label("labelPicNum"), u"1/1"_s);
    QCOMPARE(cellView(*m_window)->zoomFactor(), 1.0);
}

void TestViewActions::wheelStepsCells()
{
    open(savePictures(1, QSize(20, 15)));
    QSignalSpy next(button("BtnNEXT"), &QPushButton::clicked);
    wheel(-120); // towards the user: down, the next cell
    QTRY_COMPARE(label("labelPicNum"), u"2/16"_s);
    QCOMPARE(next.count(), 1);
    // Three notches in one event are three steps, from cell 2 to cell 5, not a single one.
    wheel(-360);
    QTRY_COMPARE(label("labelPicNum"), u"5/16"_s);
    wheel(120);
    QTRY_COMPARE(label("labelPicNum"), u"4/16"_s);
    // A fine wheel's half notches add up to one step.
    wheel(-60);
    QCOMPARE(label("labelPicNum"), u"4/16"_s);
    wheel(-60);
    QTRY_COMPARE(label("labelPicNum"), u"5/16"_s);
    wheel(120);
    wheel(120);
    QTRY_COMPARE(label("labelPicNum"), u"3/16"_s);
    // With Ctrl the wheel zooms instead.
    wheel(120, Qt::ControlModifier);
    // The zoom has changed by the time the event is handled, so it is compared without waiting,
    // and the label shows that the same notch made no cell step.
    QCOMPARE(cellView(*m_window)->zoomFactor(), 2.0);
    QCOMPARE(label("labelPicNum"), u"3/16"_s);
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(cellView(*m_window)->zoomFactor(), 1.0);
    // Colours count from 0, the label from 1: the cell shown as 3/16 has colour 2.
    QCOMPARE(shownColour(*m_window), cellColour(2));
}

void TestViewActions::fullScreenToggles()
{
    QVERIFY(!m_window->isFullScreen());
    press(QKeySequence(Qt::Key_F11));
    QTRY_VERIFY(m_window->isFullScreen());
    // The second press comes from a text box, to show that the key works there as well as from
    // where the focus starts.
    box("textInterval")->setFocus();
    press(QKeySequence(Qt::Key_F11));
    QTRY_VERIFY(!m_window->isFullScreen());
}

void TestViewActions::zoomSizesAndCentring_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("inner"); // of a 20 x 15 cell
    // From 1 the steps in go to 2 and 3, and a step out to 2/3. Sizes are rounded to whole pixels:
    // 20 x 15 at 2/3 is 13.3 x 10, so 13 x 10.
    QTest::addRow("Ctrl++") << QStringList {u"Ctrl++"_s} << 2.0 << QSize(40, 30);
    QTest::addRow("Ctrl+=") << QStringList {u"Ctrl+="_s} << 2.0 << QSize(40, 30);
    QTest::addRow("twice in") << QStringList {u"Ctrl++"_s, u"Ctrl++"_s} << 3.0 << QSize(60, 45);
    QTest::addRow("Ctrl+-") << QStringList {u"Ctrl+-"_s} << 2.0 / 3 << QSize(13, 10);
    QTest::addRow("in, then 1:1") << QStringList {u"Ctrl++"_s, u"Ctrl++"_s, u"Ctrl+0"_s} << 1.0
                                  << QSize(20, 15);
    QTest::addRow("in and out") << QStringList {u"Ctrl++"_s, u"Ctrl+-"_s} << 1.0 << QSize(20, 15);
}

void TestViewActions::zoomSizesAndCentring()
{
    QFETCH(QStringList, keys);
    QFETCH(double, factor);
    QFETCH(QSize, inner);
    open(savePictures(1, QSize(20, 15)));
    CellView *view = cellView(*m_window);
    QCOMPARE(view->innerSize(), QSize(20, 15));
    QCOMPARE(view->pos(), centred());
    QSignalSpy zoomed(view, &CellView::zoomChanged);
    box("TextTate")->setFocus(); // the zoom keys are no editing keys either
    for (const QString &text : keys)
        press(QKeySequence(text));
    // One signal for each key: no key is ignored and none is handled twice, for instance by both
    // the box and the window.
    QCOMPARE(zoomed.count(), keys.size());
    // QCOMPARE allows doubles a tiny relative difference, so 2/3 need not match to the last bit.
    QCOMPARE(view->zoomFactor(), factor);
    QCOMPARE(view->innerSize(), inner);
    // The border lies outside the zoomed cell and is not scaled with it: it adds the same width on
    // both sides at any factor.
    QCOMPARE(view->size(), inner + QSize(2 * view->borderWidth(), 2 * view->borderWidth()));
    QCOMPARE(view->pos(), centred());
    QCOMPARE(shownColour(*m_window), cellColour(0));
    QCOMPARE(box("TextTate")->text(), u"4"_s);
}

void TestViewActions::clearCellShowsTheViewsBackground()
{
    // A transparent cell is painted over the view's own background, never over what was there before.
    QImage clear(QSize(80, 60), QImage::Format_ARGB32);
    // The pixels of a new QImage are uninitialised, so they have to be filled before the picture
    // is saved.
    clear.fill(Qt::transparent);
    open({save(*m_dir, u"clear.png"_s, clear)});
    CellView *view = cellView(*m_window);
    QCOMPARE(view->innerSize(), QSize(20, 15));
    QCOMPARE(shownColour(*m_window), view->palette().color(QPalette::Window));
}

void TestViewActions::zoomHoldsAcrossCellsAndFiles()
{
    // The files have cells of different sizes and shapes, so that after the file step a factor
    // that was kept can be told from a size that was kept: 30 x 10 at 2x is 60 x 20, not 40 x 30.
    const QStringList files {save(*m_dir, u"a.png"_s, burst(4, 4, QSize(20, 15))),
        save(*m_dir, u"b.png"_s, burst(4, 4, QSize(30, 10), 50))};
    open(files);
    CellView *view = cellView(*m_window);
    press(QKeySequence(u"Ctrl++"_s));
    const QPoint at = view->pos();
    press(QKeySequence(Qt::Key_PageDown));
    QTRY_COMPARE(label("labelPicNum"), u"2/16"_s);
    QCOMPARE(view->innerSize(), QSize(40, 30));
    QCOMPARE(view->pos(), at); // a step within the grid does not move the view
    QCOMPARE(shownColour(*m_window), cellColour(1));
    press(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    QVERIFY(settle(*m_window));
    QCOMPARE(label("labelFileNum"), u"2/2"_s);
    QCOMPARE(view->innerSize(), QSize(60, 20));
    QCOMPARE(view->pos(), centred());
    // The thumbnail keeps the whole picture, stretched to its box.
    QCOMPARE(thumbnail(*m_window)->shown().size(), thumbnail(*m_window)->size());
}

void TestViewActions::enlargingKeepsPixelsReducingAverages()
{
    const QImage picture = checker(QSize(16, 16));
    open({save(*m_dir, u"checker.png"_s, picture)});
    // One column and one row make the whole picture a single cell. The boxes are set one after the
    // other, so the test waits for the final 16 x 16 before it zooms.
    box("TextTate")->setText(u"1"_s);
    box("TextYoko")->setText(u"1"_s);
    CellView *view = cellView(*m_window);
    QTRY_COMPARE(view->innerSize(), QSize(16, 16));
    const auto contents = [view] {
        // The grabbed view includes its border; the contents rectangle cuts that away and leaves
        // just the cell's pixels.
        return view->grab().toImage().copy(view->contentsRect());
    };

    press(QKeySequence(u"Ctrl++"_s));
    QCOMPARE(view->innerSize(), QSize(32, 32));
    const QImage enlarged = rgb(contents());
    // Nearest neighbour: every source pixel a 2 x 2 block of its own colour, nothing in between.
    QCOMPARE(enlarged, rgb(picture.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation)));

    // Back to 1 first, because the steps out are counted from there: 2/3, then 1/2.
    press(QKeySequence(u"Ctrl+0"_s));
    press(QKeySequence(u"Ctrl+-"_s));
    press(QKeySequence(u"Ctrl+-"_s));
    QCOMPARE(view->zoomFactor(), 0.5);
    QCOMPARE(view->innerSize(), QSize(8, 8));
    // Averaged: the checker reduced to half turns grey, where sampling would keep black and white.
    const QImage reduced = rgb(contents());
    for (int y = 0; y < reduced.height(); ++y) {
        for (int x = 0; x < reduced.width(); ++x) {
            const int grey = qGray(reduced.pixel(x, y));
            // The mean of black and white is about 127, and the range leaves some room for the
            // filter and for rounding. Single source pixels would give 0 or 255, both far outside.
            QVERIFY2(grey > 96 && grey < 160, qPrintable(u"%1,%2 is %3"_s.arg(x).arg(y).arg(grey)));
        }
    }
}

void TestViewActions::doubleClickFitsToTheFrame()
{
    open(savePictures(1, QSize(20, 15)));
    CellView *view = cellView(*m_window);
    auto *frame = control<QGroupBox>(*m_window, "Frame4");
    // Run again after each change that has to keep the fit. A check that fails returns from the
    // lambda only, so the rest of the test still runs.
    const auto checkFitted = [&] {
        QVERIFY(view->fitsToFrame());
        const QSize inner = view->innerSize();
        QVERIFY(inner.width() > 20 && inner.height() > 15);
        // Compares width / height with 20 / 15 by cross-multiplying, which avoids fractions. A
        // difference of 20 is one pixel of height: 400 x 301 gives 6000 - 6020 = -20 and passes,
        // 400 x 302 gives -40 and fails.
        QVERIFY2(qAbs(inner.width() * 15 - inner.height() * 20) <= 20, "proportions kept");
        QVERIFY(frame->rect().contains(view->geometry()));
        // It fills the frame across its height or width, but for the margin the frame's line needs.
        const QSize room = frame->size() - view->size();
        // Only the tighter direction has to be filled. With proportions kept, the other one may
        // have any amount of room left.
        QVERIFY2(qMin(room.width(), room.height()) <= 12,
            qPrintable(u"%1 x %2 left"_s.arg(room.width()).arg(room.height())));
        QCOMPARE(view->pos(), centred());
    };

    QTest::mouseDClick(view, Qt::LeftButton);
    checkFitted();
    const QSize fitted = view->innerSize();
    m_window->resize(m_window->size() + QSize(300, 200));
    // The layout and the new fit follow the resize later, so the test waits for the view to grow
    // before it checks the fit again.
    QTRY_VERIFY(view->innerSize().height() > fitted.height());
    checkFitted();
    // Stepping cells keeps the fit, and the context menu shows it ticked.
    press(QKeySequence(Qt::Key_PageDown));
    QTRY_COMPARE(label("labelPicNum"), u"2/16"_s);
    checkFitted();
    QVERIFY(action("actionFit")->isChecked());

    QTest::mouseDClick(view, Qt::LeftButton);
    QVERIFY(!view->fitsToFrame());
    QCOMPARE(view->innerSize(), QSize(20, 15));
    QCOMPARE(view->pos(), centred());
    QVERIFY(!action("actionFit")->isChecked());
    // The menu's entry is the same toggle.
    triggerFromMenu("actionFit");
    checkFitted();
    // 1:1 ends the fit.
    box("TextTate")->setFocus();
    press(QKeySequence(u"Ctrl+0"_s));
    QVERIFY(!view->fitsToFrame());
    QCOMPARE(view->innerSize(), QSize(20, 15));
    QVERIFY(!action("actionFit")->isChecked());
}

void TestViewActions::panningStaysWithinTheCell()
{
    const QImage picture = pattern(QSize(800, 300));
    open({save(*m_dir, u"wide.png"_s, picture)});
    // The picture of 800 x 300 cut into two columns and one row gives cells of 400 x 300.
    box("TextTate")->setText(u"2"_s);
    box("TextYoko")->setText(u"1"_s);
    CellView *view = cellView(*m_window);
    QTRY_COMPARE(view->innerSize(), QSize(400, 300));
    auto *frame = control<QGroupBox>(*m_window, "Frame4");
    const int border = view->borderWidth();
    // What the frame shows at a point of it, against the cell's pixel at 2x.
    const auto shownAt = [frame](QPoint at) {
        return QColor(frame->grab().toImage().pixel(at));
    };
    const auto cellPixel = [&picture](int x, int y) {
        return QColor(picture.pixel(x, y));
    };
    const auto coversTheFrame = [&] {
        const QRect placed = view->geometry();
        // QRect's right() and bottom() are the last pixels inside, left + width - 1, hence the - 1
        // on the frame's side.
        return placed.left() <= 0 && placed.top() <= 0 && placed.right() >= frame->width() - 1
            && placed.bottom() >= frame->height() - 1;
    };

    press(QKeySequence(u"Ctrl++"_s));
    QCOMPARE(view->innerSize(), QSize(800, 600));
    // The rest depends on this: only a view larger than the frame in both directions can be panned
    // both ways.
    QVERIFY(view->width() > frame->width() && view->height() > frame->height());
    QCOMPARE(view->pos(), centred());
    const QPoint middle = view->pos();

    drag({30, 20});
    QCOMPARE(view->pos(), middle + QPoint(30, 20));
    QCOMPARE(view->pan(), QPoint(30, 20));
    QVERIFY(coversTheFrame());

    // Far to the right and down: the cell's top left corner at the frame's, and no further.
    drag({5000, 5000});
    QCOMPARE(view->pos(), QPoint(0, 0));
    // With the view at (0, 0) its border covers the frame's first pixels, so the cell's own first
    // pixel lies one border width in from the corner.
    QCOMPARE(shownAt({border, border}), cellPixel(0, 0));
    // Far to the left and up: its bottom right corner at the frame's.
    drag({-10000, -10000});
    QCOMPARE(view->geometry().bottomRight(), QPoint(frame->width() - 1, frame->height() - 1));
    // At 2x the cell's last pixel, (399, 299), covers the last two columns and rows inside the
    // border, so the point one border width in from the frame's corner must show it.
    QCOMPARE(shownAt({frame->width() - 1 - border, frame->height() - 1 - border}), cellPixel(399, 299));

    // The arrow keys while the cell view has the focus; at an edge they move it no further.
    view->setFocus();
    const QPoint farCorner = view->pos();
    QTest::keyClick(view, Qt::Key_Left);
    // The arrow names the direction to look in, so the view itself moves the other way: Left
    // uncovers what is hidden on the left by moving the view to the right.
    QCOMPARE(view->pos(), farCorner + QPoint(cellzoom::PanStep, 0));
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(view->pos(), farCorner + QPoint(cellzoom::PanStep, cellzoom::PanStep));
    QTest::keyClick(view, Qt::Key_Right);
    // One press more than is needed to get back in either direction. The surplus is dropped at the
    // edge and not saved up.
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->pos(), farCorner);
    for (int n = 0; n < 100; ++n) {
        QTest::keyClick(view, Qt::Key_Left);
        QTest::keyClick(view, Qt::Key_Up);
    }
    QCOMPARE(view->pos(), QPoint(0, 0));
    QVERIFY(coversTheFrame());
    // In a box the arrows are the box's.
    box("TextTate")->setFocus();
    QTest::keyClick(box("TextTate"), Qt::Key_Right);
    QCOMPARE(view->pos(), QPoint(0, 0));

    // Stepping cells keeps the pan; zooming keeps the point at the frame's centre.
    drag({-10000, -10000});
    // After this drag the view stands at (0, 0), where it cannot go further. The next one, by
    // middle - pos() plus (30, 20), therefore ends at a pan of exactly (30, 20) whatever the
    // frame's size.
    drag({10000, 10000});
    drag(middle - view->pos() + QPoint(30, 20));
    QCOMPARE(view->pan(), QPoint(30, 20));
    const QPoint panned = view->pos();
    press(QKeySequence(Qt::Key_PageDown));
    QTRY_COMPARE(label("labelPicNum"), u"2/2"_s);
    QCOMPARE(view->pos(), panned);
    press(QKeySequence(u"Ctrl++"_s)); // 2x to 3x
    QCOMPARE(view->innerSize(), QSize(1200, 900));
    // The pan is measured in zoomed pixels, so it has to grow with the factor to keep the same
    // point at the centre: (30, 20) times 3/2 is (45, 30).
    QCOMPARE(view->pan(), QPoint(45, 30));
    QCOMPARE(view->pos(), centred() + QPoint(45, 30));
    // Back to 1:1 the cell fits across: no pan that way; down it keeps what of it the frame leaves.
    press(QKeySequence(u"Ctrl+0"_s));
    QVERIFY(view->width() <= frame->width() && view->height() > frame->height());
    const QPoint atOne = view->pan();
    QCOMPARE(atOne.x(), 0);
    // From 3x to 1x a pan of (45, 30) becomes (15, 10). Across there is nothing hidden, so 15 is
    // cut to 0; down it is at most 10, and less if the frame hides less than that.
    QVERIFY(atOne.y() > 0 && atOne.y() <= 10);
    QCOMPARE(view->pos(), centred() + atOne);
    // A drag in a direction where the cell fits has no room and must change neither coordinate.
    drag({50, 0});
    QCOMPARE(view->pan(), atOne);
    // A new cut is centred again.
    press(QKeySequence(u"Ctrl++"_s));
    drag({40, 40});
    QVERIFY(view->pan() != QPoint());
    box("TextYoko")->setText(u"2"_s);
    // Two rows halve the cell to 400 x 150, which at the 2x still in force is 800 x 300. The zoom
    // outlives a new cut, the pan does not.
    QTRY_COMPARE(view->innerSize(), QSize(800, 300));
    QCOMPARE(view->pan(), QPoint());
    QCOMPARE(view->pos(), centred());
    // A larger window keeps the edge in place, the frame still covered across.
    drag({10000, 0});
    QCOMPARE(view->x(), 0);
    const QSize before = frame->size();
    m_window->resize(m_window->size() + QSize(160, 80));
    QTRY_VERIFY(frame->width() > before.width() && frame->height() > before.height());
    QVERIFY(view->width() > frame->width());
    QCOMPARE(view->x(), 0);
    QVERIFY(view->geometry().right() >= frame->width() - 1);
    // A double click on a panned cell still fits it to the frame, centred.
    drag({40, 40});
    QVERIFY(view->pan() != QPoint());
    QTest::mouseDClick(view, Qt::LeftButton);
    QVERIFY(view->fitsToFrame());
    QVERIFY(frame->rect().contains(view->geometry()));
    QCOMPARE(view->pan(), QPoint());
    QCOMPARE(view->pos(), centred());
}

void TestViewActions::copyPutsTheCellOnTheClipboard_data()
{
    QTest::addColumn<QString>("focus"); // empty: where the focus is once a file is shown
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("text"); // what the box copies; empty: the cell is copied
    QTest::addRow("where the focus starts") << QString() << false << QString();
    QTest::addRow("a box, nothing selected") << u"TextTate"_s << false << QString();
    QTest::addRow("the cell view") << u"Picture1"_s << false << QString();
    QTest::addRow("a button") << u"BtnNEXT"_s << false << QString();
    QTest::addRow("a box, its text selected") << u"TextTate"_s << true << u"4"_s;
    QTest::addRow("the interval box, its text selected") << u"textInterval"_s << true << u"0.5"_s;
}

void TestViewActions::copyPutsTheCellOnTheClipboard()
{
    QFETCH(QString, focus);
    QFETCH(bool, selected);
    QFETCH(QString, text);
    const QImage picture = pattern(QSize(80, 60));
    open({save(*m_dir, u"pattern.png"_s, picture)});
    // Five steps from cell 1 of 16 lead to cell 6, index 5, which lies in neither the first row
    // nor the first column. A mix-up of rows, columns or offsets would therefore show.
    for (int n = 0; n < 5; ++n)
        press(QKeySequence(Qt::Key_PageDown));
    QTRY_COMPARE(label("labelPicNum"), u"6/16"_s);
    if (focus.isEmpty()) {
        QCOMPARE(QApplication::focusWidget(), box("textInterval")); // a box: a newcomer's first Ctrl+C
    } else {
        control<QWidget>(*m_window, focus.toLatin1().constData())->setFocus();
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }
    if (selected)
        box(focus.toLatin1().constData())->selectAll();
    // Known text is put on the clipboard first, so that neither outcome can pass on what an
    // earlier row or another program left there.
    QGuiApplication::clipboard()->setText(u"before"_s);
    QSignalSpy copied(actions(), &ViewActions::copied);
    QSignalSpy triggered(action("actionCopy"), &QAction::triggered);
    press(QKeySequence::Copy);

    if (!text.isEmpty()) {
        // The box's own copy, done at once; the cell is not copied over it.
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // While text is selected the box takes Ctrl+C for itself, so the window's action must not
        // be triggered at all. Otherwise the cell would replace the text a moment later.
        QCOMPARE(triggered.count(), 0);
        return;
    }
    // A PNG made off the window's thread, which any program pasting gets as it is.
    QCOMPARE(triggered.count(), 1);
    QVERIFY(copied.wait());
    const QMimeData *pasted = QGuiApplication::clipboard()->mimeData();
    QVERIFY(pasted->hasFormat(u"image/png"_s));
    // PNG loses nothing, so the pasted picture must match the cut of the source pixel for pixel.
    QCOMPARE(
        rgb(QImage::fromData(pasted->data(u"image/png"_s), "PNG")), picture.copy(cellRect(5, QSize(20, 15))));
}

void TestViewActions::saveWritesTheCell_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addRow("png") << u"cell.png"_s << "png"_ba;
    // The reader names the format and not the suffix: a file ending in .jpg is read as "jpeg".
    QTest::addRow("jpeg") << u"cell.jpg"_s << "jpeg"_ba;
    QTest::addRow("webp") << u"cell.webp"_s << "webp"_ba;
}

void TestViewActions::saveWritesTheCell()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    const QImage picture = pattern(QSize(80, 60));
    const QString source = save(*m_dir, u"burst.png"_s, picture);
    open({source});
    for (int n = 0; n < 5; ++n)
        press(QKeySequence(Qt::Key_PageDown));
    QTRY_COMPARE(label("labelPicNum"), u"6/16"_s);
    press(QKeySequence(u"Ctrl++"_s)); // the file has the cell's own size, not the zoomed one
    m_dialogs->fileAnswer = m_dir->filePath(name);
    QSignalSpy finished(actions(), &ViewActions::exportFinished);

    box("TextTate")->setFocus();
    press(QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY(waitForExport(finished));
    // The suggested name is the source's base name and the number of the cell, counted from 1 and
    // padded to two digits: index 5 of burst.png is burst_06.png.
    QCOMPARE(m_dialogs->asked, QStringList {m_dir->filePath(u"burst_06.png"_s)});
    QVERIFY(m_dialogs->errors.isEmpty());
    // The folder holds the source and the one file asked for, so the writer has left no file of
    // another name beside it.
    QCOMPARE(filesIn(m_dir->path()), QStringList({u"burst.png"_s, name}));
    QCOMPARE(control<QLabel>(*m_window, "dropBalloon")->text(),
        u"画像を %1 に保存しました｡"_s.arg(QDir::toNativeSeparators(m_dir->filePath(name))));
    QVERIFY(control<QLabel>(*m_window, "dropBalloon")->isVisible());
    QImageReader reader(m_dir->filePath(name));
    QCOMPARE(reader.format(), format);
    const QImage written = rgb(reader.read());
    const QImage expected = picture.copy(cellRect(5, QSize(20, 15)));
    QCOMPARE(written.size(), expected.size());
    // Only PNG gives the pixels back exactly. For JPEG and WebP the format and the size are
    // compared.
    if (format == "png")
        QCOMPARE(written, expected);
}

void TestViewActions::nothingIsWrittenUnlessAsked()
{
    open(savePictures(1, QSize(20, 15)));
    const QStringList before = filesIn(m_dir->path());
    QSignalSpy finished(actions(), &ViewActions::exportFinished);
    // Every dialog cancelled.
    press(QKeySequence(Qt::CTRL | Qt::Key_S));
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    triggerFromMenu("actionSaveAnimation");
    // One question each from the save, the save of all cells and the animation: all three did get
    // as far as their dialog.
    QCOMPARE(m_dialogs->asked.size(), 3);
    // Gives an export started by mistake some time to finish, so that its signal and its file
    // would be seen by the checks below.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 0);
    QVERIFY(m_dialogs->errors.isEmpty());
    QCOMPARE(filesIn(m_dir->path()), before);
}

void TestViewActions::failuresAreShown()
{
    open(savePictures(1, QSize(20, 15)));
    const QStringList before = filesIn(m_dir->path());
    QSignalSpy finished(actions(), &ViewActions::exportFinished);

    // A format that is not offered: said at once, nothing written.
    m_dialogs->fileAnswer = m_dir->filePath(u"cell.bmp"_s);
    press(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Compared without waiting: the suffix is turned down before any work goes to the background.
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY(m_dialogs->errors.at(0).startsWith(u"画像を保存できませんでした｡"_s));
    QVERIFY(m_dialogs->errors.at(0).contains(u"PNG"_s));

    // A folder that is not there: the writer's reason is shown.
    m_dialogs->fileAnswer = m_dir->filePath(u"missing/cell.png"_s);
    press(QKeySequence(Qt::CTRL | Qt::Key_S));
    // A count of 1 after two attempts also shows that the refused format above did not announce
    // the end of an export.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(m_dialogs->errors.size(), 2);
    QVERIFY(m_dialogs->errors.at(1).startsWith(u"画像を保存できませんでした｡\n"_s));
    // Longer than the heading and its line break alone, so a reason does follow. Its wording is
    // left open here.
    QVERIFY(m_dialogs->errors.at(1).size() > u"画像を保存できませんでした｡\n"_s.size());

    m_dialogs->filesAnswer = m_dir->filePath(u"missing/burst.png"_s);
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(m_dialogs->errors.size(), 3);
    QVERIFY(m_dialogs->errors.at(2).startsWith(u"全ての画像を保存できませんでした｡\n"_s));
    QVERIFY(m_dialogs->errors.at(2).contains(QDir::toNativeSeparators(m_dir->filePath(u"missing"_s))));
    // Of another format: said before anything is written.
    m_dialogs->filesAnswer = m_dir->filePath(u"cells.bmp"_s);
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QCOMPARE(m_dialogs->errors.size(), 4);
    QVERIFY(m_dialogs->errors.at(3).startsWith(u"全ての画像を保存できませんでした｡\n"_s));
    QCOMPARE(filesIn(m_dir->path()), before);
    QVERIFY(!QFileInfo::exists(m_dir->filePath(u"missing"_s)));
    // The window speaks one language: nothing but the paths and the formats' names is in Latin letters.
    for (const QString &error : std::as_const(m_dialogs->errors))
        QVERIFY2(latinWords(error).isEmpty(), qPrintable(error));
}

void TestViewActions::saveEveryCellAsNumberedFiles_data()
{
    QTest::addColumn<QString>("answer"); // the name given in the dialog, in the folder "cells"
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("format");
    QTest::addRow("PNG, as suggested") << u"burst.png"_s << u"burst"_s << u"png"_s << "png"_ba;
    QTest::addRow("JPEG") << u"burst.jpg"_s << u"burst"_s << u"jpg"_s << "jpeg"_ba;
    QTest::addRow("WebP, another name") << u"walk.webp"_s << u"walk"_s << u"webp"_s << "webp"_ba;
}

void TestViewActions::saveEveryCellAsNumberedFiles()
{
    QFETCH(QString, answer);
    QFETCH(QString, base);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, format);
    const QImage picture = pattern(QSize(80, 60));
    open({save(*m_dir, u"burst.png"_s, picture)});
    // A grid the boxes cannot cut (9000 x 4 cells): the cells shown, and saved, stay those of 4 x 4.
    box("TextTate")->setText(u"9000"_s);
    // Checked at once and without waiting: the total still belongs to the last grid that could be
    // cut, although the box already shows 9000.
    QCOMPARE(label("labelMaxNum"), u"16"_s);
    QVERIFY(QDir(m_dir->path()).mkdir(u"cells"_s));
    const QString folder = m_dir->filePath(u"cells"_s);
    m_dialogs->filesAnswer = QDir(folder).filePath(answer);
    QSignalSpy finished(actions(), &ViewActions::exportFinished);
    auto *balloon = control<QLabel>(*m_window, "dropBalloon");

    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QVERIFY(waitForExport(finished));
    // The dialog starts in the file's folder, at its name, as a PNG.
    QCOMPARE(m_dialogs->asked, QStringList {m_dir->filePath(u"burst.png"_s)});
    QStringList expected;
    // Two digits with a leading zero, burst_01.png to burst_16.png. Thanks to the padding the
    // sorted listing has the same order as the cells; without it burst_10 would come before
    // burst_2.
    for (int n = 1; n <= 16; ++n)
        expected.append(u"%1_%2.%3"_s.arg(base).arg(n, 2, 10, QChar(u'0')).arg(suffix));
    QCOMPARE(filesIn(folder), expected);
    for (int n = 0; n < 16; ++n) {
        // Read back by position in the list, so a file that holds the picture of another cell
        // fails as well as a missing one.
        QImageReader reader(QDir(folder).filePath(expected.at(n)));
        QCOMPARE(reader.format(), format);
        const QImage written = rgb(reader.read());
        QCOMPARE(written.size(), QSize(20, 15));
        if (format == "png")
            QCOMPARE(written, picture.copy(cellRect(n, QSize(20, 15))));
    }
    // The balloon says what was written, and where.
    QVERIFY(balloon->isVisible());
    QCOMPARE(balloon->text(),
        u"16 個の画像をﾌｫﾙﾀﾞ %1 に保存しました｡(%2 ～ %3)"_s.arg(
            QDir::toNativeSeparators(folder), expected.constFirst(), expected.constLast()));

    // Again into the same folder: refused as a whole, nothing replaced.
    const QString firstFile = QDir(folder).filePath(expected.constFirst());
    writeFile(*m_dir, u"cells/"_s + expected.constFirst(), "kept"_ba);
    // With the first name taken and the last one free, a save that began before it had looked at
    // the names would leave a trace: a replaced first file or a new sixteenth.
    QVERIFY(QFile::remove(QDir(folder).filePath(expected.constLast())));
    // Hidden by hand, so that the balloon of the first save cannot be taken for one shown by the
    // second.
    balloon->hide();
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(finished.at(1).at(0).toBool(), false);
    QVERIFY(!balloon->isVisible());
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY(m_dialogs->errors.at(0).contains(expected.constFirst()));
    QVERIFY2(latinWords(m_dialogs->errors.at(0)).isEmpty(), qPrintable(m_dialogs->errors.at(0)));
    // Just the first fifteen: the last name was not filled in again, so the refusal came before
    // anything was written.
    QCOMPARE(filesIn(folder), expected.mid(0, 15));
    QFile kept(firstFile);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), "kept"_ba);

    // A link that leads nowhere at the last name is a name taken, too: nothing is written.
    QVERIFY(QDir(m_dir->path()).mkdir(u"linked"_s));
    const QString linked = m_dir->filePath(u"linked"_s);
    // A test for existence follows the link and finds nothing, so looking only at the target would
    // call this name free.
    QVERIFY(QFile::link(m_dir->filePath(u"nowhere.png"_s), QDir(linked).filePath(expected.constLast())));
    m_dialogs->filesAnswer = QDir(linked).filePath(answer);
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QTRY_COMPARE(finished.count(), 3);
    QCOMPARE(finished.at(2).at(0).toBool(), false);
    QCOMPARE(m_dialogs->errors.size(), 2);
    QVERIFY2(m_dialogs->errors.at(1).contains(expected.constLast()), qPrintable(m_dialogs->errors.at(1)));
    // The System filter is needed for the broken link to be listed at all, and Hidden would bring
    // up a temporary file whose name starts with a dot.
    QCOMPARE(QDir(linked).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList {expected.constLast()});
}

void TestViewActions::savesKeepHalfTransparentPixels()
{
    // A sprite sheet of 4 x 2 cells, each with every alpha from 1 to 254: the cell saved, every cell
    // saved and the cell copied hold the source's pixels bit for bit.
    const QImage sheet = halfTransparentSheet(4, 2, {24, 20});
    const QString source = save(*m_dir, u"sprites.png"_s, sheet);
    // Makes sure that the source file itself lost nothing. Otherwise a difference found further
    // down could come from the test's own saving.
    QCOMPARE(QImage(source), sheet);
    open({source});
    box("TextYoko")->setText(u"2"_s);
    QTRY_COMPARE(label("labelMaxNum"), u"8"_s);
    for (int n = 0; n < 2; ++n)
        press(QKeySequence(Qt::Key_PageDown));
    QTRY_COMPARE(label("labelPicNum"), u"3/8"_s);
    const auto cell = [&sheet](int n) {
        return sheet.copy(cellRect(n, QSize(24, 20)));
    };
    // Format_ARGB32 stores colours not multiplied by alpha, and both sides need one format to
    // compare. A detour through multiplied values would show: at alpha 1 a red of 200 is stored as
    // 1 and comes back as 255.
    const auto unpremultiplied = [](const QImage &image) {
        return image.convertToFormat(QImage::Format_ARGB32);
    };
    QSignalSpy finished(actions(), &ViewActions::exportFinished);

    m_dialogs->fileAnswer = m_dir->filePath(u"cell.png"_s);
    press(QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY(waitForExport(finished));
    QCOMPARE(unpremultiplied(QImage(m_dir->filePath(u"cell.png"_s))), cell(2));

    QVERIFY(QDir(m_dir->path()).mkdir(u"cells"_s));
    m_dialogs->filesAnswer = m_dir->filePath(u"cells/sprites.png"_s);
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // The spy already holds the first save's signal, so the second one is awaited by count and its
    // flag read at index 1.
    QTRY_COMPARE(finished.count(), 2);
    QVERIFY(finished.at(1).at(0).toBool());
    for (int n = 0; n < 8; ++n) {
        const QString name = u"cells/sprites_%1.png"_s.arg(n + 1, 2, 10, QChar(u'0'));
        QVERIFY2(unpremultiplied(QImage(m_dir->filePath(name))) == cell(n), qPrintable(name));
    }

    // Ctrl+C is to copy the cell here, so the focus is moved away from the boxes, which could take
    // the key for a selected text.
    cellView(*m_window)->setFocus();
    QSignalSpy copied(actions(), &ViewActions::copied);
    press(QKeySequence::Copy);
    QVERIFY(copied.wait());
    const QMimeData *pasted = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(unpremultiplied(QImage::fromData(pasted->data(u"image/png"_s), "PNG")), cell(2));
}

void TestViewActions::turnedPictureShownAndSavedUpright()
{
    // A portrait burst of 2 x 3 cells of 300 x 400, stored 1200 x 600 as a camera held upright stores it,
    // with Exif orientation 6: the thumbnail, the cells and the saves are those of the upright picture.
    const QImage upright = burst(2, 3, {300, 400});
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Turned a quarter to the left, the 600 x 1200 picture is stored as 1200 x 600. Orientation 6
    // asks the reader to turn it a quarter to the right, which makes it upright again.
    QVERIFY(upright.transformed(QTransform().rotate(-90)).save(&buffer, "JPEG", 95));
    const QString path = writeFile(*m_dir, u"portrait.jpg"_s, exifjpeg::withOrientation(bytes, 6));
    open({path});
    box("TextTate")->setText(u"2"_s);
    box("TextYoko")->setText(u"3"_s);
    QTRY_COMPARE(label("labelMaxNum"), u"6"_s);
    // The upright size, not the stored 1200 x 600: the turn has been applied before the picture is
    // cut.
    QCOMPARE(thumbnail(*m_window)->picture().size(), QSize(600, 1200));
    for (int n = 0; n < 6; ++n) {
        QTRY_COMPARE(label("labelPicNum"), u"%1/6"_s.arg(n + 1));
        const Cell &cell = cellView(*m_window)->cell();
        // The rectangle lies in the upright picture. Cell 3 is column 1, row 1, and so starts at
        // (300, 400).
        QCOMPARE(cell.rect, QRect(QPoint((n % 2) * 300, (n / 2) * 400), QSize(300, 400)));
        const QColor seen = cell.toImage().pixelColor(150, 200);
        // JPEG changes colours slightly, so the hue at the cell's centre, away from its edges, may
        // differ by up to 7.
        QVERIFY2(qAbs(seen.hue() - cellColour(n).hue()) < 8, qPrintable(QString::number(n)));
        press(QKeySequence(Qt::Key_PageDown));
    }
    // The step after the sixth cell of the only file leads back to the first one.
    QTRY_COMPARE(label("labelPicNum"), u"1/6"_s);
    press(QKeySequence(Qt::Key_PageDown));
    QTRY_COMPARE(label("labelPicNum"), u"2/6"_s);
    m_dialogs->fileAnswer = m_dir->filePath(u"cell.png"_s);
    QSignalSpy finished(actions(), &ViewActions::exportFinished);
    press(QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY(waitForExport(finished));
    const QImage saved(m_dir->filePath(u"cell.png"_s));
    QCOMPARE(saved.size(), QSize(300, 400));
    QVERIFY(qAbs(saved.pixelColor(150, 200).hue() - cellColour(1).hue()) < 8);
}

void TestViewActions::closingDuringASaveKeepsItWholeOrNothing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("columns");
    // The first size gives 16 cells of 40 x 30, which may well be written before the window is
    // gone. The second gives 100 x 100 cells of 60 x 40, enough files for the closing to fall into
    // the middle of the save.
    QTest::addRow("a save that ends in time") << QSize(160, 120) << 4;
    QTest::addRow("a save of 10 000 cells") << QSize(6000, 4000) << 100;
}

void TestViewActions::closingDuringASaveKeepsItWholeOrNothing()
{
    // The window goes at once; the save it leaves ends within the second the window's end waits, or is
    // cancelled and removes what it wrote. Never a part of it.
    QFETCH(QSize, size);
    QFETCH(int, columns);
    open({save(*m_dir, u"burst.png"_s, pattern(size))});
    box("TextTate")->setText(QString::number(columns));
    box("TextYoko")->setText(QString::number(columns));
    QVERIFY(QDir(m_dir->path()).mkdir(u"cells"_s));
    const QString folder = m_dir->filePath(u"cells"_s);
    m_dialogs->filesAnswer = QDir(folder).filePath(u"burst.png"_s);
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Waits until the first file is there, so that the window closes during the writing and not
    // before it. A short save may already be over, which the second condition lets through.
    QTRY_VERIFY(!filesIn(folder).isEmpty() || !m_window->work().isBusy());
    QElapsedTimer clock;
    clock.start();
    // Destroys the window at once, and with it the fake dialogs. From here on only the folder may
    // be looked at.
    m_window.reset();
    // The second that the window's end may wait, and 200 ms for everything else.
    QVERIFY2(clock.elapsed() < 1200, qPrintable(QString::number(clock.elapsed())));
    // Hidden files are listed too, so a temporary file left behind under a dotted name would spoil
    // the count.
    const QStringList written = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Either nothing or all columns x columns files, 16 or 10,000. Both are allowed, since it
    // depends on the machine whether the save ends in time.
    QVERIFY2(written.isEmpty() || written.size() == columns * columns,
        qPrintable(QString::number(written.size())));
}

void TestViewActions::animationHasACellPerFrame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("gif") << u"cells.gif"_s;
    QTest::addRow("webp") << u"cells.webp"_s;
}

void TestViewActions::animationHasACellPerFrame()
{
    QFETCH(QString, name);
    open(savePictures(1, QSize(20, 15)));
    box("TextYoko")->setText(u"3"_s); // 4 columns, 3 rows: 12 frames of 20 x 20
    QTRY_COMPARE(label("labelMaxNum"), u"12"_s);
    box("textInterval")->setText(u"0.3"_s);
    m_dialogs->fileAnswer = m_dir->filePath(name);
    QSignalSpy finished(actions(), &ViewActions::exportFinished);

    triggerFromMenu("actionSaveAnimation");
    QVERIFY(waitForExport(finished));
    // The suggestion is a GIF named after the source. The format written follows the suffix of the
    // answer, which in one of the rows is WebP.
    QCOMPARE(m_dialogs->asked, QStringList {m_dir->filePath(u"file0.gif"_s)});
    QImageReader reader(m_dir->filePath(name));
    QVERIFY(reader.supportsAnimation());
    QCOMPARE(reader.imageCount(), 12);
    // For QImageReader -1 means that the animation repeats without end.
    QCOMPARE(reader.loopCount(), -1);
    const QImage first = reader.read();
    QCOMPARE(first.size(), QSize(20, 20));
    // The box holds seconds and the reader answers in milliseconds, so 0.3 becomes 300.
    QCOMPARE(reader.nextImageDelay(), 300);
}

void TestViewActions::detectGridWritesTheBoxes()
{
    open({save(*m_dir, u"sheet.png"_s, spriteSheet(3, 2, QSize(64, 48)))});
    // The sheet is drawn with 3 x 2 cells but is first cut by the default 4 x 4. Only the
    // detection can bring the right numbers into the boxes.
    QCOMPARE(label("labelMaxNum"), u"16"_s);
    QSignalSpy finished(actions(), &ViewActions::detectionFinished);
    triggerFromMenu("actionDetectGrid");
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(box("TextTate")->text(), u"3"_s);
    QCOMPARE(box("TextYoko")->text(), u"2"_s);
    // The boxes' own rules cut: the total, the counter and the cell shown follow.
    QTRY_COMPARE(label("labelMaxNum"), u"6"_s);
    QCOMPARE(label("labelPicNum"), u"1/6"_s);
    QCOMPARE(cellView(*m_window)->innerSize(), QSize(64, 48));
    QCOMPARE(cellView(*m_window)->pos(), centred());

    // While playing, the boxes take no input, and the detection is not offered.
    button("koma")->click();
    QTRY_VERIFY(m_window->state().Playing);
    QMenu *menu = openMenu();
    QVERIFY(!action("actionDetectGrid")->isEnabled());
    QVERIFY(action("actionSave")->isEnabled());
    menu->hide();
    // A disabled action cannot be triggered, so the method is called directly, to show that it
    // starts nothing while playing even when it is reached without the menu.
    actions()->detectGrid();
    QCOMPARE(finished.count(), 1);
}

// Ticked, the entry guesses the grid of every file shown, and what comes after a file's step waits for
// its guess; unticked, the boxes' grid holds for every file.
void TestViewActions::everyFileShownHasItsGridGuessed()
{
    // The sheets differ only in their columns, 3 and 5 over the same 2 rows, so that a grid
    // carried over from the other file is recognised by its total, 6 instead of 10.
    const QStringList sheets {save(*m_dir, u"three.png"_s, spriteSheet(3, 2, QSize(64, 48))),
        save(*m_dir, u"five.png"_s, spriteSheet(5, 2, QSize(40, 48)))};
    auto *entry = control<QAction>(*m_window, "actionGuessEveryFile");
    QMenu *menu = openMenu();
    QVERIFY(menu->actions().contains(entry));
    menu->hide();
    QVERIFY(entry->isCheckable() && !entry->isChecked());
    // Triggering a checkable action flips its tick. It is set before the files are dropped, so
    // that the very first file is guessed as well.
    entry->trigger();
    QVERIFY(entry->isChecked());
    open(sheets);
    QCOMPARE(label("labelMaxNum"), u"6"_s);
    QCOMPARE(box("TextTate")->text(), u"3"_s);
    // The cell step given right after the file's step is made in the next file's own grid.
    button("BtnNextFile")->click();
    // Clicked without waiting for the file step. Made too early, the cell step would act on the
    // old file or be lost when the new one starts at its first cell; 2/10 shows that it came after
    // the guess.
    button("BtnNEXT")->click();
    QVERIFY(settle(*m_window));
    QCOMPARE(box("TextTate")->text(), u"5"_s);
    QCOMPARE(box("TextYoko")->text(), u"2"_s);
    QCOMPARE(label("labelMaxNum"), u"10"_s);
    QCOMPARE(label("labelPicNum"), u"2/10"_s);
    QCOMPARE(cellView(*m_window)->innerSize(), QSize(40, 48));
    button("BtnPreFile")->click();
    QVERIFY(settle(*m_window));
    QCOMPARE(label("labelMaxNum"), u"6"_s);

    // Unticked, the next file is cut by the boxes as they are.
    entry->trigger();
    QVERIFY(!entry->isChecked());
    button("BtnNextFile")->click();
    QVERIFY(settle(*m_window));
    // The sheet holds 5 columns, but the boxes still say 3 x 2 from the file before, and without
    // the guess that is how it is cut.
    QCOMPARE(box("TextTate")->text(), u"3"_s);
    QCOMPARE(label("labelMaxNum"), u"6"_s);
}

void TestViewActions::unsureDetectionKeepsTheBoxes()
{
    QImage flat(120, 90, QImage::Format_RGB32);
    // A single colour has no edges or gutters from which a grid could be read, so the detection
    // has to report that it is unsure.
    flat.fill(QColor(90, 120, 30));
    open({save(*m_dir, u"flat.png"_s, flat)});
    QSignalSpy finished(actions(), &ViewActions::detectionFinished);
    // Its key, anywhere in the window.
    press(QKeySequence(Qt::CTRL | Qt::Key_G));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(box("TextTate")->text(), u"4"_s);
    QCOMPARE(box("TextYoko")->text(), u"4"_s);
    QCOMPARE(label("labelMaxNum"), u"16"_s);
    auto *balloon = control<QLabel>(*m_window, "dropBalloon");
    QVERIFY(balloon->isVisible());
    QCOMPARE(balloon->text(), u"分割数を判定できませんでした｡分割数はそのままです｡"_s);
}

void TestViewActions::everyMenuEntryIsDocumented()
{
    const auto sourceText = [](const QString &path) {
        QFile file(QStringLiteral(SORVANE_SOURCE_DIR) + u'/' + path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        return QString::fromUtf8(file.readAll());
    };
    // The man page's characters as man shows them.
    QString manPage = sourceText(u"packaging/sorvane.1.in"_s);
    // Matches groff's notation for a character by its code, a backslash and then [uXXXX] with four
    // hexadecimal digits. Four digits fit the 16 bits of one QChar.
    static const QRegularExpression escaped(u"\\\\\\[u([0-9A-F]{4})\\]"_s);
    QString shown;
    qsizetype from = 0;
    // Rebuilds the text piece by piece: what lies between the end of the last match and the start
    // of this one, then the decoded character. The tail behind the last match is added after the
    // loop.
    for (const QRegularExpressionMatch &match : escaped.globalMatch(manPage)) {
        shown +=
            manPage.mid(from, match.capturedStart() - from) + QChar(match.captured(1).toUShort(nullptr, 16));
        from = match.capturedEnd();
    }
    // The man page writes hyphens that are meant literally with a backslash, as in \-\-help. They
    // are turned back so that they match the texts of the menu and its keys.
    manPage = QString(shown + manPage.mid(from)).replace(u"\\-"_s, u"-"_s);
    const QList<std::pair<QString, QString>> documents {{u"--help"_s, commandline::helpText()},
        {u"README.md"_s, sourceText(u"README.md"_s)}, {u"sorvane.1"_s, manPage}};

    // Opened once so that the menu exists and is filled; its actions can still be read after it is
    // hidden.
    QMenu *menu = openMenu();
    menu->hide();
    int entries = 0;
    for (QAction *entry : menu->actions()) {
        if (entry->isSeparator())
            continue;
        ++entries;
        for (const auto &[name, text] : documents) {
            QVERIFY2(text.contains(entry->text()), qPrintable(name + u": "_s + entry->text()));
            for (const QKeySequence &key : entry->shortcuts()) {
                const QString keyText = key.toString(QKeySequence::PortableText);
                // On the entry's line of the list, or its table row.
                const qsizetype at = text.indexOf(entry->text());
                // Reaches from the entry's first mention to the end of the line after it, because
                // the key may stand on the following line. The position is valid, since the check
                // above has already found the text.
                const QString line = text.mid(at, text.indexOf(u'\n', text.indexOf(u'\n', at) + 1) - at);
                QVERIFY2(line.contains(keyText), qPrintable(name + u": "_s + entry->text() + u' ' + keyText));
            }
        }
    }
    // A fixed number, to be raised together with the menu. It also keeps the loop from passing on
    // a menu that is empty or has lost an entry.
    QCOMPARE(entries, 13);
}

QTEST_MAIN(TestViewActions)
#include "tst_viewactions.moc"
