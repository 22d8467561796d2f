/*
 * Hands command lines to WindowStart on a real shown window and checks what arrives there: file
 * list, shown cell, grid and interval boxes, labels and reported messages. Started does the common
 * part: it shows a window, starts the handover, and waits for its finished signal and, unless told
 * otherwise, for a first file. Cells may be cut and shown later than that, so many checks poll.
 * All tests write into one temporary folder that lives for the whole run, so a name used in one
 * test is still there in the next.
 */
#include "windowtesting.h"

#include "animationmaker.h"
#include "app/windowstart.h"
#include "burstmaker.h"
#include "detection/griddetection.h"
#include "main_window/gridguessing.h"
#include "main_window/simplestatusbar.h"
#include "resources/resourcepictures.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace {

const QString StartText = u"●上の黒いｳｲﾝﾄﾞｳにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい｡"_s;

// Gives both forms of one name: the bytes in the file system's encoding and the text that the
// window's file list is compared with.
ListedFile listed(const QString &path)
{
    return {QFile::encodeName(path), path};
}

// Tries a line edit first and then a label, so callers can read boxes and captions by name alike.
QString text(const QWidget &window, const char *name)
{
    if (auto *box = window.findChild<QLineEdit *>(QString::fromLatin1(name)))
        return box->text();
    return control<QLabel>(window, name)->text();
}

// Hands the command line to a shown window and waits until everything is handed over and shown.
struct Started
{
    // The order of the members matters: start works on *window, so the window is built before it
    // and destroyed after it, and reports exists before the callback that fills it.
    std::unique_ptr<MainWindow> window = showWindow();
    QStringList reports;
    std::unique_ptr<WindowStart> start;
    QList<QSize> cellSizes; // of every cell shown of a file, in order

    // Pass false for waitForFile when no file can be taken, or the second wait runs its ten
    // seconds and aborts. qFatal is used because a failed QVERIFY would only leave the constructor
    // and let the test go on. The lambdas hold this, so the object must stay where it was built.
    explicit Started(const CommandLine &line, bool waitForFile = true)
        : start(std::make_unique<WindowStart>(
            *window, line, [this](const QString &message) { reports.append(message); }))
    {
        // The boxes cut the black start-up picture as they are written: not a file's cell.
        const QSize startPicture = resourcepictures::image(u"image1_black"_s).size();
        // Connected before start(), so that the very first cut of a file is recorded too.
        QObject::connect(cellView(*window), &CellView::cellChanged, [this, startPicture] {
            const Cell &cell = cellView(*window)->cell();
            // The start-up picture is told by its size alone: a test picture of the same size
            // would leave no entry in cellSizes.
            if (!cell.source.isNull() && cell.source.size() != startPicture)
                cellSizes.append(cell.size());
        });
        QSignalSpy finished(start.get(), &WindowStart::finished);
        start->start();
        // The signal may already have come during start(). Waiting without looking at the count
        // would then wait for a second one.
        if (!finished.count() && !finished.wait(10000))
            qFatal("the command line was not handed over");
        if (waitForFile && !QTest::qWaitFor([this] { return window->state().FileMax > 0; }, 10000))
            qFatal("no file was taken");
    }
};

} // namespace

class TestWindowStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filesAreTakenAsADropOfThem();
    void nothingNamedChangesNothing();
    void missingNamesAndFolders();
    void gridWithoutAReadableFileKeepsTheStart();
    void boxesJudgeTheTexts_data();
    void boxesJudgeTheTexts();
    void detectedGridGoesIntoTheBoxes_data();
    void detectedGridGoesIntoTheBoxes();
    void dropDuringDetectionWins();
    void everyFileOfAutoHasItsOwnGrid();
    void framesOfTheCommandLine();

private:
    QTemporaryDir m_dir;
};

void TestWindowStart::filesAreTakenAsADropOfThem()
{
    // A text file first: the first readable picture is the second entry, as for a drop.
    const QStringList paths {writeFile(m_dir, u"notes.png"_s, "no picture"_ba),
        save(m_dir, u"a.png"_s, burst(2, 2, {40, 30}, 3)), save(m_dir, u"b.png"_s, burst(2, 2, {40, 30}, 9))};
    CommandLine line;
    for (const QString &path : paths)
        line.files.append(listed(path));
    const Started started(line);

    // A second window takes the same paths by a drop and serves as the reference.
    const std::unique_ptr<MainWindow> dropped = showWindow();
    dropFiles(thumbnail(*dropped), paths);
    QTRY_COMPARE(dropped->state().FileMax, 3);

    const MainWindow &window = *started.window;
    QCOMPARE(shownPaths(window.state()), paths);
    QCOMPARE(window.state().FileNum, dropped->state().FileNum);
    // FileNum counts from 0 and the unreadable notes.png keeps its place, so a.png is 1 here and
    // the label reads 2/3.
    QCOMPARE(window.state().FileNum, 1);
    QTRY_COMPARE(statusBar(window)->simpleText(), paths.at(1));
    QTRY_COMPARE(shownColour(window), shownColour(*dropped));
    QCOMPARE(shownColour(window), cellColour(3));
    QCOMPARE(text(window, "labelFileNum"), u"2/3"_s);
    QVERIFY(started.reports.isEmpty());
}

void TestWindowStart::missingNamesAndFolders()
{
    // A name of nothing is told and left out; a folder stands for its pictures in name order, numbers by
    // their value; the first readable file is shown and counted among the files that are there.
    QVERIFY(QDir().mkpath(m_dir.filePath(u"bursts/inner"_s)));
    // Text order would be b1, b10, b2 and the order of writing is b10, b2, b1, so only an order by
    // number gives the list expected below.
    const QString b10 = save(m_dir, u"bursts/b10.png"_s, burst(2, 2, {20, 10}, 10));
    const QString b2 = save(m_dir, u"bursts/b2.png"_s, burst(2, 2, {20, 10}, 2));
    const QString b1 = save(m_dir, u"bursts/b1.png"_s, burst(2, 2, {20, 10}, 1));
    // Lies one folder deeper and must stay out of the list: a named folder gives only the pictures
    // directly in it.
    save(m_dir, u"bursts/inner/deep.png"_s, burst(2, 2, {20, 10}, 50));
    const QString good = save(m_dir, u"good.png"_s, burst(2, 2, {20, 10}, 70));
    const QString missing = m_dir.filePath(u"nosuch.jpg"_s);

    CommandLine line;
    line.files = {listed(missing), listed(good)};
    const Started first(line);
    QCOMPARE(shownPaths(first.window->state()), QStringList {good});
    QCOMPARE(first.reports.size(), 1);
    QVERIFY2(first.reports.first().startsWith(missing + u": No such file or directory"_s),
        qPrintable(first.reports.first()));
    QTRY_COMPARE(statusBar(*first.window)->simpleText(), good);
    QTRY_COMPARE(shownColour(*first.window), cellColour(70));
    QCOMPARE(text(*first.window, "labelFileNum"), u"1/1"_s);
    // The picture was drawn as 2 x 2, but no grid was given, so the boxes keep their 4 x 4 and it
    // is cut into 16 cells.
    QCOMPARE(text(*first.window, "labelPicNum"), u"1/16"_s);

    line.files = {listed(m_dir.filePath(u"bursts"_s)), listed(missing), listed(good)};
    const Started second(line);
    QCOMPARE(shownPaths(second.window->state()), (QStringList {b1, b2, b10, good}));
    QCOMPARE(second.reports.size(), 1);
    QTRY_COMPARE(statusBar(*second.window)->simpleText(), b1);
    QTRY_COMPARE(shownColour(*second.window), cellColour(1));
    // Three pictures of the folder and good.png make four; the missing name is not counted.
    QCOMPARE(text(*second.window, "labelFileNum"), u"1/4"_s);
}

void TestWindowStart::nothingNamedChangesNothing()
{
    const Started started(CommandLine {}, false);
    const MainWindow &window = *started.window;
    // Nothing signals that nothing happens, so late events get a short time to show themselves.
    QTest::qWait(50);
    QCOMPARE(window.state().FileMax, 0);
    QCOMPARE(statusBar(window)->simpleText(), StartText);
    QCOMPARE(text(window, "TextTate"), u"4"_s);
    QCOMPARE(text(window, "TextYoko"), u"4"_s);
    QCOMPARE(text(window, "textInterval"), u"0.5"_s);
    QCOMPARE(text(window, "labelMaxNum"), u"16"_s);
    QVERIFY(cellView(window)->cell().rect.isEmpty());
}

void TestWindowStart::gridWithoutAReadableFileKeepsTheStart()
{
    // Nothing is cut before a file is taken: the boxes hold the texts given, the labels their captions.
    CommandLine line;
    line.columnsText = u"3"_s;
    line.rowsText = u"2"_s;
    line.files = {listed(writeFile(m_dir, u"notes.txt"_s, "no picture"_ba))};
    const Started started(line, false);
    const MainWindow &window = *started.window;
    QVERIFY(settle(window));
    QCOMPARE(window.state().FileMax, 0);
    QCOMPARE(text(window, "TextTate"), u"3"_s);
    QCOMPARE(text(window, "TextYoko"), u"2"_s);
    QCOMPARE(text(window, "labelMaxNum"), u"16"_s);
    QCOMPARE(text(window, "labelPicNum"), u"1/1"_s);
    QCOMPARE(text(window, "labelFileNum"), u"1/1"_s);
    QVERIFY(cellView(window)->cell().rect.isEmpty());
    // The state counts no cells although the label reads 16: that is still the start's caption,
    // not the result of 3 x 2.
    QCOMPARE(window.state().MaxNum, 0);
}

void TestWindowStart::boxesJudgeTheTexts_data()
{
    QTest::addColumn<QString>("columns"); // the texts given, "-" for none
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("columnsBox"); // what the boxes then read
    QTest::addColumn<QString>("rowsBox");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QSize>("cellSize"); // of the 120 x 60 picture
    QTest::addColumn<QString>("intervalBox");
    QTest::addColumn<int>("intervalMs");

    // Cell sizes follow from the 120 x 60 picture: 120 / 3 = 40 wide and 60 / 2 = 30 high, with 3
    // * 2 = 6 cells.
    QTest::addRow("3x2") << u"3"_s << u"2"_s << u"-"_s << u"3"_s << u"2"_s << u"6"_s << QSize(40, 30)
                         << u"0.5"_s << 500;
    QTest::addRow("0x3: the column box says 1")
        << u"0"_s << u"3"_s << u"-"_s << u"1"_s << u"3"_s << u"3"_s << QSize(120, 20) << u"0.5"_s << 500;
    // The box keeps the text as typed while the cut uses the whole number: 120 / 2 = 60 wide, 60 /
    // 3 = 20 high, 2 * 3 = 6 cells.
    QTest::addRow("2.5 stays, cuts 2")
        << u"2.5"_s << u"3"_s << u"-"_s << u"2.5"_s << u"3"_s << u"6"_s << QSize(60, 20) << u"0.5"_s << 500;
    // An empty text is still a given text: it ends as 1, whereas a text not given leaves the box
    // at 4.
    QTest::addRow("empty and a word")
        << QString() << u"two"_s << u"-"_s << u"1"_s << u"1"_s << u"1"_s << QSize(120, 60) << u"0.5"_s << 500;
    // Without grid texts the 4 x 4 of the start holds, which gives cells of 30 x 15. The box is in
    // seconds, the timer in milliseconds.
    QTest::addRow("interval 0.2") << u"-"_s << u"-"_s << u"0.2"_s << u"4"_s << u"4"_s << u"16"_s
                                  << QSize(30, 15) << u"0.2"_s << 200;
    QTest::addRow("interval 0 says 0.5")
        << u"-"_s << u"-"_s << u"0"_s << u"4"_s << u"4"_s << u"16"_s << QSize(30, 15) << u"0.5"_s << 500;
}

void TestWindowStart::boxesJudgeTheTexts()
{
    QFETCH(QString, columns);
    QFETCH(QString, rows);
    QFETCH(QString, interval);
    // Keeps "not given" apart from "given but empty": only "-" becomes nullopt, and the empty
    // string is passed on as a text.
    const auto given = [](const QString &text) {
        return text == u"-"_s ? std::nullopt : std::optional(text);
    };
    CommandLine line;
    line.columnsText = given(columns);
    line.rowsText = given(rows);
    line.intervalText = given(interval);
    // 6 x 6 frames of 20 x 10 make the 120 x 60 picture, which every grid in the table divides
    // without a rest.
    line.files = {listed(save(m_dir, u"grid.png"_s, burst(6, 6, {20, 10})))};
    const Started started(line);
    const MainWindow &window = *started.window;

    QFETCH(QString, columnsBox);
    QFETCH(QString, rowsBox);
    QFETCH(QString, cells);
    QFETCH(QSize, cellSize);
    QFETCH(QString, intervalBox);
    QFETCH(int, intervalMs);
    QTRY_COMPARE(text(window, "labelMaxNum"), cells);
    QCOMPARE(text(window, "TextTate"), columnsBox);
    QCOMPARE(text(window, "TextYoko"), rowsBox);
    QCOMPARE(text(window, "textInterval"), intervalBox);
    // The file's first cut has the grid.
    QTRY_COMPARE(cellView(window)->cell().rect, QRect(QPoint(0, 0), cellSize));
    // Looks at the first size recorded, not the present one: a cut with the old grid followed by a
    // second cut would pass the check above and fail here. An empty list gives an invalid size, so
    // that fails as well.
    QCOMPARE(started.cellSizes.value(0), cellSize);
    QCOMPARE(text(window, "labelPicNum"), u"1/"_s + cells);

    // Starting the playback shows the interval that is really used, not just the text in its box.
    control<QPushButton>(window, "koma")->click();
    QTRY_VERIFY(timer(window)->isActive());
    QCOMPARE(timer(window)->interval(), intervalMs);
}

void TestWindowStart::detectedGridGoesIntoTheBoxes_data()
{
    QTest::addColumn<QByteArray>("file"); // "sheet", "flat", "text"
    QTest::addColumn<QString>("columnsBox");
    QTest::addColumn<QString>("rowsBox");
    QTest::addColumn<QString>("said"); // a part of what is reported, empty for nothing

    QTest::addRow("a sheet of 3 x 2") << "sheet"_ba << u"3"_s << u"2"_s << QString();
    // An unsure guess leaves the boxes at 4 x 4 and is reported with the file's name; the file is
    // shown all the same.
    QTest::addRow("one colour: not sure") << "flat"_ba << u"4"_s << u"4"_s << u"flat.png"_s;
    QTest::addRow("nothing readable") << "text"_ba << u"4"_s << u"4"_s << u"none of the files"_s;
}

void TestWindowStart::detectedGridGoesIntoTheBoxes()
{
    QFETCH(QByteArray, file);
    QString path;
    if (file == "sheet") {
        BurstRecipe recipe;
        recipe.columns = 3;
        recipe.rows = 2;
        recipe.frame = {96, 72};
        recipe.gutter = 4;
        path = save(m_dir, u"sheet.png"_s, makeBurst(recipe));
    } else if (file == "flat") {
        QImage flat(300, 200, QImage::Format_RGB32);
        flat.fill(Qt::darkCyan);
        path = save(m_dir, u"flat.png"_s, flat);
    } else {
        path = writeFile(m_dir, u"text.png"_s, "no picture"_ba);
    }
    CommandLine line;
    line.detectGrid = true;
    line.files = {listed(path)};
    // The text file can't be taken as a picture, so only the other two rows wait for a file.
    const Started started(line, file != "text");
    const MainWindow &window = *started.window;

    QFETCH(QString, columnsBox);
    QFETCH(QString, rowsBox);
    QFETCH(QString, said);
    // No polling here: a detected grid must be in the boxes by the time the start has finished.
    QCOMPARE(text(window, "TextTate"), columnsBox);
    QCOMPARE(text(window, "TextYoko"), rowsBox);
    if (said.isEmpty()) {
        QCOMPARE(started.reports, QStringList());
    } else {
        QCOMPARE(started.reports.size(), 1);
        QVERIFY2(started.reports.first().contains(said), qPrintable(started.reports.first()));
    }
    if (file != "text") {
        // The cut follows the boxes: 3 * 2 = 6 for the sheet, and 4 * 4 = 16 for the flat picture.
        QTRY_COMPARE(text(window, "labelMaxNum"), QString::number(columnsBox.toInt() * rowsBox.toInt()));
        QCOMPARE(shownPaths(window.state()), QStringList {path});
    }
}

void TestWindowStart::dropDuringDetectionWins()
{
    BurstRecipe recipe;
    recipe.columns = 3;
    recipe.rows = 2;
    CommandLine line;
    line.detectGrid = true;
    line.files = {listed(save(m_dir, u"named.png"_s, makeBurst(recipe)))};
    const QString droppedPath = save(m_dir, u"dropped.png"_s, burst(2, 2, {30, 30}));

    const std::unique_ptr<MainWindow> window = showWindow();
    QStringList reports;
    WindowStart start(*window, line, [&reports](const QString &message) { reports.append(message); });
    QSignalSpy finished(&start, &WindowStart::finished);
    start.start();
    // The guess comes back as an event: the drop is handled first.
    dropFiles(thumbnail(*window), {droppedPath});
    // The start must report its end even though the drop has overtaken it.
    QVERIFY(finished.count() || finished.wait(10000));
    QTRY_COMPARE(shownPaths(window->state()), QStringList {droppedPath});
    // A named file handed over late would replace the list, so the list is compared again after a
    // pause.
    QTest::qWait(50);
    QCOMPARE(shownPaths(window->state()), QStringList {droppedPath});
    // The named file's grid never reaches the boxes: the dropped file has its own guess, as every file
    // shown has while --grid auto is on.
    QVERIFY(settle(*window));
    // The expected grid is computed from the dropped picture itself, as the test doesn't rely on
    // how sure the guess is. An unsure one leaves 4 in both boxes.
    const GridGuess own = detectGrid(QImage(droppedPath));
    QCOMPARE(text(*window, "TextTate"), own.sure ? QString::number(own.columns) : u"4"_s);
    QCOMPARE(text(*window, "TextYoko"), own.sure ? QString::number(own.rows) : u"4"_s);
}

// With --grid auto every file shown has its own grid, the files after the first as they are stepped to.
void TestWindowStart::everyFileOfAutoHasItsOwnGrid()
{
    // Draws a sheet whose frames differ in colour and shape. For n = 9 the hue is 423 % 360 = 63,
    // and a 56 x 48 frame holds an ellipse 39 wide and 31 high.
    const auto sheet = [this](const QString &name, int columns, int rows) {
        const gridpicture::Grid grid {
            .columns = columns, .rows = rows, .cell = {56, 48}, .seam = 4, .ground = QColor(40, 60, 90)};
        return listed(
            save(m_dir, name, gridpicture::draw(grid, [](QPainter &painter, int n, const QRect &frame) {
                painter.setBrush(QColor::fromHsv((n * 47) % 360, 200, 200));
                painter.drawEllipse(frame.adjusted(4 + n, 4, -4, -4 - n));
            })));
    };
    CommandLine line;
    line.detectGrid = true;
    line.files = {sheet(u"three.png"_s, 3, 2), sheet(u"five.png"_s, 5, 2)};
    const Started started(line);
    MainWindow &window = *started.window;
    // The first file is guessed once, by the start, before it is shown.
    QSignalSpy guessed(control<GridGuessing>(window, "gridGuessing"), &GridGuessing::guessed);
    QVERIFY(settle(window));
    QCOMPARE(text(window, "labelMaxNum"), u"6"_s);
    QCOMPARE(guessed.count(), 0);
    control<QPushButton>(window, "BtnNextFile")->click();
    QVERIFY(settle(window));
    // Stepping on costs exactly one guess, and its 5 x 2 replaces the first file's 3 x 2, so the
    // label goes from 6 to 10.
    QCOMPARE(guessed.count(), 1);
    QCOMPARE(text(window, "TextTate"), u"5"_s);
    QCOMPARE(text(window, "labelMaxNum"), u"10"_s);
    QCOMPARE(text(window, "labelFileNum"), u"2/2"_s);
    QVERIFY(started.reports.isEmpty());
}

void TestWindowStart::framesOfTheCommandLine()
{
    CommandLine line;
    line.frames = true;
    line.files.append(listed(writeFile(m_dir, u"anim.gif"_s, animationmaker::gif(12))));
    const Started started(line);
    const MainWindow &window = *started.window;
    QVERIFY(settle(window));
    // Each of the 12 frames is a cell, so the count comes from the animation and not from the 4 x
    // 4 of the boxes.
    QCOMPARE(text(window, "labelMaxNum"), u"12"_s);
    QCOMPARE(text(window, "labelPicNum"), u"1/12"_s);
    // With frames as cells there is no grid to cut, so the column box is disabled. The menu action
    // has to agree with the mode set by the command line.
    QVERIFY(!control<QLineEdit>(window, "TextTate")->isEnabled());
    QVERIFY(control<QAction>(window, "actionFramesAsCells")->isChecked());
    QVERIFY(started.reports.isEmpty());
}

QTEST_MAIN(TestWindowStart)
#include "tst_windowstart.moc"
