#include "detection/griddetection.h"

#include <QTest>

#include "burstmaker.h"
#include "surveyset.h"

using Scene = BurstRecipe::Scene;

Q_DECLARE_METATYPE(BurstRecipe)

// A short run of the generated survey behind docs/grid-detection.md, and the sheets that sprite tools and
// cameras make that the guess once cut wrongly and surely: every rule of the guess is weighed here.
class TestGridSurvey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void neverWrongAndMostlyRight();
    void rightOrUnsure_data();
    void rightOrUnsure();
};

void TestGridSurvey::neverWrongAndMostlyRight()
{
    // Seeds of every kind: the kinds follow the seed modulo 8.
    constexpr int Seeds = 64;
    int right = 0;
    QStringList wrong;
    for (quint32 seed = 1; seed <= Seeds; ++seed) {
        const SurveySample sample = surveySample(seed);
        const GridGuess guess = detectGrid(makeBurst(sample.recipe));
        const Verdict verdict = judge(sample.recipe, guess);
        right += verdict == Verdict::Right;
        if (verdict == Verdict::Wrong)
            wrong << QStringLiteral("%1: %2 x %3")
                         .arg(sample.recipe.describe())
                         .arg(guess.columns)
                         .arg(guess.rows);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    // 60 of them today; a rule broken loses several.
    QVERIFY2(right >= 58, qPrintable(QString::number(right)));
}

void TestGridSurvey::rightOrUnsure_data()
{
    QTest::addColumn<BurstRecipe>("recipe");
    QTest::addColumn<bool>("mustFind");

    const auto sprites = [](int columns, int rows, QSize frame, quint32 seed) {
        return BurstRecipe {
            .scene = Scene::Sprites, .columns = columns, .rows = rows, .frame = frame, .seed = seed};
    };
    const auto drawn = [](BurstRecipe recipe, int frames) {
        recipe.drawn = frames;
        return recipe;
    };
    // The last row not full, or empty: its empty cells are cells.
    QTest::addRow("6 x 3, 12 sprites") << drawn(sprites(6, 3, {48, 48}, 101), 12) << true;
    QTest::addRow("4 x 3, 8 sprites") << drawn(sprites(4, 3, {64, 56}, 102), 8) << true;
    QTest::addRow("5 x 4, 15 sprites") << drawn(sprites(5, 4, {40, 40}, 103), 15) << true;
    QTest::addRow("5 x 3, 13 sprites on flat") << drawn(BurstRecipe {.scene = Scene::Sprites,
                                                            .columns = 5,
                                                            .rows = 3,
                                                            .frame = {56, 64},
                                                            .background = QColor(30, 40, 60),
                                                            .seed = 104},
        13) << true;
    // A loop two rows long, repeated: not merged with its repeat.
    BurstRecipe loop = sprites(10, 10, {32, 32}, 105);
    loop.loop = 20;
    QTest::addRow("10 x 10, a loop of two rows") << loop << true;
    // Small specks in large clear cells: judged by the pitch, not by their own empty lines.
    QTest::addRow("4 x 4 explosion") << BurstRecipe {.scene = Scene::Spark,
        .columns = 4,
        .rows = 4,
        .frame = {96, 96},
        .spriteScale = 0.5,
        .seed = 106} << true;
    QTest::addRow("3 x 3 small figure") << BurstRecipe {.scene = Scene::Sprites,
        .columns = 3,
        .rows = 3,
        .frame = {96, 96},
        .spriteScale = 0.35,
        .seed = 107} << false;
    // Soft seams: no evidence for one.
    QTest::addRow("3 x 3 sky")
        << BurstRecipe {.scene = Scene::Sky, .columns = 3, .rows = 3, .frame = {262, 196}, .seed = 79}
        << false;
    QTest::addRow("4 x 4 sky, jpeg") << BurstRecipe {.scene = Scene::Sky,
        .columns = 4,
        .rows = 4,
        .frame = {169, 126},
        .jpeg = true,
        .seed = 108} << false;
    // Seams a line or two off after a resize.
    BurstRecipe resized {.columns = 5, .rows = 5, .frame = {120, 90}, .seed = 109};
    resized.resize = 0.83;
    QTest::addRow("5 x 5 photos resized") << resized << true;
    BurstRecipe enlarged = sprites(6, 2, {64, 64}, 110);
    enlarged.background = QColor(200, 190, 120);
    enlarged.resize = 1.27;
    QTest::addRow("6 x 2 sprites enlarged") << enlarged << true;
    // Thumbnails of 32 x 24 at JPEG quality 75.
    QTest::addRow("8 x 8 thumbnails")
        << BurstRecipe {.columns = 8, .rows = 8, .frame = {32, 24}, .jpeg = true, .quality = 75, .seed = 31}
        << true;
    // Specks in clear cells, where another count of gutters passes with fainter seams: a rival.
    for (quint32 seed : {142u, 342u})
        QTest::addRow("survey seed %u", seed) << surveySample(seed).recipe << false;
    // Found only where a finer count is seen to cut the frames into less alike parts; otherwise it rivals
    // the grid and the answer is unsure.
    for (quint32 seed : {110u, 663u})
        QTest::addRow("survey seed %u, found", seed) << surveySample(seed).recipe << true;
    // Faint seams, found because the runs of content along the axis repeat at the frames' pitch (and
    // the cells do not look unlike): a soft sky, an enlarged sheet, thumbnails of 32 x 24.
    for (quint32 seed : {7u, 15u, 95u})
        QTest::addRow("survey seed %u, runs alike", seed) << surveySample(seed).recipe << true;
    // Thumbnails of different photographs side by side, no gutters: their cells look nothing alike.
    for (quint32 seed : {103u, 255u, 359u})
        QTest::addRow("survey seed %u, side by side", seed) << surveySample(seed).recipe << true;
    QTest::addRow("survey seed 1159, side by side") << surveySample(1159).recipe << false;
    // A single figure on a clear ground whose body's edges fall where seams of three columns would.
    for (quint32 seed : {365u, 429u})
        QTest::addRow("survey seed %u, one figure", seed) << surveySample(seed).recipe << false;
    // A finer count that nests the one with the clearest seams, whose own seams are fainter: found.
    for (quint32 seed : {16u, 60u, 178u})
        QTest::addRow("survey seed %u, nesting the clearest", seed) << surveySample(seed).recipe << true;
    // Soft skies with grain: the picture changes little more a cell away than across a line, so no
    // seam could show, and one column is not sure.
    for (quint32 seed : {807u, 1231u, 1423u})
        QTest::addRow("survey seed %u, soft sky", seed) << surveySample(seed).recipe << false;
    // Another count whose cells look clearly more alike, its seams faint: a resized burst whose every
    // other seam is blurred (1095), narrow figures whose frames' seams are fainter than a seam of the
    // figures (1291, 1610). A single seam between unlike halves, a figure's waist (1467). Contact sheets
    // of different photographs, where finer cells are not parts of the coarser ones (1540).
    // A horizon at the same place in every frame of a burst is no seam of unrelated pictures (961).
    for (quint32 seed : {1095u, 1291u, 1610u, 1467u, 1540u, 961u})
        QTest::addRow("survey seed %u, another count", seed) << surveySample(seed).recipe << false;
    // A finer count nesting the chosen one, nearly passing with more strength and cells as alike: a sheet
    // whose every other seam a resize has blurred (303, 1295), frames of a strip (353, 777).
    for (quint32 seed : {303u, 1295u, 353u, 777u})
        QTest::addRow("survey seed %u, nearly passing", seed) << surveySample(seed).recipe << true;
    // Evidence short of sure: a count this weak would be a wrong one (87, 751); a rival with half the
    // strength (1131); runs of content alike where the cells look unlike, a resized sheet (1255).
    for (quint32 seed : {751u, 1131u, 1255u})
        QTest::addRow("survey seed %u, short of sure", seed) << surveySample(seed).recipe << false;
    // Narrow figures, whose lines of one colour would make a grid of cells under four pixels.
    QTest::addRow("survey seed 90, no cells under four pixels") << surveySample(90).recipe << true;
    QTest::addRow("survey seed 87, weak evidence") << surveySample(87).recipe << false;
    // Sprite sheets with empty cells at the end: rows of figures with parts of their own at thirds of a
    // frame are no finer count nearly passing where they look less alike (4286); a count that nearly
    // passes is no sure 1 (4462). Finer cells a little more alike, a resized burst and thumbnails (4335,
    // 4255): rivals.
    for (quint32 seed : {4286u, 4462u, 4335u, 4255u})
        QTest::addRow("survey seed %u, not the coarser count", seed) << surveySample(seed).recipe << false;
    // Another count finds gutters in the plain ground between figures, its cells less alike: outclassed
    // by the frames' count (small figures, a sheet with empty cells, narrow figures, a burst). Not where
    // the cells look only a little less alike (specks in clear cells, 254; thumbnails, 4631), nor where
    // a count of narrow figures' own frames looks more alike still (5515).
    for (quint32 seed : {94u, 310u, 555u, 88u})
        QTest::addRow("survey seed %u, outclassed", seed) << surveySample(seed).recipe << true;
    for (quint32 seed : {254u, 4631u, 5515u})
        QTest::addRow("survey seed %u, not outclassed", seed) << surveySample(seed).recipe << false;
    // Soft skies whose frames' exposures differ and a figure moves across them: their seams as seen stand
    // out and peak beyond chance though the cells look unlike, so one column is not sure. Not in cells
    // unlike enough to be no grid, nor below a floor of peaks: the parts of figures in a strip of one row
    // (4928, 12568, 10197, 1756); nor on a plain ground (13500).
    for (quint32 seed : {9335u, 8135u, 15263u})
        QTest::addRow("survey seed %u, seams seen in a soft sky", seed) << surveySample(seed).recipe << false;
    for (quint32 seed : {4928u, 12568u, 10197u, 1756u, 13500u})
        QTest::addRow("survey seed %u, one row sure", seed) << surveySample(seed).recipe << true;
    // Sheets with empty cells whose figures' head, body and legs, drawn apart, make a finer count of rows:
    // the coarser rows' runs differ in strength only, and their shapes say the finer count cuts them into
    // parts. Where the runs are as alike as their shapes (different photographs, narrow figures), the
    // shapes do not overrule them.
    for (quint32 seed : {13766u, 13774u, 14476u, 6423u, 7866u})
        QTest::addRow("survey seed %u, shapes of runs", seed) << surveySample(seed).recipe << true;
    QTest::addRow("survey seed 15198, shapes of runs") << surveySample(15198).recipe << false;
    // Nor does a finer count nearly passing take their place where its cells look less alike (11926).
    QTest::addRow("survey seed 11926, parts of figures") << surveySample(11926).recipe << false;
    // Thumbnails of 8 x 8 different photographs at a camera's 4 x 4 size: their rows are surely 8, so the
    // picture is no camera's burst, and its columns are not helped towards 4.
    QTest::addRow("survey seed 2999, a camera's size") << surveySample(2999).recipe << false;
    // Camera bursts, portrait too.
    QTest::addRow("camera 480 x 640")
        << BurstRecipe {.columns = 4, .rows = 4, .frame = {120, 160}, .jpeg = true, .seed = 111} << true;
}

void TestGridSurvey::rightOrUnsure()
{
    QFETCH(BurstRecipe, recipe);
    QFETCH(bool, mustFind);
    const GridGuess guess = detectGrid(makeBurst(recipe));
    const QString found = QStringLiteral("%1 x %2, %3")
                              .arg(guess.columns)
                              .arg(guess.rows)
                              .arg(guess.sure ? QStringLiteral("sure") : QStringLiteral("unsure"));
    QVERIFY2(
        !guess.sure || (guess.columns == recipe.columns && guess.rows == recipe.rows), qPrintable(found));
    if (mustFind)
        QVERIFY2(guess.sure, qPrintable(found));
}

QTEST_GUILESS_MAIN(TestGridSurvey)
#include "tst_gridsurvey.moc"
