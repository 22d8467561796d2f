// The built program run as a script runs it: without a display (no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM), its output files read back and compared with cells cut here with QImage::copy.
#include "burstmaker.h"
#include "exifjpeg.h"
#include "folderexchange.h"
#include "gridpicture.h"
#include "halftransparent.h"
#include "pixeldifference.h"
#include "programrun.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using namespace programrun;

// Through the shell, for arguments that are bytes rather than text; $SORVANE is the program.
Run shell(const QString &script, const QString &workingDirectory)
{
    QProcess process;
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(u"SORVANE"_s, QStringLiteral(SORVANE_PROGRAM));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(u"/bin/sh"_s, {u"-c"_s, script});
    return finish(process);
}

using gridpicture::cellOf;

// A picture whose every pixel differs from its neighbours, with a remainder past the last cell.
QImage noise(QSize size, bool alpha)
{
    QImage picture(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int a = alpha && (state >> 30) == 0 ? 0 : 255; // clear or opaque: PNG keeps both exactly
            picture.setPixel(x, y, a ? qRgba(state >> 8 & 255, state >> 16 & 255, x * 7 + y, 255) : 0);
        }
    }
    return picture;
}

// Every cell file of the picture matches the cut made here, exactly or within `tolerance`.
void compareCells(const QString &folder, const QStringList &names, const QImage &picture, int columns,
    int rows, double tolerance)
{
    QCOMPARE(names.size(), columns * rows);
    for (int n = 0; n < names.size(); ++n) {
        const QImage cell(QDir(folder).filePath(names.at(n)));
        const QImage expected = cellOf(picture, columns, rows, n);
        QVERIFY2(!cell.isNull(), qPrintable(names.at(n)));
        QCOMPARE(cell.size(), expected.size());
        if (tolerance == 0) {
            // Bit for bit, unpremultiplied: a half-transparent pixel keeps its colour exactly.
            QVERIFY2(cell.convertToFormat(QImage::Format_ARGB32)
                    == expected.convertToFormat(QImage::Format_ARGB32),
                qPrintable(names.at(n)));
        } else {
            QVERIFY2(meanError(cell, expected) < tolerance, qPrintable(names.at(n)));
        }
    }
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void cellsMatchAnIndependentCut_data();
    void cellsMatchAnIndependentCut();
    void everyReadableFileInOrder();
    void nothingReadable();
    void foldersAndMissingNames();
    void neverReplacesAFile();
    void everyNameIsCheckedFirst_data();
    void everyNameIsCheckedFirst();
    void pictureTooSmallIsPassedOver();
    void animationAlone();
    void writeFailureNamesItsCause();
    void folderExchangedDuringTheRun();
    void animationLoopsOverTheCells_data();
    void animationLoopsOverTheCells();
    void detectedGrid();
    void halfTransparentPixelsKeptExactly_data();
    void halfTransparentPixelsKeptExactly();
    void cutUpright_data();
    void cutUpright();
    void namesThatAreNoTextAndRelativePaths();
    void wrongCommandLineWritesNothing_data();
    void wrongCommandLineWritesNothing();
    void windowWithoutADisplaySaysSo_data();
    void windowWithoutADisplaySaysSo();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_out;
};

void TestCli::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_out = m_dir->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(m_out));
}

void TestCli::helpAndVersionNeedNoDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("said");
    QTest::addRow("--help") << u"--help"_s
                            << QStringList {u"Usage: sorvane [options] [FILE...]"_s, u"--export <DIR>"_s,
                                   u"--grid <CxR|auto>"_s, u"--interval"_s, u"--format"_s, u"--animation"_s,
                                   u"Page Down, Page Up"_s, u"Ctrl+Page Down"_s, u"Ctrl+Home"_s, u"F11"_s,
                                   u"Ctrl+P, Esc"_s, u"Ctrl+0"_s, u"Ctrl+Shift+S"_s};
    QTest::addRow("--version") << u"--version"_s
                               << QStringList {u"Sorvane %1\n"_s.arg(QStringLiteral(SORVANE_VERSION))};
}

void TestCli::helpAndVersionNeedNoDisplay()
{
    QFETCH(QString, option);
    QFETCH(QStringList, said);
    const Run run = sorvane({option});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    for (const QString &part : said)
        QVERIFY2(run.out.contains(part), qPrintable(part));
    if (option == u"--version"_s)
        QCOMPARE(run.out, said.first());
}

void TestCli::cellsMatchAnIndependentCut_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<int>("columns"); // the grid the cut must have
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<double>("tolerance"); // 0: pixel for pixel
    QTest::addColumn<QString>("note"); // a part of stderr, empty for none

    QTest::addRow("the boxes' 4 x 4")
        << QStringList {} << QSize(160, 120) << false << 4 << 4 << u"png"_s << 0.0 << QString();
    QTest::addRow("3x2 with a remainder")
        << QStringList {u"--grid"_s, u"3x2"_s} << QSize(3 * 37 + 2, 2 * 29 + 1) << false << 3 << 2 << u"png"_s
        << 0.0 << QString();
    QTest::addRow("clear and opaque")
        << QStringList {u"--grid=2x2"_s} << QSize(64, 48) << true << 2 << 2 << u"png"_s << 0.0 << QString();
    QTest::addRow("0x3 as the box corrects it") << QStringList {u"--grid"_s, u"0x3"_s} << QSize(50, 60)
                                                << false << 1 << 3 << u"png"_s << 0.0 << u"'0'"_s;
    QTest::addRow("2.5x3 rounds to 2") << QStringList {u"--grid"_s, u"2.5x3"_s} << QSize(50, 60) << false << 2
                                       << 3 << u"png"_s << 0.0 << QString();
    QTest::addRow("110 cells, three digits") << QStringList {u"--grid"_s, u"11x10"_s} << QSize(44, 30)
                                             << false << 11 << 10 << u"png"_s << 0.0 << QString();
    // Noise is the worst case of lossy coding: the mean error stays well below that of a wrong cell (~85).
    QTest::addRow("jpg") << QStringList {u"--grid"_s, u"3x2"_s, u"--format"_s, u"jpg"_s} << QSize(120, 80)
                         << false << 3 << 2 << u"jpg"_s << 40.0 << QString();
    QTest::addRow("webp") << QStringList {u"--grid"_s, u"3x2"_s, u"--format"_s, u"WEBP"_s} << QSize(120, 80)
                          << false << 3 << 2 << u"webp"_s << 40.0 << QString();
}

void TestCli::cellsMatchAnIndependentCut()
{
    QFETCH(QStringList, options);
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QString, suffix);
    QFETCH(double, tolerance);
    QFETCH(QString, note);
    const QImage picture = noise(size, alpha);
    const QString path = gridpicture::save(*m_dir, u"burst.png"_s, picture);

    const Run run = sorvane(QStringList {u"--export"_s, m_out} + options + QStringList {path});
    QCOMPARE(run.status, 0);
    if (note.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(note), qPrintable(run.err));
    const QStringList names = numbered(u"burst"_s, columns * rows, suffix);
    QCOMPARE(filesIn(m_out), names);
    compareCells(m_out, names, picture, columns, rows, tolerance);
    QCOMPARE(run.out, QString());
}

void TestCli::everyReadableFileInOrder()
{
    const QImage first = noise({60, 40}, false);
    const QImage second = noise({90, 20}, true);
    const QStringList paths {gridpicture::save(*m_dir, u"first.png"_s, first),
        m_dir->filePath(u"missing.png"_s), gridpicture::save(*m_dir, u"second.png"_s, second)};
    QFile text(m_dir->filePath(u"notes.png"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();

    const Run run = sorvane({u"--export"_s, m_out, u"--grid"_s, u"3x2"_s, paths.at(0), paths.at(1),
        text.fileName(), paths.at(2)});
    QCOMPARE(run.status, 1); // two of the files named were not exported
    // Each unreadable file on a line of its own, by its name.
    const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).contains(paths.at(1)), qPrintable(run.err));
    QVERIFY2(lines.at(1).contains(text.fileName()), qPrintable(run.err));
    QCOMPARE(filesIn(m_out), numbered(u"first"_s, 6, u"png"_s) + numbered(u"second"_s, 6, u"png"_s));
    compareCells(m_out, numbered(u"first"_s, 6, u"png"_s), first, 3, 2, 0);
    compareCells(m_out, numbered(u"second"_s, 6, u"png"_s), second, 3, 2, 0);
}

void TestCli::nothingReadable()
{
    QFile text(m_dir->filePath(u"notes.jpg"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();
    const Run run =
        sorvane({u"--export"_s, m_out, m_dir->filePath(u"missing.png"_s), text.fileName(), m_out});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err.count(u'\n'), 3);
    QVERIFY(run.err.contains(text.fileName()));
    QCOMPARE(filesIn(m_out), QStringList());
}

void TestCli::foldersAndMissingNames()
{
    // A folder stands for the pictures in it: its regular files whose bytes are a picture's, a picture
    // without a suffix included, but neither its sub-folders, nor hidden files, nor a text named .png.
    const QString folder = m_dir->filePath(u"bursts"_s);
    QVERIFY(QDir().mkpath(folder + u"/inner"_s));
    const QImage picture = noise({40, 20}, false);
    QTemporaryDir &dir = *m_dir;
    for (const QString &name :
        {u"b10.png"_s, u"b2.png"_s, u"b1.png"_s, u"inner/deep.png"_s, u".hidden.png"_s})
        gridpicture::save(dir, u"bursts/"_s + name, picture);
    QVERIFY(QFile::copy(QDir(folder).filePath(u"b1.png"_s), QDir(folder).filePath(u"raw"_s)));
    QFile text(QDir(folder).filePath(u"notes.png"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();
    const QString missing = m_dir->filePath(u"nosuch.jpg"_s);

    Run run = sorvane({u"--export"_s, m_out, u"--grid"_s, u"2x1"_s, missing, folder});
    QCOMPARE(run.status, 1); // a name was left out
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.contains(missing + u": No such file or directory"_s), qPrintable(run.err));
    QStringList expected;
    for (const QString &base : {u"b1"_s, u"b2"_s, u"b10"_s, u"raw"_s})
        expected += numbered(base, 2, u"png"_s);
    expected.sort();
    QCOMPARE(filesIn(m_out), expected);
    for (const QString &base : {u"b1"_s, u"b2"_s, u"b10"_s, u"raw"_s})
        compareCells(m_out, numbered(base, 2, u"png"_s), picture, 2, 1, 0);

    // The folder alone exports all it stands for.
    const QString again = m_dir->filePath(u"again"_s);
    QVERIFY(QDir().mkpath(again));
    run = sorvane({u"--export"_s, again, u"--grid"_s, u"2x1"_s, folder});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(filesIn(again), expected);
}

void TestCli::everyNameIsCheckedFirst_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QStringList>("said"); // parts of the one line on stderr; "OUT/" is the export folder
    QTest::addRow("a file at a cell's name")
        << u"file"_s << QStringList {u"OUT/second_03.png exists already"_s};
    QTest::addRow("a link that leads nowhere")
        << u"link"_s << QStringList {u"OUT/second_02.png exists already"_s};
    QTest::addRow("two inputs of one name")
        << u"same name"_s << QStringList {u"a/second.png and "_s, u"b/second.jpg"_s, u"OUT/second_01.png"_s};
    QTest::addRow("the animation at a cell's name")
        << u"animation"_s << QStringList {u"first.png"_s, u"OUT/first_01.webp"_s};
}

void TestCli::everyNameIsCheckedFirst()
{
    QFETCH(QString, obstacle);
    QFETCH(QStringList, said);
    // Nothing is written when any name the export would write is taken, or would be written twice, however
    // late in the run it comes.
    QVERIFY(QDir().mkpath(m_dir->filePath(u"a"_s)));
    QVERIFY(QDir().mkpath(m_dir->filePath(u"b"_s)));
    const QImage picture = noise({40, 40}, false);
    QStringList arguments {u"--export"_s, m_out, u"--grid"_s, u"2x2"_s};
    QStringList present; // what the export folder holds before
    if (obstacle == u"file"_s) {
        QFile taken(QDir(m_out).filePath(u"second_03.png"_s));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        present = QStringList {u"second_03.png"_s};
    } else if (obstacle == u"link"_s) {
        QVERIFY(QFile::link(m_dir->filePath(u"nowhere.png"_s), QDir(m_out).filePath(u"second_02.png"_s)));
        present = QStringList {u"second_02.png"_s};
    } else if (obstacle == u"animation"_s) {
        arguments += {u"--format"_s, u"webp"_s, u"--animation"_s, QDir(m_out).filePath(u"first_01.webp"_s)};
    }
    arguments.append(gridpicture::save(*m_dir, u"first.png"_s, picture));
    if (obstacle == u"same name"_s) {
        arguments += {gridpicture::save(*m_dir, u"a/second.png"_s, picture),
            gridpicture::save(*m_dir, u"b/second.jpg"_s, picture, -1)};
    } else if (obstacle != u"animation"_s) {
        arguments.append(gridpicture::save(*m_dir, u"second.png"_s, picture));
    }

    const Run run = sorvane(arguments);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err.count(u'\n'), 1);
    for (const QString &part : said) {
        const QString full = QString(part).replace(u"OUT/"_s, m_out + u'/');
        QVERIFY2(run.err.contains(full), qPrintable(run.err));
    }
    QVERIFY2(run.err.contains(u"nothing was written"_s), qPrintable(run.err));
    QCOMPARE(QDir(m_out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        present);
}

void TestCli::pictureTooSmallIsPassedOver()
{
    const QImage picture = noise({40, 40}, false);
    const QString tiny = gridpicture::save(*m_dir, u"tiny.png"_s, noise({3, 3}, false));
    const Run run = sorvane({u"--export"_s, m_out, gridpicture::save(*m_dir, u"first.png"_s, picture), tiny,
        gridpicture::save(*m_dir, u"last.png"_s, picture)});
    // The others are exported; the status says that one was not.
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.contains(tiny + u": A picture of 3 x 3 pixels"_s), qPrintable(run.err));
    QCOMPARE(filesIn(m_out), numbered(u"first"_s, 16, u"png"_s) + numbered(u"last"_s, 16, u"png"_s));
    compareCells(m_out, numbered(u"first"_s, 16, u"png"_s), picture, 4, 4, 0);
    compareCells(m_out, numbered(u"last"_s, 16, u"png"_s), picture, 4, 4, 0);
}

void TestCli::animationAlone()
{
    // Without --export only the animation is written, so that a second one of another kind can follow.
    BurstRecipe recipe;
    recipe.columns = 3;
    recipe.rows = 2;
    recipe.frame = {32, 24};
    gridpicture::save(*m_dir, u"burst.png"_s, makeBurst(recipe));
    for (const QString &name : {u"loop.gif"_s, u"loop.webp"_s}) {
        const Run run =
            sorvane({u"--grid"_s, u"3x2"_s, u"--animation"_s, name, u"burst.png"_s}, m_dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QImageReader reader(m_dir->filePath(name));
        QCOMPARE(reader.imageCount(), 6);
    }
    QCOMPARE(filesIn(m_dir->path()), (QStringList {u"burst.png"_s, u"loop.gif"_s, u"loop.webp"_s}));
    QCOMPARE(filesIn(m_out), QStringList());
}

void TestCli::writeFailureNamesItsCause()
{
    // A file size limit of 16 KiB: the cells of the first picture fit, the first of the second does not, and
    // the write fails with EFBIG, as a full disk fails one with ENOSPC. The export ends there: the last
    // picture, whose cells would fit, is not written.
    const QImage small = noise({16, 16}, false);
    gridpicture::save(*m_dir, u"first.png"_s, small);
    const QString large = gridpicture::save(*m_dir, u"large.png"_s, noise({300, 300}, false));
    gridpicture::save(*m_dir, u"last.png"_s, small);
    const Run run = shell(
        u"exec prlimit --fsize=16384 \"$SORVANE\" --export out --grid 2x2 first.png large.png last.png"_s,
        m_dir->path());
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.contains(large + u": out/large_01.png could not be written: File too large"_s),
        qPrintable(run.err));
    // What was written before is whole, and nothing half written is left, under its name or another.
    QCOMPARE(filesIn(m_out), numbered(u"first"_s, 4, u"png"_s));
    compareCells(m_out, numbered(u"first"_s, 4, u"png"_s), small, 2, 2, 0);
}

void TestCli::neverReplacesAFile()
{
    const QString path = gridpicture::save(*m_dir, u"burst.png"_s, noise({40, 40}, false));
    QFile taken(QDir(m_out).filePath(u"burst_03.png"_s));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("mine");
    taken.close();

    Run run = sorvane({u"--export"_s, m_out, u"--grid"_s, u"2x2"_s, path});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(taken.fileName()), qPrintable(run.err));
    QCOMPARE(filesIn(m_out), QStringList {u"burst_03.png"_s});
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), "mine"_ba);
    taken.close();

    // An animation that exists already stops the run before anything is written.
    const QString animation = m_dir->filePath(u"taken.gif"_s);
    QFile existing(animation);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QVERIFY(QFile::remove(taken.fileName()));
    run = sorvane({u"--export"_s, m_out, u"--animation"_s, animation, path});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(animation), qPrintable(run.err));
    QCOMPARE(filesIn(m_out), QStringList());
    QCOMPARE(QFileInfo(animation).size(), 0);
}

void TestCli::folderExchangedDuringTheRun()
{
    // Once the first cell is written, the export folder and a link to another folder exchange their names
    // over and over: the cells of every file land in the folder the run started in.
    const QString other = m_dir->filePath(u"other"_s);
    const QString link = m_dir->filePath(u"link"_s);
    QVERIFY(QDir().mkpath(other));
    QVERIFY(QFile::link(other, link));
    QStringList paths;
    QStringList names;
    for (const QString &base : {u"a"_s, u"b"_s, u"c"_s}) {
        paths.append(gridpicture::save(*m_dir, base + u".png"_s, noise({64, 64}, false)));
        names += numbered(base, 64, u"png"_s);
    }

    FolderExchange exchange(m_out, link, QDir(m_out).filePath(names.constFirst()));
    const Run run = sorvane(QStringList {u"--export"_s, m_out, u"--grid"_s, u"8x8"_s} + paths);
    exchange.stop();
    QVERIFY(exchange.started());
    QVERIFY(exchange.exchanges() > 0);
    QCOMPARE(filesIn(other), QStringList());
    QCOMPARE(run.status, 0);
    QCOMPARE(filesIn(m_out), names);
}

void TestCli::animationLoopsOverTheCells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("delay"); // ms between frames, as read back
    QTest::addColumn<double>("tolerance");
    QTest::addRow("gif") << u"loop.gif"_s << u"0.2"_s << 200 << 12.0; // 256 colours for the whole sequence
    QTest::addRow("webp, the box's 0.5") << u"loop.webp"_s << QString() << 500 << 8.0;
    QTest::addRow("webp, 0 as the box corrects it") << u"loop.webp"_s << u"0"_s << 500 << 8.0;
}

void TestCli::animationLoopsOverTheCells()
{
    QFETCH(QString, name);
    QFETCH(QString, interval);
    QFETCH(int, delay);
    QFETCH(double, tolerance);
    // Smooth frames, as a burst has: a quantiser keeps them close.
    BurstRecipe recipe;
    recipe.columns = 3;
    recipe.rows = 2;
    recipe.frame = {64, 48};
    const QImage picture = makeBurst(recipe);
    const QString path = gridpicture::save(*m_dir, u"burst.png"_s, picture);
    const QString animation = m_dir->filePath(name);
    QStringList arguments {u"--export"_s, m_out, u"--grid"_s, u"3x2"_s, u"--animation"_s, animation, path};
    if (!interval.isNull())
        arguments += {u"--interval"_s, interval};

    const Run run = sorvane(arguments);
    QCOMPARE(run.status, 0);
    QCOMPARE(filesIn(m_out), numbered(u"burst"_s, 6, u"png"_s));
    QImageReader reader(animation);
    QVERIFY(reader.supportsAnimation());
    QCOMPARE(reader.imageCount(), 6);
    QCOMPARE(reader.loopCount(), -1); // for ever
    for (int n = 0; n < 6; ++n) {
        QImage frame;
        QVERIFY2(reader.read(&frame), qPrintable(reader.errorString()));
        QVERIFY2(meanError(frame, cellOf(picture, 3, 2, n)) < tolerance, qPrintable(QString::number(n)));
        QCOMPARE(reader.nextImageDelay(), delay);
    }
}

void TestCli::detectedGrid()
{
    BurstRecipe recipe;
    recipe.columns = 3;
    recipe.rows = 2;
    recipe.frame = {96, 72};
    recipe.gutter = 4;
    const QImage sheet = makeBurst(recipe);
    QImage flat(300, 200, QImage::Format_RGB32);
    flat.fill(Qt::darkCyan);
    const QStringList paths {
        gridpicture::save(*m_dir, u"sheet.png"_s, sheet), gridpicture::save(*m_dir, u"flat.png"_s, flat)};

    const Run run = sorvane({u"--export"_s, m_out, u"--grid"_s, u"auto"_s, paths.at(0), paths.at(1)});
    QCOMPARE(run.status, 0);
    // The grid is found in each file; where it cannot be told, the boxes' 4 x 4 cuts, and stderr says so.
    compareCells(m_out, numbered(u"sheet"_s, 6, u"png"_s), sheet, 3, 2, 0);
    compareCells(m_out, numbered(u"flat"_s, 16, u"png"_s), flat, 4, 4, 0);
    QCOMPARE(filesIn(m_out), numbered(u"flat"_s, 16, u"png"_s) + numbered(u"sheet"_s, 6, u"png"_s));
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.contains(paths.at(1)), qPrintable(run.err));
}

void TestCli::halfTransparentPixelsKeptExactly_data()
{
    QTest::addColumn<QString>("animation"); // also written from the same cells, where given
    QTest::addRow("cells") << QString();
    QTest::addRow("cells and a GIF") << u"sprites.gif"_s;
    QTest::addRow("cells and a WebP") << u"sprites.webp"_s;
}

void TestCli::halfTransparentPixelsKeptExactly()
{
    QFETCH(QString, animation);
    const QImage sheet = halfTransparentSheet(4, 2, {24, 20});
    const QString path = gridpicture::save(*m_dir, u"sprites.png"_s, sheet);
    QCOMPARE(QImage(path), sheet); // the source as written holds those pixels
    QStringList arguments {u"--export"_s, m_out, u"--grid"_s, u"4x2"_s, path};
    if (!animation.isEmpty())
        arguments += {u"--animation"_s, m_dir->filePath(animation)};

    const Run run = sorvane(arguments);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    compareCells(m_out, numbered(u"sprites"_s, 8, u"png"_s), sheet, 4, 2, 0);
    if (animation.isEmpty())
        return;
    QImageReader reader(m_dir->filePath(animation));
    QCOMPARE(reader.imageCount(), 8);
    for (int n = 0; n < 8; ++n) {
        QImage frame;
        QVERIFY2(reader.read(&frame), qPrintable(reader.errorString()));
        QCOMPARE(frame.size(), QSize(24, 20));
    }
}

void TestCli::cutUpright_data()
{
    QTest::addColumn<int>("orientation"); // the Exif orientation the picture is stored under
    QTest::addColumn<QString>("grid");
    QTest::addRow("upright, 2x3") << 1 << u"2x3"_s;
    QTest::addRow("half a turn, 2x3") << 3 << u"2x3"_s;
    QTest::addRow("a quarter clockwise, 2x3") << 6 << u"2x3"_s;
    QTest::addRow("a quarter anticlockwise, 2x3") << 8 << u"2x3"_s;
    QTest::addRow("a quarter clockwise, detected") << 6 << u"auto"_s;
}

void TestCli::cutUpright()
{
    // A portrait burst of 2 x 3 frames, stored as the camera held sideways wrote it, with the turn it
    // asks for in its Exif block.
    QFETCH(int, orientation);
    QFETCH(QString, grid);
    BurstRecipe recipe;
    recipe.columns = 2;
    recipe.rows = 3;
    recipe.frame = {96, 136};
    recipe.gutter = 4;
    const QImage burst = makeBurst(recipe).convertToFormat(QImage::Format_RGB32);
    const int turn[] = {0, 0, 0, 180, 0, 0, -90, 0, 90};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(QImageWriter(&buffer, "jpeg").write(burst.transformed(QTransform().rotate(turn[orientation]))));
    const QString path = m_dir->filePath(u"portrait.jpg"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(exifjpeg::withOrientation(bytes, orientation)) > bytes.size());
    file.close();

    const Run run = sorvane({u"--export"_s, m_out, u"--grid"_s, grid, path});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    const QStringList names = numbered(u"portrait"_s, 6, u"png"_s);
    QCOMPARE(filesIn(m_out), names);
    for (int n = 0; n < 6; ++n) {
        const QImage cell(QDir(m_out).filePath(names.at(n)));
        QCOMPARE(cell.size(), QSize(104, 144));
        QVERIFY2(meanError(cell, cellOf(burst, 2, 3, n)) < 8, qPrintable(names.at(n)));
    }
}

void TestCli::namesThatAreNoTextAndRelativePaths()
{
    // A Latin-1 name under UTF-8 and a name that is no text anywhere, both relative to the working directory;
    // the export folder relative too.
    const QImage picture = noise({40, 20}, false);
    gridpicture::save(*m_dir, u"source.png"_s, picture);
    // QDir cannot name the sources to remove them: the script does.
    const Run run = shell(u"latin=$(printf 'caf\\351'); none=$(printf '\\377\\376.png'); "
                          u"cp source.png \"$latin\" && cp source.png \"$none\" && "
                          u"\"$SORVANE\" --export out --grid 2x1 \"$latin\" ./\"$none\"; "
                          u"status=$?; rm -f \"$latin\" \"$none\"; exit $status"_s,
        m_dir->path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // The cells are named by the names as text, U+FFFD for the bytes that are none.
    const QString latin = u"caf\uFFFD"_s;
    const QString none = u"\uFFFD\uFFFD"_s;
    QCOMPARE(filesIn(m_out), numbered(latin, 2, u"png"_s) + numbered(none, 2, u"png"_s));
    compareCells(m_out, numbered(latin, 2, u"png"_s), picture, 2, 1, 0);
    compareCells(m_out, numbered(none, 2, u"png"_s), picture, 2, 1, 0);
}

void TestCli::wrongCommandLineWritesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::addRow("grid of one number") << QStringList {u"--grid"_s, u"3"_s} << 2 << u"--grid"_s;
    QTest::addRow("unknown format") << QStringList {u"--format"_s, u"bmp"_s} << 2 << u"bmp"_s;
    QTest::addRow("animation of another kind")
        << QStringList {u"--animation"_s, u"a.png"_s} << 2 << u"a.png"_s;
    QTest::addRow("unknown option") << QStringList {u"--overwrite"_s} << 2 << u"overwrite"_s;
    QTest::addRow("folder missing") << QStringList {u"--export"_s, u"nowhere"_s} << 1 << u"nowhere"_s;
}

void TestCli::wrongCommandLineWritesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    gridpicture::save(*m_dir, u"burst.png"_s, noise({40, 40}, false));
    QStringList all = arguments;
    if (!all.contains(u"--export"_s))
        all.prepend(u"--export=out"_s);
    const Run run = sorvane(all + QStringList {u"burst.png"_s}, m_dir->path());
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QCOMPARE(filesIn(m_out), QStringList());
    QCOMPARE(filesIn(m_dir->path()), QStringList {u"burst.png"_s});
}

void TestCli::windowWithoutADisplaySaysSo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; empty: not set
    QTest::addRow("no file") << QStringList() << QString();
    QTest::addRow("a file") << QStringList {u"burst.png"_s} << QString();
    QTest::addRow("a grid and a file") << QStringList {u"--grid"_s, u"2x2"_s, u"burst.png"_s} << QString();
    QTest::addRow("xcb asked for") << QStringList {u"burst.png"_s} << u"xcb"_s;
    QTest::addRow("wayland asked for") << QStringList {u"burst.png"_s} << u"wayland"_s;
    QTest::addRow("a list of both") << QStringList {u"burst.png"_s} << u"wayland;xcb"_s;
}

void TestCli::windowWithoutADisplaySaysSo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    gridpicture::save(*m_dir, u"burst.png"_s, noise({40, 40}, false));
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_dir->path()); // no Wayland socket in it
    environment.remove(u"WAYLAND_SOCKET"_s);
    if (!platform.isEmpty())
        environment.insert(u"QT_QPA_PLATFORM"_s, platform);
    const Run run = sorvane(arguments, m_dir->path(), environment);
    // A usage error, not Qt's abort.
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith(u"sorvane: the window needs a display"_s), qPrintable(run.err));
    QVERIFY2(run.err.contains(u"--export needs no display"_s), qPrintable(run.err));
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY(run.err.endsWith(u'\n'));
    QCOMPARE(filesIn(m_dir->path()), QStringList {u"burst.png"_s}); // no file made
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
