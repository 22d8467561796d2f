// Measures grid detection over a set of generated bursts and sheets, the same set on every run, and prints
// the share it gets right per kind of picture as the Markdown table of docs/grid-detection.md, then every
// picture it does not get right.
//   gridsurvey [COUNT [FIRST]]   the pictures made from seeds FIRST .. FIRST + COUNT - 1 (200 from 1)
//   gridsurvey --explain SEED    one picture's evidence for every count, the picture in the working folder
//   gridsurvey --time [RUNS]     the fastest of RUNS detections on a 6000 x 4000 JPEG burst

#include "burstmaker.h"
#include "detection/celllikeness.h"
#include "detection/gridaxis.h"
#include "detection/griddetection.h"
#include "detection/seamprofile.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

struct Sample
{
    QString kind;
    BurstRecipe recipe;
};

QSize pick(QRandomGenerator &random, std::initializer_list<QSize> choices)
{
    return *(choices.begin() + random.bounded(int(choices.size())));
}

QColor anyColour(QRandomGenerator &random)
{
    // Each draw is a statement of its own, so that every compiler makes the same set.
    const int red = random.bounded(256);
    const int green = random.bounded(256);
    const int blue = random.bounded(256);
    return QColor(red, green, blue);
}

QSize spriteFrame(QRandomGenerator &random, int from, int to)
{
    const int width = random.bounded(from, to + 1);
    return {width, random.bounded(from, to + 1)};
}

QSize photoFrame(QRandomGenerator &random, int columns, int rows)
{
    const QSize aspect = pick(random, {{4, 3}, {4, 3}, {3, 2}, {16, 9}, {1, 1}, {3, 4}});
    const int longest = std::min(2400 / std::max(columns, rows), 320);
    const int width = random.bounded(48, std::max(longest, 49) + 1);
    return {width, std::max(24, width * aspect.height() / aspect.width())};
}

Sample sample(quint32 seed)
{
    QRandomGenerator random(seed);
    const QSize grid = pick(random,
        {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {3, 2}, {2, 3}, {5, 4}, {4, 5}, {7, 3},
            {3, 7}, {6, 4}, {8, 2}, {2, 8}, {4, 1}, {1, 4}, {8, 1}, {12, 2}, {16, 1}});
    BurstRecipe recipe;
    recipe.seed = seed;
    recipe.columns = grid.width();
    recipe.rows = grid.height();
    const bool remainder = random.bounded(3) == 0;
    QString kind;
    switch (seed % 6) {
    case 0:
    case 1:
        kind = u"photograph"_s;
        recipe.frame = photoFrame(random, recipe.columns, recipe.rows);
        recipe.jpeg = random.bounded(2) == 0;
        break;
    case 2:
    case 3:
        kind = u"sprites"_s;
        recipe.scene = BurstRecipe::Scene::Sprites;
        recipe.frame = spriteFrame(random, 16, 128);
        recipe.background = random.bounded(2) == 0 ? QColor(Qt::transparent) : anyColour(random);
        recipe.jpeg = recipe.background.alpha() > 0 && random.bounded(2) == 0;
        break;
    case 4:
        kind = u"gutters"_s;
        recipe.gutter = random.bounded(1, 5);
        if (random.bounded(2) == 0) {
            recipe.frame = photoFrame(random, recipe.columns, recipe.rows);
            recipe.gutterColour = random.bounded(2) == 0 ? Qt::white : Qt::black;
            recipe.jpeg = random.bounded(2) == 0;
        } else {
            recipe.scene = BurstRecipe::Scene::Sprites;
            recipe.frame = spriteFrame(random, 16, 128);
            recipe.background = anyColour(random);
            recipe.gutterColour = random.bounded(2) == 0 ? QColor(Qt::transparent) : QColor(Qt::magenta);
        }
        break;
    default:
        switch (random.bounded(4)) {
        case 0:
            kind = u"camera sizes"_s;
            recipe.columns = recipe.rows = 4;
            recipe.frame = pick(random, {{160, 120}, {512, 384}, {320, 240}, {120, 160}});
            recipe.jpeg = true;
            return {kind, recipe};
        case 1:
            kind = u"single pictures"_s;
            recipe.columns = recipe.rows = 1;
            recipe.frame =
                pick(random, {{640, 480}, {2048, 1536}, {800, 600}, {1024, 768}, {300, 200}, {480, 640}});
            recipe.jpeg = random.bounded(2) == 0;
            return {kind, recipe};
        case 2:
            kind = u"single pictures"_s;
            recipe.columns = recipe.rows = 1;
            recipe.scene = BurstRecipe::Scene::Sprites;
            recipe.frame = spriteFrame(random, 32, 256);
            return {kind, recipe};
        default:
            kind = u"flat"_s;
            recipe.scene = BurstRecipe::Scene::Flat;
            recipe.frame = pick(random, {{640, 480}, {200, 100}, {64, 64}});
            recipe.columns = recipe.rows = 1;
            recipe.background = random.bounded(2) == 0 ? QColor(Qt::transparent) : QColor(Qt::gray);
            recipe.jpeg = random.bounded(2) == 0;
            return {kind, recipe};
        }
    }
    if (remainder) {
        const int right = random.bounded(recipe.columns);
        recipe.remainder = QSize(right, random.bounded(recipe.rows));
    }
    return {kind, recipe};
}

struct Tally
{
    int pictures = 0;
    int right = 0;
    int unsure = 0;
    int wrong = 0;
};

QString share(int part, int whole)
{
    return u"%1 (%2 %)"_s.arg(part).arg(100.0 * part / whole, 0, 'f', 1);
}

QString describe(const GridGuess &guess)
{
    return u"%1x%2, %3"_s.arg(guess.columns).arg(guess.rows).arg(guess.sure ? u"sure"_s : u"unsure"_s);
}

int survey(int count, int first)
{
    std::map<QString, Tally> tallies;
    QStringList misses;
    for (int seed = first; seed < first + count; ++seed) {
        const Sample s = sample(quint32(seed));
        const GridGuess guess = detectGrid(makeBurst(s.recipe));
        const bool flat = s.recipe.scene == BurstRecipe::Scene::Flat;
        const bool single = s.recipe.columns == 1 && s.recipe.rows == 1 && !flat;
        const bool gridRight = guess.columns == s.recipe.columns && guess.rows == s.recipe.rows;
        // A grid is right when found and sure; a single picture when it is 1 x 1 or unsure; a picture of
        // one colour when unsure. Wrong is a wrong grid given as sure, which would change the boxes.
        const bool right = flat ? !guess.sure
            : single            ? (!guess.sure || gridRight)
                                : (guess.sure && gridRight);
        const bool wrong = guess.sure && !gridRight;
        const QString compression = s.recipe.jpeg ? u"JPEG"_s : u"lossless"_s;
        for (const QString &row :
            {QString(s.kind + u", "_s + compression), QString(u"all "_s + compression), u"all"_s}) {
            Tally &tally = tallies[row];
            ++tally.pictures;
            tally.right += right;
            tally.wrong += wrong;
            tally.unsure += !right && !wrong;
        }
        if (!right)
            misses << u"- %1: %2"_s.arg(s.recipe.describe(), describe(guess));
    }
    std::printf("| pictures | count | right | unsure | wrong and sure |\n|---|---|---|---|---|\n");
    for (const auto &[kind, tally] : tallies)
        std::printf("| %s | %d | %s | %s | %s |\n", qPrintable(kind), tally.pictures,
            qPrintable(share(tally.right, tally.pictures)), qPrintable(share(tally.unsure, tally.pictures)),
            qPrintable(share(tally.wrong, tally.pictures)));
    std::printf("\nNot right:\n%s\n", qPrintable(misses.join(u'\n')));
    return 0;
}

int explain(quint32 seed)
{
    const Sample s = sample(seed);
    const QImage picture = makeBurst(s.recipe);
    picture.save(u"gridsurvey-%1.png"_s.arg(seed));
    std::printf("%s: %s\n", qPrintable(s.recipe.describe()), qPrintable(describe(detectGrid(picture))));
    const SeamProfiles profiles = seamProfiles(picture);
    for (const auto &[name, axis, profile, most] :
        {std::tuple {"columns", Qt::Horizontal, &profiles.columns, 30},
            {"rows", Qt::Vertical, &profiles.rows, 20}}) {
        const int length = int(profile->jump.size());
        const std::vector<double> likeness = cellLikeness(profiles.thumbnail, axis, length, most);
        const GridAxis grid(*profile, most, likeness, 0);
        std::printf("%s (count=weakest seam/strength/likeness):", name);
        for (int count = 2; count <= most; ++count) {
            const CountEvidence evidence = grid.evidence(count);
            std::printf(
                " %d=%.2f/%.1f/%.2f", count, evidence.weakest, evidence.strength, likeness[size_t(count)]);
        }
        std::printf("\n");
    }
    return 0;
}

double processorMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

int time(int runs)
{
    const QImage picture = makeBurst({.frame = {1500, 1000}, .jpeg = true});
    double fastest = 1e9;
    GridGuess guess;
    for (int run = 0; run < runs; ++run) {
        const double start = processorMilliseconds();
        guess = detectGrid(picture);
        fastest = std::min(fastest, processorMilliseconds() - start);
    }
    std::printf("6000 x 4000, 4 x 4 frames: %s in %.1f ms of processor time (fastest of %d)\n",
        qPrintable(describe(guess)), fastest, runs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    const auto number = [&](int at, int otherwise) {
        return at < arguments.size() ? arguments[at].toInt() : otherwise;
    };
    if (arguments.value(0) == u"--explain"_s)
        return explain(quint32(number(1, 1)));
    if (arguments.value(0) == u"--time"_s)
        return time(std::max(number(1, 10), 1));
    return survey(std::max(number(0, 200), 1), number(1, 1));
}
