/*
 * Tests cutting a grid picture into cells and saving them as numbered files, as one file or as an
 * animation. Pictures are computed pixel by pixel, saved into a fresh temporary folder, read back
 * with Qt and compared with the cell that cellOf() takes from the same picture. Lossless formats
 * must match pixel for pixel, the others within a mean error. Most refusals are checked twice
 * over: the result must report failure, and a listing of the folder must show that nothing was
 * left behind.
 */
#include "export/animationwriter.h"
#include "export/cellexport.h"
#include "export/exportfolder.h"

#include "dirlisting.h"
#include "gridpicture.h"
#include "pixeldifference.h"
#include "unprivileged.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <thread>

using namespace Qt::StringLiterals;
using Format = CellExport::Format;
using AnimationFormat = AnimationWriter::Format;

namespace {

using gridpicture::cellOf;

// Moving soft shapes over gradients, different in every cell, as in a burst of photographs.
// A remainder past the last cell.
QImage photoGrid(int columns, int rows, QSize cell)
{
    // The centre of the blob starts at 0.2 of the cell's width and moves on by 0.05 per frame, so
    // it is at 0.95 in frame 15. The factors keep each channel between 0 and 255 without clamping:
    // green, for one, runs from 40 to just under 220.
    return gridpicture::drawPixels(
        {.columns = columns, .rows = rows, .cell = cell, .remainder = {3, 2}}, [cell](int frame, QPoint at) {
            const double u = double(at.x()) / cell.width();
            const double v = double(at.y()) / cell.height();
            const double dx = u - 0.2 - 0.05 * frame;
            const double dy = v - 0.5;
            const double blob = std::exp(-(dx * dx + dy * dy) * 12);
            return qRgb(int(60 + 150 * u * (1 - blob) + 40 * blob), int(40 + 180 * v), int(30 + 200 * blob));
        });
}

// Sprites: a flat background of its own colour in every cell, a moving square and a moving transparent
// stripe.
QImage flatGrid(int columns, int rows, QSize cell)
{
    // At most two opaque colours occur in a cell, few enough for a GIF palette, which lets the
    // sprite rows ask for exact pixels.
    return gridpicture::drawPixels(
        {.columns = columns, .rows = rows, .cell = cell, .format = QImage::Format_ARGB32_Premultiplied},
        [cell](int frame, QPoint at) {
            const int u = at.x();
            const int v = at.y();
            // The remainder is taken before the subtraction, so green stays within 0 to 255: frame
            // 15 gives 345 % 256 = 89 and green 166.
            QRgb colour = qRgb(37 * frame % 256, 255 - 23 * frame % 256, 90);
            if (std::abs(u - frame % cell.width()) < 3 && std::abs(v - cell.height() / 2) < 3)
                colour = qRgb(250, 250 - frame % 200, 3 * frame % 256);
            // Tested last, so the stripe also cuts through the square. It is three pixels high,
            // and 0 is a pixel with no alpha.
            return std::abs(v - frame % cell.height()) < 2 ? 0 : colour;
        });
}

// Brings both pictures to one format first, since QImage does not treat pictures of different
// formats as equal and a reader may return another format than the cell has. Premultiplying also
// drops whatever colour a fully transparent pixel carried.
bool samePixels(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        == b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot of the same name ending in
// _data. Tests that write files make their own temporary folder, so they don't depend on the order
// they run in.
class TestCellExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberedNames_data();
    void numberedNames();
    void everyCellAsNumberedFiles_data();
    void everyCellAsNumberedFiles();
    void oneCell();
    void cancelledSaveLeavesNothing();
    void takenNamesAreRefusedUnlessReplaced();
    void nothingIsWrittenOutsideTheFolder();
    void badInputIsRefused_data();
    void badInputIsRefused();
    void pictureTooSmallForItsGridIsNotCut_data();
    void pictureTooSmallForItsGridIsNotCut();
    void unwritableFolderIsReported();
    void animation_data();
    void animation();
    void gifPixelsAreClearOrOpaque();
    void intervalTooShortForAnAnimation_data();
    void intervalTooShortForAnAnimation();
};

// The index counts from 0 and the number in the name from 1. The number is as wide as the count's
// digits but at least two: index 6 of 100 gives 007, index 8 of 9 gives 09.
void TestCellExport::numberedNames_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("name");

    QTest::addRow("first of 16") << u"IMG_0001"_s << 0 << 16 << Format::Png << u"IMG_0001_01.png"_s;
    QTest::addRow("at least two digits") << u"a"_s << 8 << 9 << Format::Png << u"a_09.png"_s;
    QTest::addRow("width of the count") << u"a"_s << 6 << 100 << Format::Jpeg << u"a_007.jpg"_s;
    QTest::addRow("last of 30000") << u"a"_s << 29999 << 30000 << Format::WebP << u"a_30000.webp"_s;
    QTest::addRow("no base name") << QString() << 0 << 4 << Format::Png << u"cell_01.png"_s;
    // Slashes and backslashes each become an underscore, so a base name can't lead into another
    // folder.
    QTest::addRow("separators") << u"../up\\x"_s << 0 << 4 << Format::Png << u".._up_x_01.png"_s;
    // Guards against building the name with a chain of arg() calls in which the base name's own %1
    // would be filled in.
    QTest::addRow("placeholders kept") << u"%2%1"_s << 1 << 4 << Format::Png << u"%2%1_02.png"_s;
}

void TestCellExport::numberedNames()
{
    QFETCH(QString, base);
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(Format, format);
    QTEST(CellExport::numberedName(base, index, count, format), "name");
}

void TestCellExport::everyCellAsNumberedFiles_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<Format>("format");
    QTest::addColumn<double>("tolerance"); // mean error per channel; 0: pixel for pixel

    QTest::addRow("png 4x4 with a remainder") << photoGrid(4, 4, {40, 30}) << 4 << 4 << Format::Png << 0.0;
    QTest::addRow("png sprites 3x2") << flatGrid(3, 2, {16, 16}) << 3 << 2 << Format::Png << 0.0;
    // 120 cells, so the names run from shot_001 to shot_120.
    QTest::addRow("png 12x10, three digits") << photoGrid(12, 10, {4, 3}) << 12 << 10 << Format::Png << 0.0;
    // The remainder counts as cells here: 5 + 3 by 4 + 2 pixels make a picture of 8 x 6, cut into
    // 8 x 6 cells of one pixel.
    QTest::addRow("png 1x1 pixel cells") << photoGrid(5, 4, {1, 1}) << 8 << 6 << Format::Png << 0.0;
    QTest::addRow("png one cell") << photoGrid(1, 1, {33, 21}) << 1 << 1 << Format::Png << 0.0;
    QTest::addRow("jpeg 3x2") << photoGrid(3, 2, {64, 48}) << 3 << 2 << Format::Jpeg << 3.0;
    QTest::addRow("webp 2x3") << photoGrid(2, 3, {64, 48}) << 2 << 3 << Format::WebP << 3.0;
}

// A second thread watches the folder and sets the flag while saveCells() is at work in this one;
// the flag is atomic because both threads use it. With 64 cells to write, most are still to come
// when the third file appears.
void TestCellExport::cancelledSaveLeavesNothing()
{
    // Cancelled once its first cells are written (as when the window closes during a save that cannot
    // end in time): the cells written are removed, and the result says so.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QImage picture = photoGrid(8, 8, QSize(96, 64));
    std::atomic_bool cancelled = false;
    std::thread canceller([&] {
        while (QDir(dir.path()).entryList(QDir::Files).size() < 3)
            std::this_thread::yield();
        cancelled = true;
    });
    const ExportFolder folder(dir.path());
    const ExportResult result =
        CellExport::saveCells(picture, 8, 8, folder, u"shot"_s, Format::Png, Overwrite::Refuse, &cancelled);
    // Joined before the first check: a failing QVERIFY returns from the function, and destroying a
    // thread that was not joined ends the whole program.
    canceller.join();
    QVERIFY(result.cancelled);
    QVERIFY(!result.ok());
    QVERIFY(result.files.isEmpty());
    // Hidden files are listed too, so a temporary file under a dotted name would also fail the
    // test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // Cancelled before its one file is written: nothing is.
    const ExportResult one =
        CellExport::saveCell(picture, dir.filePath(u"one.png"_s), Format::Png, Overwrite::Refuse, &cancelled);
    QVERIFY(one.cancelled);
    QVERIFY(!QFile::exists(dir.filePath(u"one.png"_s)));
}

// Takes the expected names from numberedName(), which has its own test, and ties file n to cell n
// in reading order.
void TestCellExport::everyCellAsNumberedFiles()
{
    QFETCH(QImage, picture);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(Format, format);
    QFETCH(double, tolerance);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const ExportResult result = CellExport::saveCells(picture, columns, rows, dir.path(), u"shot"_s, format);
    QVERIFY2(result.ok(), qPrintable(result.error));
    const int count = columns * rows;
    QStringList names;
    for (int n = 0; n < count; ++n)
        names.append(CellExport::numberedName(u"shot"_s, n, count, format));
    // Comparing whole lists catches a missing file and a stray one alike.
    QCOMPARE(listing(dir.path()), names);
    QCOMPARE(result.files.size(), count);
    for (int n = 0; n < count; ++n) {
        QCOMPARE(result.files.at(n), dir.filePath(names.at(n)));
        // A reader rather than QImage(path), as it can say why a file could not be read.
        QImageReader reader(result.files.at(n));
        const QImage written = reader.read();
        const QImage expected = cellOf(picture, columns, rows, n);
        QVERIFY2(!written.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(written.size(), expected.size());
        if (tolerance == 0)
            QVERIFY2(samePixels(written, expected), qPrintable(names.at(n)));
        else
            QVERIFY2(meanError(written, expected) <= tolerance, qPrintable(names.at(n)));
    }
}

// The single picture is saved whole, without a grid.
void TestCellExport::oneCell()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // JPEG has no transparency: a transparent cell comes out white, not black.
    QImage clear(16, 16, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    const QString path = dir.filePath(u"clear.jpg"_s);
    const ExportResult result = CellExport::saveCell(clear, path, Format::Jpeg, Overwrite::Refuse);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.files, QStringList {path});
    QImage white(16, 16, QImage::Format_RGB32);
    white.fill(Qt::white);
    // JPEG is lossy, so the picture need only be close to white; a black one would be off by 255
    // per channel.
    QVERIFY(meanError(QImage(path), white) < 1);

    // A null picture is refused even where replacing is allowed, and the listing below shows that
    // no empty null.png was made.
    QVERIFY(
        !CellExport::saveCell(QImage(), dir.filePath(u"null.png"_s), Format::Png, Overwrite::Replace).ok());
    QCOMPARE(listing(dir.path()), QStringList {u"clear.jpg"_s});
}

// First a refused save that must change nothing, then the same save with replacing allowed.
void TestCellExport::takenNamesAreRefusedUnlessReplaced()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QImage picture = photoGrid(2, 2, {8, 8});
    // The taken name is the third of four. The two before it are free, so a save that only stopped
    // on reaching the taken one would leave shot_01 and shot_02 behind.
    QFile taken(dir.filePath(u"shot_03.png"_s));
    QVERIFY(taken.open(QIODevice::WriteOnly) && taken.write("keep") == 4);
    taken.close();

    // No overwrite mode is passed: refusing is the default.
    const ExportResult refused = CellExport::saveCells(picture, 2, 2, dir.path(), u"shot"_s);
    QVERIFY(!refused.ok());
    QVERIFY2(refused.error.contains(u"shot_03.png"_s), qPrintable(refused.error));
    QCOMPARE(listing(dir.path()), QStringList {u"shot_03.png"_s});
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), "keep");
    taken.close();
    QVERIFY(!CellExport::saveCell(picture, taken.fileName(), Format::Png, Overwrite::Refuse).ok());
    // A replacement keeps the permissions of the file it replaces.
    const QFile::Permissions ownerOnly =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QVERIFY(taken.setPermissions(ownerOnly));

    const ExportResult replaced =
        CellExport::saveCells(picture, 2, 2, dir.path(), u"shot"_s, Format::Png, Overwrite::Replace);
    QVERIFY2(replaced.ok(), qPrintable(replaced.error));
    QCOMPARE(replaced.files.size(), 4);
    // Number 03 in the name is cell 2, counted from 0.
    QVERIFY(samePixels(QImage(taken.fileName()), cellOf(picture, 2, 2, 2)));
    // A new QFileInfo reads the permissions from the disk. For a file of the user's own, Qt
    // reports the User flags beside the Owner flags, which is why the expected value has both.
    QCOMPARE(QFileInfo(taken.fileName()).permissions(), ownerOnly);
}

// Tries base names that would climb out of the folder or name an absolute path, and a link already
// in place. The whole tree is compared before and after, so a file that landed beside the folder
// would show up as well.
void TestCellExport::nothingIsWrittenOutsideTheFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder sub exists, so sub/../../x would be a path that really resolves if the separators
    // were kept.
    QVERIFY(QDir(dir.path()).mkpath(u"out/sub"_s));
    const QString out = dir.filePath(u"out"_s);
    const QImage picture = photoGrid(2, 1, {8, 8});
    // A link in the folder that leads out of it is not written through, even when names may be replaced.
    QFile outside(dir.filePath(u"outside.png"_s));
    QVERIFY(outside.open(QIODevice::WriteOnly) && outside.write("keep") == 4);
    outside.close();
    QVERIFY(QFile::link(outside.fileName(), dir.filePath(u"out/link_01.png"_s)));
    // Taken once the link and its target exist, so both belong to the state that must come back.
    const QStringList before = listing(dir.path());

    for (const QString &base : {u"../escape"_s, u"sub/../../x"_s, u"/tmp/abs"_s, u"link"_s}) {
        // Under Refuse the link's name would simply count as taken. Replace is what takes the save
        // as far as the link itself.
        const Overwrite overwrite = base == u"link"_s ? Overwrite::Replace : Overwrite::Refuse;
        const ExportResult result = CellExport::saveCells(picture, 2, 1, out, base, Format::Png, overwrite);
        // Checks each reported path; the link's save must leave none of its files, which the
        // comparison below settles.
        for (const QString &file : result.files)
            QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(out).absoluteFilePath());
    }
    QStringList after = listing(dir.path());
    // The expected names, with each separator turned into an underscore. Some start with a dot, so
    // listing() has to include hidden files for them to be found.
    const QStringList written {u"out/.._escape_01.png"_s, u"out/.._escape_02.png"_s, u"out/_tmp_abs_01.png"_s,
        u"out/_tmp_abs_02.png"_s, u"out/sub_.._.._x_01.png"_s, u"out/sub_.._.._x_02.png"_s};
    // removeOne() returns false for a name that is not there, so this loop both demands the six
    // files and takes them out before the comparison with the earlier state.
    for (const QString &file : written)
        QVERIFY2(after.removeOne(file), qPrintable(file));
    QCOMPARE(after, before);
    QVERIFY(outside.open(QIODevice::ReadOnly));
    // The link's target must hold its old content: the listing alone would not show a write
    // through the link.
    QCOMPARE(outside.readAll(), "keep");
    QVERIFY(!QFileInfo::exists(dir.filePath(u"out/link_02.png"_s)));
}

// Each row has one thing wrong; rows about the counts or the picture use the temporary folder
// itself, which is writable.
void TestCellExport::badInputIsRefused_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("folder"); // relative to a fresh temporary folder

    const QImage picture = photoGrid(4, 4, {10, 10});
    QTest::addRow("null picture") << QImage() << 4 << 4 << u"."_s;
    QTest::addRow("no columns") << picture << 0 << 4 << u"."_s;
    QTest::addRow("negative rows") << picture << 4 << -1 << u"."_s;
    QTest::addRow("30000 cells of a small picture") << picture << 30000 << 1 << u"."_s;
    // Only the rows fail here: 3 pixels of height for 4 rows, while 40 pixels of width are ample
    // for 2 columns. The next row is the reverse.
    QTest::addRow("a picture lower than its rows") << QImage(40, 3, QImage::Format_RGB32) << 2 << 4 << u"."_s;
    QTest::addRow("a picture narrower than its columns")
        << QImage(3, 40, QImage::Format_RGB32) << 4 << 2 << u"."_s;
    // Each axis has a pixel for every cell, 300 for 200, so it is the limit on the counts that
    // must refuse this grid and not the picture's size.
    QTest::addRow("more cells than the boxes allow")
        << QImage(300, 300, QImage::Format_RGB32) << 200 << 200 << u"."_s;
    // 65537 is 2^16 + 1. Cut down to 16 bits it would become 1 and pass as a valid grid of one
    // cell.
    QTest::addRow("counts beyond 16 bits") << picture << 65537 << 1 << u"."_s;
    QTest::addRow("missing folder") << picture << 4 << 4 << u"missing"_s;
    QTest::addRow("folder is a file") << picture << 4 << 4 << u"file"_s;
}

// Puts every row through both ways of saving, as numbered files and as an animation in either
// format.
void TestCellExport::badInputIsRefused()
{
    QFETCH(QImage, picture);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Made for every row, though only one uses it as its folder, so the listing at the end is the
    // same for all.
    QFile file(dir.filePath(u"file"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const ExportResult result = CellExport::saveCells(picture, columns, rows, dir.filePath(folder), u"a"_s);
    QVERIFY(!result.ok());
    QVERIFY(result.files.isEmpty());
    for (const QString &name : {u"a.gif"_s, u"a.webp"_s}) {
        // The result is dereferenced without a check, so both suffixes have to be ones
        // formatNamed() knows.
        const AnimationFormat format = *AnimationWriter::formatNamed(QFileInfo(name).suffix());
        const QString path = dir.filePath(folder + u'/' + name);
        // The interval of 500 ms is valid, which leaves the row's own input as the reason for the
        // refusal.
        QVERIFY(!AnimationWriter::write(picture, columns, rows, 500, path, format).ok());
    }
    // Also shows that the missing folder was not created.
    QCOMPARE(listing(dir.path()), QStringList {u"file"_s});
}

void TestCellExport::pictureTooSmallForItsGridIsNotCut_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addRow("too low") << QSize(40, 3) << 2 << 4;
    QTest::addRow("too narrow") << QSize(3, 40) << 4 << 2;
    QTest::addRow("both") << QSize(3, 3) << 4 << 4;
}

// Calls cut() directly, without any file, and checks the wording of its error.
void TestCellExport::pictureTooSmallForItsGridIsNotCut()
{
    QFETCH(QSize, size);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const CellExport::Cut cut = CellExport::cut(picture, columns, rows);
    QVERIFY(cut.cells.isEmpty());
    // For the first row: "A picture of 40 x 3 pixels has no pixel for each of 2 x 4 cells."
    QCOMPARE(cut.error,
        u"A picture of %1 x %2 pixels has no pixel for each of %3 x %4 cells."_s.arg(size.width())
            .arg(size.height())
            .arg(columns)
            .arg(rows));
}

// Takes the write permission from the folder and expects an error that names the first file.
void TestCellExport::unwritableFolderIsReported()
{
    if (unprivileged::needed()) {
        // Root writes into every folder: the case runs in this program as nobody instead.
        QByteArray said;
        // The outcome of the other run stands for this one, and what it printed becomes the
        // failure message.
        QVERIFY2(unprivileged::rerunCurrentTest(&said), said.constData());
        return;
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The execute permission stays, as without it the folder could not be entered at all.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const ExportResult result = CellExport::saveCells(photoGrid(2, 2, {4, 4}), 2, 2, dir.path(), u"a"_s);
    // Given back before any check, because a failing QVERIFY returns at once and would leave the
    // folder read-only.
    QFile::setPermissions(
        dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(u"a_01.png"_s), qPrintable(result.error));
    QVERIFY(listing(dir.path()).isEmpty());
}

void TestCellExport::animation_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("interval");
    QTest::addColumn<AnimationFormat>("format");
    QTest::addColumn<int>("delay"); // as read back, in milliseconds
    QTest::addColumn<double>("tolerance"); // mean error per channel; 0: pixel for pixel

    const QImage sprites = flatGrid(4, 4, {24, 20});
    const QImage photos = photoGrid(4, 4, {80, 60});
    QTest::addRow("gif sprites") << sprites << 4 << 4 << 500 << AnimationFormat::Gif << 500 << 0.0;
    // GIF keeps delays in hundredths of a second: 1236 ms is rounded to 124 of them and read back
    // as 1240. The shortest delay written is 2 hundredths, so 15 ms and 4 ms both come back as 20.
    // A palette of 256 colours can't hold a photograph exactly, hence the tolerance.
    QTest::addRow("gif photos") << photos << 4 << 4 << 1236 << AnimationFormat::Gif << 1240 << 3.0;
    QTest::addRow("gif shortest delay")
        << photoGrid(2, 2, {80, 60}) << 2 << 2 << 15 << AnimationFormat::Gif << 20 << 3.0;
    // Browsers play delays under 2 hundredths slower, not faster.
    QTest::addRow("gif delay below the shortest")
        << photoGrid(2, 1, {8, 6}) << 2 << 1 << 4 << AnimationFormat::Gif << 20 << 3.0;
    QTest::addRow("gif 1x1 pixel cells")
        << photoGrid(3, 2, {1, 1}) << 3 << 2 << 100 << AnimationFormat::Gif << 100 << 0.0;
    QTest::addRow("webp sprites") << sprites << 4 << 4 << 500 << AnimationFormat::WebP << 500 << 0.0;
    // WebP keeps whole milliseconds, so 1234 comes back unchanged.
    QTest::addRow("webp photos") << photos << 4 << 4 << 1234 << AnimationFormat::WebP << 1234 << 3.0;
    QTest::addRow("webp 1x1 pixel cells")
        << photoGrid(3, 2, {1, 1}) << 3 << 2 << 100 << AnimationFormat::WebP << 100 << 0.0;
}

// Reads the animation back frame by frame, in the order of the cells, and checks each frame's
// delay and pixels.
void TestCellExport::animation()
{
    QFETCH(QImage, picture);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, interval);
    QFETCH(AnimationFormat, format);
    QFETCH(int, delay);
    QFETCH(double, tolerance);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(format == AnimationFormat::Gif ? u"a.gif"_s : u"a.webp"_s);

    const ExportResult result = AnimationWriter::write(picture, columns, rows, interval, path, format);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.files, QStringList {path});
    QImageReader reader(path);
    QVERIFY(reader.supportsAnimation());
    QCOMPARE(reader.imageCount(), columns * rows);
    // Qt reports an animation that repeats for ever as -1.
    QCOMPARE(reader.loopCount(), -1);
    for (int n = 0; n < columns * rows; ++n) {
        const QImage frame = reader.read();
        QVERIFY2(!frame.isNull(), qPrintable(reader.errorString()));
        // Asked after read(), when the reader gives the delay that belongs to the frame just read.
        QCOMPARE(reader.nextImageDelay(), delay);
        const QImage expected = cellOf(picture, columns, rows, n);
        const double error = meanError(frame, expected);
        // The message carries the measured error, which tells a frame just over the tolerance from
        // one that is plainly wrong.
        QVERIFY2(error <= tolerance, qPrintable(u"frame %1: mean error %2"_s.arg(n).arg(error)));
        if (tolerance == 0)
            QVERIFY(samePixels(frame, expected));
    }
    // The file now exists and no overwrite mode is passed, so writing it again must be refused.
    QVERIFY(!AnimationWriter::write(picture, columns, rows, interval, path, format).ok());
}

void TestCellExport::gifPixelsAreClearOrOpaque()
{
    // A GIF pixel is transparent or not: below half opaque it is clear, from half on it is opaque.
    QImage picture(8, 4, QImage::Format_ARGB32);
    // Pixel columns 0 and 1 of each cell are red with alpha 100, below the half at 128; columns 2
    // and 3 are blue with alpha 160, above it. Both cells come out alike, so both frames get the
    // same checks.
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y)
            picture.setPixel(x, y, x % 4 < 2 ? qRgba(255, 0, 0, 100) : qRgba(0, 0, 255, 160));
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"a.gif"_s);
    const ExportResult result = AnimationWriter::write(picture, 2, 1, 100, path, AnimationFormat::Gif);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QImageReader reader(path);
    for (int frame = 0; frame < 2; ++frame) {
        const QImage read = reader.read().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(read.size(), QSize(4, 4));
        QCOMPARE(qAlpha(read.pixel(0, 0)), 0);
        // The pixel must be full blue with alpha 255: neither the alpha of 160 nor a blue darkened
        // by it may remain.
        QCOMPARE(read.pixel(3, 3), qRgba(0, 0, 255, 255));
    }
}

// Zero and negative intervals are errors, unlike a short positive one such as 4 ms, which
// animation_data() expects to be lengthened.
void TestCellExport::intervalTooShortForAnAnimation_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<AnimationFormat>("format");
    QTest::addRow("gif 0 ms") << 0 << AnimationFormat::Gif;
    QTest::addRow("webp 0 ms") << 0 << AnimationFormat::WebP;
    QTest::addRow("gif negative") << -40 << AnimationFormat::Gif;
}

void TestCellExport::intervalTooShortForAnAnimation()
{
    QFETCH(int, interval);
    QFETCH(AnimationFormat, format);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The path has no suffix; the format is passed on its own, so the interval is what has to be
    // refused.
    const ExportResult result =
        AnimationWriter::write(photoGrid(2, 1, {8, 6}), 2, 1, interval, dir.filePath(u"a"_s), format);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(u"too short for an animation"_s), qPrintable(result.error));
    QCOMPARE(listing(dir.path()), QStringList());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCellExport)
#include "tst_cellexport.moc"
