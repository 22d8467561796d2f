// The built program run as a script runs it: without a display (no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM), its output files read back and compared with cells cut here with QImage::copy.
#include "core/burstmaker.h"
#include "folderexchange.h"
#include "pixeldifference.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct Run
{
    int status = -1; // -1: it did not end by itself
    QString out;
    QString err;
};

QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        environment.remove(name);
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    return environment;
}

Run finish(QProcess &process)
{
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Run sorvane(const QStringList &arguments, const QString &workingDirectory = {})
{
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(SORVANE_PROGRAM), arguments);
    return finish(process);
}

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

// Cell n of a columns x rows grid, cut here: floor(width / columns) x floor(height / rows), in reading order.
QImage expectedCell(const QImage &picture, int columns, int rows, int n)
{
    const int width = picture.width() / columns;
    const int height = picture.height() / rows;
    return picture.copy((n % columns) * width, (n / columns) * height, width, height);
}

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

QString saved(const QTemporaryDir &dir, const QString &name, const QImage &picture)
{
    const QString path = dir.filePath(name);
    if (!picture.save(path))
        qFatal("could not write %s", qPrintable(path));
    return path;
}

QStringList numbered(const QString &base, int count, const QString &suffix)
{
    const int width = std::max(2, int(QString::number(count).size()));
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names.append(u"%1_%2.%3"_s.arg(base).arg(n, width, 10, QChar(u'0')).arg(suffix));
    return names;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Every cell file of the picture matches the cut made here, exactly or within `tolerance`.
void compareCells(const QString &folder, const QStringList &names, const QImage &picture, int columns,
    int rows, double tolerance)
{
    QCOMPARE(names.size(), columns * rows);
    for (int n = 0; n < names.size(); ++n) {
        const QImage cell(QDir(folder).filePath(names.at(n)));
        const QImage expected = expectedCell(picture, columns, rows, n);
        QVERIFY2(!cell.isNull(), qPrintable(names.at(n)));
        QCOMPARE(cell.size(), expected.size());
        if (tolerance == 0) {
            QVERIFY2(cell.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                    == expected.convertToFormat(QImage::Format_ARGB32_Premultiplied),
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
    void neverReplacesAFile();
    void whatEndsTheRun_data();
    void whatEndsTheRun();
    void folderExchangedDuringTheRun();
    void animationLoopsOverTheCells_data();
    void animationLoopsOverTheCells();
    void detectedGrid();
    void namesThatAreNoTextAndRelativePaths();
    void wrongCommandLineWritesNothing_data();
    void wrongCommandLineWritesNothing();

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
    const QString path = saved(*m_dir, u"burst.png"_s, picture);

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
    const QStringList paths {saved(*m_dir, u"first.png"_s, first), m_dir->filePath(u"missing.png"_s),
        saved(*m_dir, u"second.png"_s, second)};
    QFile text(m_dir->filePath(u"notes.png"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();

    const Run run = sorvane({u"--export"_s, m_out, u"--grid"_s, u"3x2"_s, paths.at(0), paths.at(1),
        text.fileName(), paths.at(2)});
    QCOMPARE(run.status, 0);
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

void TestCli::neverReplacesAFile()
{
    const QString path = saved(*m_dir, u"burst.png"_s, noise({40, 40}, false));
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

void TestCli::whatEndsTheRun_data()
{
    QTest::addColumn<QString>("taken"); // a name in the folder before the run, or none
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // on the error output
    QTest::addColumn<QStringList>("written");

    const QStringList big = numbered(u"big"_s, 6, u"png"_s);
    // A picture that the grid cannot cut is told of and passed over, as an unreadable file is.
    QTest::addRow("a picture too small for the grid") << QString() << 0 << u"small.png"_s << big;
    // A file that cannot be written ends the run, with a failure, though later files could be.
    QTest::addRow("a cell that cannot be written")
        << u"small_02.png"_s << 1 << u"small_02.png exists already"_s << QStringList {u"small_02.png"_s};
}

void TestCli::whatEndsTheRun()
{
    QFETCH(QString, taken);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(QStringList, written);
    const bool tooSmall = taken.isEmpty();
    // 3 x 2 cells need a picture of 3 x 2 pixels at least: this one is wide enough, and too low.
    const QString small = saved(*m_dir, u"small.png"_s, noise(tooSmall ? QSize(30, 1) : QSize(4, 4), false));
    const QString large = saved(*m_dir, u"big.png"_s, noise({60, 40}, false));
    if (!taken.isEmpty()) {
        QFile file(QDir(m_out).filePath(taken));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const Run run =
        sorvane({u"--export"_s, m_out, u"--grid"_s, tooSmall ? u"3x2"_s : u"2x2"_s, small, large});
    QVERIFY2(run.status == status, qPrintable(run.err));
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QCOMPARE(filesIn(m_out), written);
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
        paths.append(saved(*m_dir, base + u".png"_s, noise({64, 64}, false)));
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
    const QString path = saved(*m_dir, u"burst.png"_s, picture);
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
        QVERIFY2(
            meanError(frame, expectedCell(picture, 3, 2, n)) < tolerance, qPrintable(QString::number(n)));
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
    const QStringList paths {saved(*m_dir, u"sheet.png"_s, sheet), saved(*m_dir, u"flat.png"_s, flat)};

    const Run run = sorvane({u"--export"_s, m_out, u"--grid"_s, u"auto"_s, paths.at(0), paths.at(1)});
    QCOMPARE(run.status, 0);
    // The grid is found in each file; where it cannot be told, the boxes' 4 x 4 cuts, and stderr says so.
    compareCells(m_out, numbered(u"sheet"_s, 6, u"png"_s), sheet, 3, 2, 0);
    compareCells(m_out, numbered(u"flat"_s, 16, u"png"_s), flat, 4, 4, 0);
    QCOMPARE(filesIn(m_out), numbered(u"flat"_s, 16, u"png"_s) + numbered(u"sheet"_s, 6, u"png"_s));
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.contains(paths.at(1)), qPrintable(run.err));
}

void TestCli::namesThatAreNoTextAndRelativePaths()
{
    // A Latin-1 name under UTF-8 and a name that is no text anywhere, both relative to the working directory;
    // the export folder relative too.
    const QImage picture = noise({40, 20}, false);
    saved(*m_dir, u"source.png"_s, picture);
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
    saved(*m_dir, u"burst.png"_s, noise({40, 40}, false));
    QStringList all = arguments;
    if (!all.contains(u"--export"_s))
        all.prepend(u"--export=out"_s);
    const Run run = sorvane(all + QStringList {u"burst.png"_s}, m_dir->path());
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QCOMPARE(filesIn(m_out), QStringList());
    QCOMPARE(filesIn(m_dir->path()), QStringList {u"burst.png"_s});
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
