// libFuzzer target: arbitrary bytes dropped on the main window as a picture file.
//
// The real main window is made once, on Qt's offscreen platform. Each input is written to a file in a
// temporary folder (in memory where /dev/shm is there) and dropped on the thumbnail as a file manager
// would drop it, so that the bytes go through the picture loader. When the loader takes them, the
// picture is cut into several grids through the two count boxes, the arrow buttons step through the
// cells of each grid, and every cell shown is painted; steps made while it is read show their cells first. A
// 1 x 1 picture dropped after each input frees the last one and lets every input start from the same state.

#include "windowtesting.h"

#include "main_window/mainwindow.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace {

struct Grid
{
    int columns;
    int rows;
};

// The grids every picture is cut into, in this order: the whole picture, the common burst layout, the
// largest grid the spinners reach (tiny or empty cells on a small picture) and an uneven one.
constexpr Grid Grids[] = {{1, 1}, {4, 4}, {30, 20}, {7, 3}};
constexpr Grid LastGrid = Grids[std::size(Grids) - 1];

// A grid of more cells than twice this is not walked through entirely: its first cells are shown by
// stepping forward and its last ones by stepping back past the first cell, so that one input stays fast.
constexpr int StepsEachWay = 64;

struct Fuzzing
{
    QTemporaryDir folder;
    QString input; // the file each input is written to
    QString blank; // the 1 x 1 picture dropped after each input
    std::unique_ptr<MainWindow> window;

    explicit Fuzzing(const QString &folderTemplate)
        : folder(folderTemplate)
    { }
};

Fuzzing *fuzzing = nullptr; // made once and never destroyed: Qt's own statics go away at exit first
std::string folderToRemove;

void keepSeriousMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // The image readers warn about every damaged file they see; only critical and fatal messages are
    // shown.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// In TMPDIR when it is set (fuzz/run.sh gives each run a folder of its own there), else in memory where
// /dev/shm is there.
QString temporaryFolderTemplate()
{
    QString base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty()) {
        const QFileInfo memory(u"/dev/shm"_s);
        base = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    }
    return base + u"/sorvane-fuzz-XXXXXX"_s;
}

void removeFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folderToRemove, ignored);
}

void check(bool holds, const char *what)
{
    if (!holds)
        qFatal("broken: %s", what);
}

// What the view frame shows of the cell view, painted as the window paints it. The cell view is as
// large as the cell and may reach far outside the frame; only the part inside it is ever drawn.
void paintCell(MainWindow &window)
{
    CellView *view = cellView(window);
    const Cell &cell = view->cell();
    const int shown = window.state().PicNum;
    check(shown >= 0 && shown < window.state().MaxNum, "the cell index lies inside the grid");
    check(cell.rect.isEmpty() || cell.source.rect().contains(cell.rect), "the cell lies inside its picture");
    check(control<QLabel>(window, "labelPicNum")->text()
            == QString::number(shown + 1) % u'/' % QString::number(window.state().MaxNum),
        "the cell counter names the cell shown");

    const QRect frame(view->mapFrom(control<QGroupBox>(window, "Frame4"), QPoint(0, 0)),
        control<QGroupBox>(window, "Frame4")->size());
    const QRect visible = view->rect() & frame;
    if (!visible.isEmpty())
        check(!view->grab(visible).isNull(), "the cell paints");
}

void click(QPushButton *button, MainWindow &window, bool paint)
{
    button->click();
    if (paint)
        paintCell(window);
}

// Steps through the cells of the current grid with the arrow buttons, painting each cell shown.
void stepThroughCells(MainWindow &window)
{
    paintCell(window);
    const int cells = window.state().MaxNum;
    if (cells <= 2 * StepsEachWay) {
        for (int i = 0; i < cells; ++i) // round to the first cell again
            click(control<QPushButton>(window, "BtnNEXT"), window, true);
        click(control<QPushButton>(window, "BtnPRE"), window, true); // back past the first cell to the last
        return;
    }
    for (int i = 0; i < StepsEachWay; ++i)
        click(control<QPushButton>(window, "BtnNEXT"), window, true);
    for (int i = 0; i < StepsEachWay; ++i) // back to the first cell over cells already painted
        click(control<QPushButton>(window, "BtnPRE"), window, false);
    for (int i = 0; i < StepsEachWay; ++i) // then on backwards from the last cell
        click(control<QPushButton>(window, "BtnPRE"), window, true);
}

void setGrid(MainWindow &window, Grid grid)
{
    control<QLineEdit>(window, "TextTate")->setText(QString::number(grid.columns));
    control<QLineEdit>(window, "TextYoko")->setText(QString::number(grid.rows));
}

void writeInput(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        qFatal("could not write %s", qPrintable(path));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Q_UNUSED(argc);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    qInstallMessageHandler(keepSeriousMessages);

    // Qt keeps the argument count by reference; libFuzzer's own arguments are no business of Qt's.
    static int qtArgc = 1;
    static char *qtArgv[] = {(*argv)[0], nullptr};
    new QApplication(qtArgc, qtArgv); // lives as long as the process

    fuzzing = new Fuzzing(temporaryFolderTemplate());
    if (!fuzzing->folder.isValid())
        qFatal("could not make a temporary folder");
    folderToRemove = QFile::encodeName(fuzzing->folder.path()).toStdString();
    std::atexit(removeFolder);
    fuzzing->input = fuzzing->folder.filePath(u"input"_s);
    fuzzing->blank = fuzzing->folder.filePath(u"blank.png"_s);
    QImage blank(1, 1, QImage::Format_RGB32);
    blank.fill(Qt::black);
    if (!blank.save(fuzzing->blank))
        qFatal("could not write %s", qPrintable(fuzzing->blank));

    fuzzing->window = windowtesting::showWindow();
    MainWindow &window = *fuzzing->window;
    windowtesting::dropFiles(thumbnail(window), {fuzzing->blank});
    check(thumbnail(window)->picture().size() == QSize(1, 1), "the blank picture is taken");
    setGrid(window, LastGrid);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MainWindow &window = *fuzzing->window;
    writeInput(fuzzing->input, data, size);
    const qint64 before = thumbnail(window)->picture().cacheKey();
    // Steps made while the file is read, as soon as its first cell shows (or none): the window shows their
    // cell decoded by itself, as the first is. They are stepped back after, on the file taken or on the
    // blank picture, so that every input starts from the same cell.
    QTimer stepper;
    int stepsMade = 0;
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        if (stepsMade > 0 || window.isIdle() || !cellView(window)->hasCell())
            return;
        for (stepsMade = 0; stepsMade < 3; ++stepsMade)
            control<QPushButton>(window, "BtnNEXT")->click();
    });
    stepper.start(0);
    windowtesting::dragAndDrop(thumbnail(window), fileUrls({fuzzing->input}), Qt::CopyAction);
    check(windowtesting::settle(window), "the window settles");
    stepper.stop();
    for (; stepsMade > 0; --stepsMade)
        click(control<QPushButton>(window, "BtnPRE"), window, false);
    if (thumbnail(window)->picture().cacheKey() == before) {
        // Passed over as no picture: the window keeps the blank picture and its grid.
        check(
            window.state().MaxNum == LastGrid.columns * LastGrid.rows, "a file passed over leaves the grid");
        return 0;
    }

    for (const Grid grid : Grids) {
        setGrid(window, grid);
        check(window.state().MaxNum == grid.columns * grid.rows, "the grid is cut");
        stepThroughCells(window);
    }
    QCoreApplication::processEvents(); // the window repaints: the thumbnail, the last cell, the counters

    windowtesting::dropFiles(thumbnail(window), {fuzzing->blank});
    check(thumbnail(window)->picture().size() == QSize(1, 1), "the blank picture is taken again");
    return 0;
}
