// The built program's --frames and --sheet, run as a script runs it, without a display: the frames of an
// animated GIF written as cells and laid out as one picture, read back with Qt's own reader.
#include "animationmaker.h"
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using namespace programrun;

// Each numbered PNG in the folder, read back, holds exactly the frame of its number.
void compareWithFrames(const QString &folder, const QString &base, const QList<QImage> &frames)
{
    // The names are compared before the pixels, so a missing or surplus file fails here as a list.
    // A failed check leaves only this function, and the calling test runs on after it.
    QCOMPARE(filesIn(folder), numbered(base, int(frames.size())));
    for (int n = 0; n < frames.size(); ++n) {
        // The last name of a list of n + 1 is that of picture n + 1, so files count from 1 while
        // frames count from 0.
        const QImage cell(QDir(folder).filePath(numbered(base, n + 1).last()));
        const QImage frame = frames.at(n);
        // QImage's comparison also takes the format into account, so the cell is first converted
        // to the frame's.
        QVERIFY2(cell.convertToFormat(frame.format()) == frame, qPrintable(QString::number(n + 1)));
    }
}

} // namespace

// Qt Test runs init() before each test and before each row of a data-driven one, so every run
// starts with a fresh folder, a fresh GIF and an empty folder for output.
class TestCliFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void framesExportedAsTheReaderDecodesThem();
    void withoutFramesTheFirstPictureIsCut();
    void animationKeepsTheFramesDelays_data();
    void animationKeepsTheFramesDelays();
    void sheetIsCutBackIntoTheFrames();
    void sheetThatCannotBeWritten_data();
    void sheetThatCannotBeWritten();

private:
    // Owns the folder that holds the other paths; replacing it in init() removes the folder of the
    // previous run.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_gif;
    QString m_out;
    // The expected frames and delays, decoded in this process from the same bytes that are written
    // to m_gif.
    animationmaker::Decoded m_decoded;
};

void TestCliFrames::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QByteArray bytes = animationmaker::gif(12);
    m_decoded = animationmaker::decode(bytes);
    // The tests count on 12 frames, as many as a 4 x 3 grid holds. A failure in init() keeps the
    // test that follows from running.
    QCOMPARE(m_decoded.frames.size(), 12);
    m_gif = m_dir->filePath(u"anim.gif"_s);
    QFile file(m_gif);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    // Closed so that the bytes are on disk before the program is started on them.
    file.close();
    m_out = m_dir->filePath(u"out"_s);
    QVERIFY(QDir().mkdir(m_out));
}

void TestCliFrames::framesExportedAsTheReaderDecodesThem()
{
    // With --frames the grid cuts nothing: the 12 whole frames are expected, not 12 pieces of
    // each.
    const Run run = sorvane({u"--frames"_s, u"--grid"_s, u"4x3"_s, u"--export"_s, m_out, m_gif});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    compareWithFrames(m_out, u"anim"_s, m_decoded.frames);
}

void TestCliFrames::withoutFramesTheFirstPictureIsCut()
{
    const Run run = sorvane({u"--grid"_s, u"4x2"_s, u"--export"_s, m_out, m_gif});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QList<QImage> cells;
    // A 4 x 2 grid over 24 x 16 pixels gives cells of 6 x 8, row by row: n = 5 is column 1, row 1,
    // cut at (6, 8).
    for (int n = 0; n < 8; ++n)
        cells.append(m_decoded.frames.first().copy((n % 4) * 6, (n / 4) * 8, 6, 8));
    compareWithFrames(m_out, u"anim"_s, cells);
}

void TestCliFrames::animationKeepsTheFramesDelays_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("interval");
    // A null interval stands for leaving --interval out, and the test then expects the decoded
    // delays.
    QTest::addRow("gif, the frames' own") << u"loop.gif"_s << QString();
    QTest::addRow("webp, the frames' own") << u"loop.webp"_s << QString();
    QTest::addRow("gif, an interval given") << u"loop.gif"_s << u"0.3"_s;
}

void TestCliFrames::animationKeepsTheFramesDelays()
{
    QFETCH(QString, name);
    QFETCH(QString, interval);
    const QString animation = m_dir->filePath(name);
    QStringList arguments {u"--frames"_s, u"--export"_s, m_out, u"--animation"_s, animation, m_gif};
    if (!interval.isNull())
        arguments += {u"--interval"_s, interval};
    const Run run = sorvane(arguments);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(filesIn(m_out).size(), 12);
    QImageReader reader(animation);
    QCOMPARE(reader.imageCount(), 12);
    // The delay is asked for after each read, when it belongs to the frame just read. An interval
    // of 0.3 seconds must come back as 300 ms for each frame.
    for (int n = 0; n < 12; ++n) {
        QImage frame;
        QVERIFY(reader.read(&frame));
        QCOMPARE(frame.size(), QSize(24, 16));
        QCOMPARE(reader.nextImageDelay(), interval.isNull() ? m_decoded.delaysMs.at(n) : 300);
    }
}

void TestCliFrames::sheetIsCutBackIntoTheFrames()
{
    const QString sheet = m_dir->filePath(u"sheet.png"_s);
    Run run = sorvane({u"--frames"_s, u"--grid"_s, u"4x3"_s, u"--sheet"_s, sheet, m_gif});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(QImageReader(sheet).size(), QSize(4 * 24, 3 * 16));
    // The second run cuts the sheet without --frames, so frames survive only if they were laid row
    // by row without gaps. The files now take their base name from sheet.png.
    run = sorvane({u"--grid"_s, u"4x3"_s, u"--export"_s, m_out, sheet});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    compareWithFrames(m_out, u"sheet"_s, m_decoded.frames);

    // Without --frames the sheet of a cut gives the cut back too: the first frame, less its remainder.
    const QString cutSheet = m_dir->filePath(u"cut.png"_s);
    // 24 / 5 and 16 / 3 round down to cells of 4 x 5, so the sheet is 20 x 15 and the frame loses
    // 4 columns and 1 row.
    run = sorvane({u"--grid"_s, u"5x3"_s, u"--sheet"_s, cutSheet, m_gif});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(QImage(cutSheet).convertToFormat(m_decoded.frames.first().format()),
        m_decoded.frames.first().copy(0, 0, 20, 15));
}

void TestCliFrames::sheetThatCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::addRow("more frames than the grid holds") << QStringList {u"--frames"_s, u"--grid"_s, u"2x2"_s}
                                                     << 1 << u"12 cells do not fit a grid of 2 x 2"_s;
    QTest::addRow("with --export") << QStringList {u"--export"_s, u"."_s} << 2 << u"--sheet"_s;
    // A placeholder, because the rows are made before init() has created the folder and GIF they
    // will run with.
    QTest::addRow("two files") << QStringList {u"@GIF@"_s} << 2 << u"2 files"_s;
    QTest::addRow("no picture format") << QStringList {u"--sheet"_s, u"sheet.gif"_s} << 2 << u"sheet.gif"_s;
}

void TestCliFrames::sheetThatCannotBeWritten()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    const QString sheet = m_dir->filePath(u"sheet.png"_s);
    arguments.replaceInStrings(u"@GIF@"_s, m_gif);
    // The row that names its own sheet keeps it; the others get one that would be valid, so only
    // the row's own arguments can be at fault.
    if (!arguments.contains(u"--sheet"_s))
        arguments += {u"--sheet"_s, sheet};
    const Run run = sorvane(arguments + QStringList {m_gif});
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    // A refused run leaves nothing beside the GIF, not even a part of a sheet.
    QCOMPARE(filesIn(m_dir->path()), QStringList {u"anim.gif"_s});

    // A file in the way is never replaced.
    QFile taken(sheet);
    QVERIFY(taken.open(QIODevice::WriteOnly) && taken.write("x") == 1);
    taken.close();
    // The same arguments succeed in sheetIsCutBackIntoTheFrames(), so the status of 1 comes from
    // the existing file, whose single byte must remain.
    QCOMPARE(sorvane({u"--frames"_s, u"--grid"_s, u"4x3"_s, u"--sheet"_s, sheet, m_gif}).status, 1);
    QCOMPARE(QFileInfo(sheet).size(), 1);
}

QTEST_GUILESS_MAIN(TestCliFrames)
#include "tst_cliframes.moc"
