#include "detection/griddetection.h"

#include <QPainter>
#include <QTest>

#include "burstmaker.h"
#include "detection/celllikeness.h"
#include "detection/gridaxis.h"
#include "detection/seamevidence.h"
#include "detection/seamprofile.h"

using Scene = BurstRecipe::Scene;

Q_DECLARE_METATYPE(BurstRecipe)
Q_DECLARE_METATYPE(AxisProfile)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// The frame is the size of one cell, not of the sheet: 4 x 4 frames of 160 x 120 make a picture of
// 640 x 480.
BurstRecipe photo(int columns, int rows, QSize frame, quint32 seed, bool jpeg = false)
{
    return {.columns = columns, .rows = rows, .frame = frame, .jpeg = jpeg, .seed = seed};
}

BurstRecipe sprites(int columns, int rows, QSize frame, QColor background, quint32 seed, bool jpeg = false)
{
    return {.scene = Scene::Sprites,
        .columns = columns,
        .rows = rows,
        .frame = frame,
        .background = background,
        .jpeg = jpeg,
        .seed = seed};
}

// Works on its own copy of the recipe, so it can be wrapped round photo() or sprites() within a
// data row.
BurstRecipe withGutter(BurstRecipe recipe, int gutter, QColor colour)
{
    recipe.gutter = gutter;
    recipe.gutterColour = colour;
    return recipe;
}

// On each axis the remainder has to stay below the number of cells, or the floor division would
// give larger cells. For 2 x 8 frames of 160 x 90 with {1, 7} the picture is 321 x 727, and 321 /
// 2 and 727 / 8 still give 160 and 90.
BurstRecipe withRemainder(BurstRecipe recipe, QSize remainder)
{
    recipe.remainder = remainder;
    return recipe;
}

const QColor Clear = Qt::transparent;

} // namespace

class TestGridDetection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsTheGrid_data();
    void findsTheGrid();
    void neverAFalseGrid_data();
    void neverAFalseGrid();
    void readsEveryFormat_data();
    void readsEveryFormat();
    void badInput_data();
    void badInput();
    void aCameraLayoutNeedsLessEvidence();
    void finerCellsNearlyAsAlikeAreKept();
    void horizonsAreContent();
    void cellsAlikeHoldBackOne();
    void cameraSizes_data();
    void cameraSizes();
    void unrelatedPicturesSideBySide_data();
    void unrelatedPicturesSideBySide();
    void whatASureOneNeeds_data();
    void whatASureOneNeeds();
    void linesOfTextAreNoFrames();
};

void TestGridDetection::findsTheGrid_data()
{
    QTest::addColumn<BurstRecipe>("recipe");

    QTest::addRow("photo 2x2") << photo(2, 2, {200, 150}, 1);
    QTest::addRow("photo 3x3 jpeg") << photo(3, 3, {160, 120}, 2, true);
    QTest::addRow("photo 4x4") << photo(4, 4, {120, 90}, 3);
    QTest::addRow("photo 5x5 jpeg") << photo(5, 5, {96, 72}, 4, true);
    QTest::addRow("photo 6x6") << photo(6, 6, {80, 60}, 5);
    QTest::addRow("photo 7x7 jpeg") << photo(7, 7, {120, 90}, 6, true);
    QTest::addRow("photo 8x8") << photo(8, 8, {64, 48}, 7);
    QTest::addRow("photo 3x2") << photo(3, 2, {150, 100}, 8);
    QTest::addRow("photo 5x4 jpeg") << photo(5, 4, {128, 96}, 9, true);
    QTest::addRow("photo 7x3") << photo(7, 3, {90, 120}, 10);
    // The remainder past the last cell belongs to no cell; the seams are at floor(width / columns).
    QTest::addRow("photo 2x8 and a remainder") << withRemainder(photo(2, 8, {160, 90}, 11), {1, 7});
    QTest::addRow("photo 6x4 and a remainder, jpeg")
        << withRemainder(photo(6, 4, {100, 75}, 12, true), {5, 3});
    // So wide that only every fourth row is sampled.
    QTest::addRow("photo 8x1 of 8000 x 500") << photo(8, 1, {1000, 500}, 13);

    QTest::addRow("sprites 8x1 clear") << sprites(8, 1, {48, 48}, Clear, 21);
    QTest::addRow("sprites 4x4 flat") << sprites(4, 4, {64, 64}, QColor(40, 120, 200), 22);
    QTest::addRow("sprites 6x6 clear") << sprites(6, 6, {40, 56}, Clear, 23);
    QTest::addRow("sprites 5x4 flat jpeg") << sprites(5, 4, {72, 72}, QColor(250, 240, 200), 24, true);
    QTest::addRow("sprites 12x2 clear") << sprites(12, 2, {32, 32}, Clear, 25);
    QTest::addRow("sprites 30x1 clear, the most columns") << sprites(30, 1, {32, 32}, Clear, 28);
    QTest::addRow("sprites 3x7 flat") << sprites(3, 7, {50, 60}, QColor(20, 20, 20), 26);
    QTest::addRow("sprites 16x1 flat and a remainder")
        << withRemainder(sprites(16, 1, {24, 32}, QColor(90, 200, 90), 27), {9, 0});

    QTest::addRow("contact sheet 4x3 white gutters jpeg")
        << withGutter(photo(4, 3, {120, 90}, 31, true), 3, Qt::white);
    QTest::addRow("photo 3x3 black gutter") << withGutter(photo(3, 3, {100, 100}, 32), 1, Qt::black);
    QTest::addRow("sprites 6x2 clear gutters on flat")
        << withGutter(sprites(6, 2, {40, 40}, QColor(200, 180, 90), 33), 2, Clear);
    QTest::addRow("sprites 4x4 magenta gutters")
        << withGutter(sprites(4, 4, {32, 48}, Clear, 34), 2, Qt::magenta);

    // 4 x 160 by 4 x 120, and below 4 x 512 by 4 x 384: both are sizes that cameraSizes() expects
    // to be known as a camera's.
    QTest::addRow("camera 640 x 480") << photo(4, 4, {160, 120}, 41, true);
    QTest::addRow("camera 2048 x 1536") << photo(4, 4, {512, 384}, 42, true);
}

void TestGridDetection::findsTheGrid()
{
    QFETCH(BurstRecipe, recipe);
    const GridGuess guess = detectGrid(makeBurst(recipe));
    // Compared as one QSize, so that a failure prints both counts together.
    QCOMPARE(QSize(guess.columns, guess.rows), QSize(recipe.columns, recipe.rows));
    QVERIFY(guess.sure);
    QVERIFY(guess.confidence > 0 && guess.confidence <= 1);
}

void TestGridDetection::neverAFalseGrid_data()
{
    QTest::addColumn<BurstRecipe>("recipe");
    QTest::addColumn<bool>("oneColour");

    // Pictures the size of a camera's bursts that are single photographs.
    QTest::addRow("photo 640 x 480") << photo(1, 1, {640, 480}, 51) << false;
    // This size and the 640 x 480 above count as camera sizes, so they check that the lower demand
    // on evidence there does not cut a lone photograph into 4 x 4. The 800 x 600 below has the
    // same shape but gets no such favour.
    QTest::addRow("photo 2048 x 1536 jpeg") << photo(1, 1, {2048, 1536}, 52, true) << false;
    QTest::addRow("photo 800 x 600 jpeg") << photo(1, 1, {800, 600}, 53, true) << false;
    QTest::addRow("photo 300 x 200") << photo(1, 1, {300, 200}, 54) << false;
    QTest::addRow("one sprite") << sprites(1, 1, {200, 120}, Clear, 55) << false;
    QTest::addRow("one narrow sprite") << sprites(1, 1, {79, 38}, Clear, 395) << false;

    // Any grid fits a picture of one colour: there is no telling.
    QTest::addRow("flat grey") << BurstRecipe {.scene = Scene::Flat,
        .columns = 1,
        .rows = 1,
        .frame = {640, 480},
        .background = Qt::gray} << true;
    QTest::addRow("flat clear") << BurstRecipe {.scene = Scene::Flat,
        .columns = 1,
        .rows = 1,
        .frame = {200, 100}} << true;
    QTest::addRow("flat jpeg") << BurstRecipe {.scene = Scene::Flat,
        .columns = 1,
        .rows = 1,
        .frame = {64, 64},
        .background = Qt::red,
        .jpeg = true} << true;
}

void TestGridDetection::neverAFalseGrid()
{
    QFETCH(BurstRecipe, recipe);
    QFETCH(bool, oneColour);
    const GridGuess guess = detectGrid(makeBurst(recipe));
    // With one colour even a sure 1 x 1 fails. Otherwise an unsure 4 x 4 passes, since only
    // certainty makes a wrong grid false, while a sure 4 x 4 or 1 x 2 fails.
    if (oneColour)
        QVERIFY(!guess.sure);
    else
        QVERIFY2(!guess.sure || (guess.columns == 1 && guess.rows == 1),
            qPrintable(QStringLiteral("%1 x %2").arg(guess.columns).arg(guess.rows)));
}

void TestGridDetection::readsEveryFormat_data()
{
    QTest::addColumn<QImage::Format>("format");

    QTest::addRow("RGB888") << QImage::Format_RGB888;
    QTest::addRow("ARGB32, not premultiplied") << QImage::Format_ARGB32;
    QTest::addRow("RGBA64") << QImage::Format_RGBA64;
    QTest::addRow("Grayscale8") << QImage::Format_Grayscale8;
}

void TestGridDetection::readsEveryFormat()
{
    QFETCH(QImage::Format, format);
    // The recipe is the same for each row, so a row that fails alone points to how its format is
    // read.
    const QImage picture = makeBurst(photo(3, 2, {120, 90}, 61)).convertToFormat(format);
    // A failed conversion gives a null image of an invalid format; it is caught here rather than
    // showing up as a wrong grid.
    QCOMPARE(picture.format(), format);
    const GridGuess guess = detectGrid(picture);
    QCOMPARE(QSize(guess.columns, guess.rows), QSize(3, 2));
    QVERIFY(guess.sure);
}

void TestGridDetection::badInput_data()
{
    QTest::addColumn<QImage>("picture");

    // The value is the raw pixel of the format: 0 is transparent in ARGB32_Premultiplied, while
    // Mono uses only its lowest bit. At one bit a pixel the 16384 x 16384 picture takes 32 MiB,
    // against 1 GiB at 32 bits.
    const auto filled = [](QSize size, QImage::Format format, uint value) {
        QImage picture(size, format);
        picture.fill(value);
        return picture;
    };
    QTest::addRow("null") << QImage();
    QTest::addRow("1 x 1") << filled({1, 1}, QImage::Format_RGB32, 0xff336699);
    QTest::addRow("1 x 30000") << filled({1, 30000}, QImage::Format_RGB32, 0xff336699);
    QTest::addRow("30000 x 1") << filled({30000, 1}, QImage::Format_ARGB32_Premultiplied, 0);
    QTest::addRow("7 x 5") << filled({7, 5}, QImage::Format_RGB32, 0xff000000);
    // The largest picture the loader takes, in a format read a line at a time.
    QTest::addRow("16384 x 16384, one bit") << filled({16384, 16384}, QImage::Format_Mono, 0);
}

void TestGridDetection::badInput()
{
    QFETCH(QImage, picture);
    const GridGuess guess = detectGrid(picture);
    QVERIFY(!guess.sure);
    // Even without any evidence, as for a null picture, both counts stay at least 1.
    QVERIFY(guess.columns >= 1 && guess.rows >= 1);
}

void TestGridDetection::aCameraLayoutNeedsLessEvidence()
{
    // 640 columns of even texture, with faint jumps where four cells of 160 would meet.
    AxisProfile profile {
        std::vector<float>(640, 10.0f), std::vector<float>(640, 0.0f), std::vector<float>(640, 50.0f)};
    profile.jump[0] = 0;
    for (int seam : {160, 320, 480})
        profile.jump[size_t(seam)] = 30.0f;
    // Likeness is indexed by the number of cells, so 31 entries reach the limit of 30 given to
    // GridAxis. The same value throughout favours no count.
    const CellLikeness unalike {std::vector<double>(31, 1.0), 100.0};

    // The last argument is the count that a known layout suggests; 0 suggests none, and the faint
    // jumps alone are not enough.
    const AxisGuess plain = GridAxis(profile, 30, unalike, 0).guess();
    QCOMPARE(plain.count, 1);
    QVERIFY(!plain.sure);

    // Profile and likeness are unchanged, so the suggested count of 4 alone turns an unsure 1 into
    // a sure 4.
    const AxisGuess camera = GridAxis(profile, 30, unalike, 4).guess();
    QCOMPARE(camera.count, 4);
    QVERIFY(camera.sure);
}

void TestGridDetection::finerCellsNearlyAsAlikeAreKept()
{
    // Four cells of 160 whose middle seam is clearer than the other two, as where a sheet's halves were
    // drawn apart; their cells look a little less alike than halves do, not enough to be parts of frames.
    AxisProfile profile {
        std::vector<float>(640, 10.0f), std::vector<float>(640, 0.0f), std::vector<float>(640, 50.0f)};
    profile.jump[0] = 0;
    profile.jump[160] = profile.jump[480] = 40.0f;
    profile.jump[320] = 60.0f;
    std::vector<double> likeness(31, 1.0);
    // Lower means more alike. Halves at 0.2 against quarters at 0.3 is too small a gap to give up
    // the finer count.
    likeness[2] = 0.2;
    likeness[4] = 0.3;
    const AxisGuess nearlyAsAlike = GridAxis(profile, 30, {likeness, 100.0}, 0).guess();
    QCOMPARE(nearlyAsAlike.count, 4);

    // Much less alike: the finer count cuts frames in parts.
    likeness[4] = 0.7;
    // The seams are the same as before; raising the value for four cells from 0.3 to 0.7 is what
    // brings the count down to 2.
    QCOMPARE(GridAxis(profile, 30, {likeness, 100.0}, 0).guess().count, 2);
}

void TestGridDetection::horizonsAreContent()
{
    // Three frames of sky over sea stacked in a column, each row of the picture of one colour: the
    // horizons and the seams between frames are edges across the rows, the only content there is.
    QImage picture(240, 540, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        const int inFrame = y % 180;
        const int frame = y / 180;
        // The horizons lie 100, 106 and 112 rows into their frames, at rows 100, 286 and 472 of
        // the picture. They are 186 rows apart and so do not keep the frames' pitch of 180.
        const int horizon = 100 + 6 * frame;
        // At the first seam, sea of (20, 79, 110) in row 179 meets sky of (60, 120, 220) in row
        // 180.
        const QRgb colour = inFrame < horizon ? qRgb(60 + inFrame / 2, 120 + inFrame / 3, 220)
                                              : qRgb(20, 60 + (inFrame - horizon) / 4, 110);
        // A pixel of RGB32 is one QRgb, so a line is filled by its width in pixels, not its length
        // in bytes.
        std::fill_n(reinterpret_cast<QRgb *>(picture.scanLine(y)), picture.width(), colour);
    }
    const SeamProfiles profiles = seamProfiles(picture);
    // Comes before the likeness, which needs to know where the content ends.
    const int contentEnd = SeamEvidence(profiles.rows).contentEnd();
    // Both calls get the same limit of 20 rows, so that the likeness covers the counts the axis
    // may try.
    const AxisGuess rows = GridAxis(profiles.rows, 20,
        cellLikeness(profiles.thumbnail, Qt::Vertical, picture.height(), contentEnd, 20), 0)
                               .guess();
    QCOMPARE(rows.count, 3);
}

void TestGridDetection::cellsAlikeHoldBackOne()
{
    // 600 columns of even texture without a seam: one column of cells, unless cells of 200 look much more
    // alike than those of 150 or 300 do, as the frames of a burst would.
    AxisProfile profile {
        std::vector<float>(600, 10.0f), std::vector<float>(600, 0.0f), std::vector<float>(600, 50.0f)};
    profile.jump[0] = 0;
    std::vector<double> likeness(31, 1.0);
    // Neither seams nor likeness speak for a division, so one column is given with certainty.
    const AxisGuess plain = GridAxis(profile, 30, {likeness, 100.0}, 0).guess();
    QCOMPARE(plain.count, 1);
    QVERIFY(plain.sure);

    // Three cells of 200 now look more alike than two of 300 or four of 150, which stay at 1.0.
    likeness[3] = 0.5;
    const AxisGuess alike = GridAxis(profile, 30, {likeness, 100.0}, 0).guess();
    QCOMPARE(alike.count, 1);
    // Likeness without a seam does not bring in three columns; it only takes away the certainty of
    // one.
    QVERIFY(!alike.sure);
}

void TestGridDetection::cameraSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("camera");

    for (const QSize size :
        {QSize(320, 240), QSize(640, 480), QSize(1280, 960), QSize(1600, 1200), QSize(2048, 1536)}) {
        QTest::addRow("%d x %d", size.width(), size.height()) << size << true;
        // Held upright.
        QTest::addRow("%d x %d", size.height(), size.width()) << size.transposed() << true;
    }
    // Near misses: a width 8 pixels off, one matching side, and the right shape at another size.
    // None of these is enough, as the whole size has to match.
    QTest::addRow("648 x 480") << QSize(648, 480) << false;
    QTest::addRow("640 x 640") << QSize(640, 640) << false;
    QTest::addRow("800 x 600") << QSize(800, 600) << false;
}

void TestGridDetection::cameraSizes()
{
    QFETCH(QSize, size);
    QFETCH(bool, camera);
    QCOMPARE(isFourByFourCamera(size), camera);
}

// The pictures are QImages, which need no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestGridDetection)
#include "tst_griddetection.moc"

void TestGridDetection::unrelatedPicturesSideBySide_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<bool>("jpeg");
    QTest::addColumn<bool>("found"); // sure of its grid; else never wrong and sure, never one column

    // Two rows: a single seam across the sheet may be a horizon as well.
    QTest::addRow("3x2") << 3 << 2 << QSize(200, 150) << false << false;
    QTest::addRow("3x3") << 3 << 3 << QSize(200, 150) << false << true;
    QTest::addRow("4x3 jpeg") << 4 << 3 << QSize(160, 120) << true << true;
    QTest::addRow("5x4") << 5 << 4 << QSize(120, 90) << false << true;
}

void TestGridDetection::unrelatedPicturesSideBySide()
{
    // A contact sheet of different photographs, no gutters: its cells look nothing alike, but its seams
    // cut every line, so it is no single photograph.
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QSize, cell);
    QFETCH(bool, jpeg);
    QFETCH(bool, found);
    QImage sheet(columns * cell.width(), rows * cell.height(), QImage::Format_RGB32);
    QPainter painter(&sheet);
    for (int index = 0; index < columns * rows; ++index) {
        painter.drawImage(index % columns * cell.width(), index / columns * cell.height(),
            makeBurst(photo(1, 1, cell, 70 + index)));
    }
    painter.end();
    if (jpeg)
        sheet = throughJpeg(sheet);
    const GridGuess guess = detectGrid(sheet);
    const QString answer = QStringLiteral("%1 x %2, %3")
                               .arg(guess.columns)
                               .arg(guess.rows)
                               .arg(guess.sure ? QStringLiteral("sure") : QStringLiteral("unsure"));
    if (found)
        QVERIFY2(guess.sure && guess.columns == columns && guess.rows == rows, qPrintable(answer));
    QVERIFY2(!guess.sure || (guess.columns == columns && guess.rows == rows), qPrintable(answer));
    QVERIFY2(!(guess.sure && guess.columns == 1), qPrintable(answer));
}

void TestGridDetection::whatASureOneNeeds_data()
{
    QTest::addColumn<AxisProfile>("profile");
    QTest::addColumn<std::vector<double>>("likeness");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("sure");

    // 600 lines of content with a jump that varies from line to line as in a photograph: a few
    // counts' seams all land on larger jumps by chance, no more than the lines between them do.
    AxisProfile texture {
        std::vector<float>(600), std::vector<float>(600, 0.3f), std::vector<float>(600, 50.0f)};
    quint32 state = 12345;
    for (float &jump : texture.jump) {
        state = state * 1664525u + 1013904223u;
        jump = 6.0f + float(state >> 24) / 16.0f;
    }
    texture.jump[0] = 0;
    const std::vector<double> usual(31, 1.0);
    QTest::addRow("texture") << texture << usual << 1 << true;

    // The same with its first half of one colour: a seam there could not have shown.
    AxisProfile halfPlain = texture;
    std::fill_n(halfPlain.spread.begin(), 300, 0.0f);
    QTest::addRow("first half plain") << halfPlain << usual << 1 << false;

    // Two seams that peak across every line, between cells that look nothing alike: unrelated pictures,
    // three of them.
    AxisProfile unrelated = texture;
    for (const int seam : {200, 400})
        unrelated.peaks[size_t(seam)] = 1.0f;
    std::vector<double> unlike = usual;
    unlike[3] = 2.5;
    QTest::addRow("unrelated pictures") << unrelated << unlike << 3 << true;
    // As often as the seams, at other places too: a texture's lines.
    AxisProfile lines = unrelated;
    for (const int line : {96, 160, 296, 360, 496, 560})
        lines.peaks[size_t(line)] = 1.0f;
    QTest::addRow("lines of a texture") << lines << unlike << 1 << false;
    // Seams that peak where the lines around peak nowhere, but in few lines: the edges of one figure on
    // a plain ground, not pictures side by side.
    AxisProfile figure = texture;
    std::fill(figure.peaks.begin(), figure.peaks.end(), 0.02f);
    for (const int seam : {200, 400})
        figure.peaks[size_t(seam)] = 0.2f;
    QTest::addRow("edges of a figure") << figure << unlike << 1 << false;
}

void TestGridDetection::whatASureOneNeeds()
{
    QFETCH(AxisProfile, profile);
    QFETCH(std::vector<double>, likeness);
    QFETCH(int, count);
    QFETCH(bool, sure);
    const AxisGuess guess = GridAxis(profile, 30, {likeness, 100.0}, 0).guess();
    QCOMPARE(guess.count, count);
    QCOMPARE(guess.sure, sure);
}

void TestGridDetection::linesOfTextAreNoFrames()
{
    // Twelve cells each twelve times as wide as high, as the lines of a page are: no camera or sprite
    // tool makes such frames, so however clear their seams, the answer is not sure.
    const GridGuess guess = detectGrid(makeBurst(sprites(1, 12, {480, 40}, QColor(250, 250, 245), 91)));
    QVERIFY2(!guess.sure, qPrintable(QStringLiteral("%1 x %2").arg(guess.columns).arg(guess.rows)));
    const GridGuess framed = detectGrid(makeBurst(sprites(1, 6, {240, 40}, QColor(250, 250, 245), 91)));
    QVERIFY2(framed.sure && framed.rows == 6,
        qPrintable(QStringLiteral("%1 x %2").arg(framed.columns).arg(framed.rows)));
}
