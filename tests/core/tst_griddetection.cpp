#include "detection/griddetection.h"

#include <QTest>

#include "burstmaker.h"
#include "detection/gridaxis.h"

using Scene = BurstRecipe::Scene;

Q_DECLARE_METATYPE(BurstRecipe)
using Jumps = QMap<int, float>; // line: jump; every other line jumps by 10
using Likeness = QMap<int, double>; // count: likeness; every other count 0.75 (its seams count as seen)

namespace {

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

BurstRecipe withGutter(BurstRecipe recipe, int gutter, QColor colour)
{
    recipe.gutter = gutter;
    recipe.gutterColour = colour;
    return recipe;
}

BurstRecipe withRemainder(BurstRecipe recipe, QSize remainder)
{
    recipe.remainder = remainder;
    return recipe;
}

const QColor Clear = Qt::transparent;

// A 4 x 4 burst whose seams are barely there: every cell under the same soft pattern and grain, with a
// faint ramp that starts again in each cell; the pattern scales with the picture. Transposed, the same
// scene upright.
QImage faintSeams(QSize landscape, bool upright)
{
    QImage picture(landscape, QImage::Format_RGB32);
    const int cellWidth = landscape.width() / 4;
    const int cellHeight = landscape.height() / 4;
    std::vector<double> across(size_t(landscape.width()));
    for (int x = 0; x < landscape.width(); ++x)
        across[size_t(x)] = std::sin(double(x) / landscape.width() * 2 * M_PI * 5.1);
    quint32 state = 7;
    for (int y = 0; y < landscape.height(); ++y) {
        const double down = 40 * std::cos(double(y) / landscape.height() * 2 * M_PI * 3.7);
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < landscape.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const double grain = 20 * (double(state >> 8) / double(1 << 24) - 0.5);
            const double ramp = 9 * (double(x % cellWidth) / cellWidth + double(y % cellHeight) / cellHeight);
            const int value = std::clamp(int(120 + ramp + grain + down * across[size_t(x)]), 10, 245);
            line[x] = qRgb(value, value + 10, value - 10);
        }
    }
    return upright ? picture.transformed(QTransform(0, 1, 1, 0, 0, 0)) : picture;
}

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
    void aCameraSizeEitherWayUp_data();
    void aCameraSizeEitherWayUp();
    void finerCountMustLookAsAlike_data();
    void finerCountMustLookAsAlike();
    void seamsDecideTheCount_data();
    void seamsDecideTheCount();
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

    QTest::addRow("camera 640 x 480") << photo(4, 4, {160, 120}, 41, true);
    QTest::addRow("camera 2048 x 1536") << photo(4, 4, {512, 384}, 42, true);
}

void TestGridDetection::findsTheGrid()
{
    QFETCH(BurstRecipe, recipe);
    const GridGuess guess = detectGrid(makeBurst(recipe));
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
    const QImage picture = makeBurst(photo(3, 2, {120, 90}, 61)).convertToFormat(format);
    QCOMPARE(picture.format(), format);
    const GridGuess guess = detectGrid(picture);
    QCOMPARE(QSize(guess.columns, guess.rows), QSize(3, 2));
    QVERIFY(guess.sure);
}

void TestGridDetection::badInput_data()
{
    QTest::addColumn<QImage>("picture");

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
    const std::vector<double> unalike(31, 1.0);

    const AxisGuess plain = GridAxis(profile, 30, unalike, 0).guess();
    QCOMPARE(plain.count, 1);
    QVERIFY(!plain.sure);

    const AxisGuess camera = GridAxis(profile, 30, unalike, 4).guess();
    QCOMPARE(camera.count, 4);
    QVERIFY(camera.sure);
}

void TestGridDetection::aCameraSizeEitherWayUp_data()
{
    QTest::addColumn<QSize>("landscape");
    QTest::addColumn<bool>("upright");
    QTest::addColumn<bool>("found");

    // Seams too faint to be sure of, but at a camera's size, held either way up.
    for (const QSize camera :
        {QSize(320, 240), QSize(640, 480), QSize(1280, 960), QSize(1600, 1200), QSize(2048, 1536)}) {
        QTest::addRow("camera %d x %d", camera.width(), camera.height()) << camera << false << true;
        QTest::addRow("camera %d x %d", camera.height(), camera.width()) << camera << true << true;
    }
    // 4 pixels more each way is no camera's size.
    QTest::addRow("644 x 484") << QSize(644, 484) << false << false;
    QTest::addRow("484 x 644") << QSize(644, 484) << true << false;
}

void TestGridDetection::aCameraSizeEitherWayUp()
{
    QFETCH(QSize, landscape);
    QFETCH(bool, upright);
    QFETCH(bool, found);
    const GridGuess guess = detectGrid(faintSeams(landscape, upright));
    const bool fourByFour = guess.sure && guess.columns == 4 && guess.rows == 4;
    QVERIFY2(fourByFour == found,
        qPrintable(QStringLiteral("%1 x %2, %3").arg(guess.columns).arg(guess.rows).arg(guess.sure)));
}

void TestGridDetection::finerCountMustLookAsAlike_data()
{
    QTest::addColumn<double>("likenessOfEight"); // the cells of four are 0.3 apart
    QTest::addColumn<int>("count");

    // Eight columns cut each of four frames in two: the seams of eight are all there, and eight is the grid
    // only where its cells look about as alike as those of four (within 0.25).
    QTest::addRow("eight as alike") << 0.35 << 8;
    QTest::addRow("eight just within the margin") << 0.5 << 8;
    QTest::addRow("eight just beyond the margin") << 0.6 << 4;
    QTest::addRow("eight halves of frames") << 0.9 << 4;
}

void TestGridDetection::finerCountMustLookAsAlike()
{
    QFETCH(double, likenessOfEight);
    QFETCH(int, count);
    AxisProfile profile {
        std::vector<float>(640, 10.0f), std::vector<float>(640, 0.0f), std::vector<float>(640, 50.0f)};
    profile.jump[0] = 0;
    for (int seam = 80; seam < 640; seam += 80)
        profile.jump[size_t(seam)] = 100.0f;
    std::vector<double> likeness(31, 1.0);
    likeness[2] = likeness[4] = 0.3;
    likeness[8] = likenessOfEight;

    const AxisGuess guess = GridAxis(profile, 30, likeness, 0).guess();
    QCOMPARE(guess.count, count);
    QVERIFY(guess.sure);
}

void TestGridDetection::seamsDecideTheCount_data()
{
    QTest::addColumn<Jumps>("jumps");
    QTest::addColumn<Likeness>("likeness");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("sure");

    // 720 lines of even texture. A seam's evidence is its jump over 36: 36 is just enough, 100 clear, 25
    // faint; the lines themselves have about a third of what a seam needs.
    Jumps twelve;
    for (int seam = 60; seam < 720; seam += 60)
        twelve.insert(seam, 100.0f);
    Jumps oneFaint = twelve;
    oneFaint.insert(60, 25.0f);
    Jumps twoFaint = oneFaint;
    twoFaint.insert(300, 25.0f); // on no seam of 6, 4, 3 or 2 cells
    QTest::addRow("12 cells, one seam in six may be faint") << oneFaint << Likeness() << 12 << true;
    // (Four cells, whose seams are not among those of six, come close enough to leave six unsure.)
    QTest::addRow("12 cells, two faint seams are too many: 6") << twoFaint << Likeness() << 6 << false;

    // A single seam must be 1.4 times what is just enough.
    QTest::addRow("a single seam just enough") << Jumps {{360, 43.0f}} << Likeness() << 2 << false;
    QTest::addRow("a single seam 1.5 times enough") << Jumps {{360, 54.0f}} << Likeness() << 2 << true;

    // Three cells, rivalled by two with over half their strength (0.97 of 1.39) and of their weakest seam.
    QTest::addRow("a rival over half as strong")
        << Jumps {{240, 72.0f}, {480, 72.0f}, {360, 95.0f}} << Likeness() << 3 << false;
    QTest::addRow("no rival under half as strong")
        << Jumps {{240, 72.0f}, {480, 72.0f}, {360, 45.0f}} << Likeness() << 3 << true;
    // Two counts exactly as strong (3's first seam just enough): the larger is named, and it is unsure.
    QTest::addRow("a tie") << Jumps {{240, 36.0f}, {480, 72.0f}, {360, 72.0f}} << Likeness() << 3 << false;

    // Four cells, each cut in two by seams that nearly pass: those halves, as alike as the cells, leave
    // four unsure; halves that look less alike than the cells are parts of frames.
    Jumps halved {{180, 100.0f}, {360, 100.0f}, {540, 100.0f}};
    for (int seam : {90, 270, 450, 630})
        halved.insert(seam, 30.0f);
    QTest::addRow("halves nearly seams, as alike")
        << halved << Likeness {{2, 0.4}, {4, 0.4}, {8, 0.62}} << 4 << false;
    QTest::addRow("halves nearly seams, less alike")
        << halved << Likeness {{2, 0.4}, {4, 0.4}, {8, 0.7}} << 4 << true;

    // No seam anywhere: one picture, for sure, unless the cells of a count look alike, when even faint
    // seams tell of frames.
    QTest::addRow("nothing near a grid") << Jumps() << Likeness() << 1 << true;
    QTest::addRow("alike cells with faint seams") << Jumps() << Likeness {{4, 0.58}} << 1 << false;
}

void TestGridDetection::seamsDecideTheCount()
{
    QFETCH(Jumps, jumps);
    QFETCH(Likeness, likeness);
    QFETCH(int, count);
    QFETCH(bool, sure);
    AxisProfile profile {
        std::vector<float>(720, 10.0f), std::vector<float>(720, 0.0f), std::vector<float>(720, 50.0f)};
    profile.jump[0] = 0;
    for (auto jump = jumps.cbegin(); jump != jumps.cend(); ++jump)
        profile.jump[size_t(jump.key())] = jump.value();
    std::vector<double> byCount(31, 0.75);
    for (auto entry = likeness.cbegin(); entry != likeness.cend(); ++entry)
        byCount[size_t(entry.key())] = entry.value();

    const AxisGuess guess = GridAxis(profile, 30, byCount, 0).guess();
    QCOMPARE(guess.count, count);
    QCOMPARE(guess.sure, sure);
}

QTEST_GUILESS_MAIN(TestGridDetection)
#include "tst_griddetection.moc"
