// Measures grid detection over a set of generated bursts and sheets, the same set on every run, and prints
// the share it gets right per kind of picture as the Markdown table of docs/grid-detection.md, then every
// picture it does not get right.
//   gridsurvey [COUNT [FIRST]]   the pictures made from seeds FIRST .. FIRST + COUNT - 1 (200 from 1)
//   gridsurvey --explain SEED    one picture's evidence for every count, the picture in the working folder
//   gridsurvey --explain FILE    the same for a picture file
//   gridsurvey --time [RUNS]     the fastest of RUNS detections on a 6000 x 4000 JPEG burst

#include "detection/celllikeness.h"
#include "detection/gridaxis.h"
#include "detection/griddetection.h"
#include "detection/seamprofile.h"
#include "surveyset.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include "surveytally.h"
#include <algorithm>
#include <cstdio>

#include <ctime>
#include <map>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

using surveytally::describe;
using surveytally::Tally;

int survey(int count, int first)
{
    std::map<QString, Tally> tallies;
    QStringList misses;
    for (int seed = first; seed < first + count; ++seed) {
        const SurveySample s = surveySample(quint32(seed));
        const GridGuess guess = detectGrid(makeBurst(s.recipe));
        const Verdict verdict = judge(s.recipe, guess);
        const bool right = verdict == Verdict::Right;
        const bool wrong = verdict == Verdict::Wrong;
        const QString compression = s.recipe.jpeg ? u"JPEG"_s : u"lossless"_s;
        for (const QString &row :
            {QString(s.kind + u", "_s + compression), QString(u"all "_s + compression), u"all"_s}) {
            tallies[row].add(right, wrong);
        }
        if (!right)
            misses << u"- %1: %2"_s.arg(s.recipe.describe(), describe(guess));
    }
    surveytally::print(tallies, misses);
    return 0;
}

int explain(const QString &seedOrFile)
{
    QImage picture(seedOrFile);
    if (picture.isNull()) {
        const SurveySample s = surveySample(seedOrFile.toUInt());
        picture = makeBurst(s.recipe);
        picture.save(u"gridsurvey-%1.png"_s.arg(s.recipe.seed));
        std::printf("%s: ", qPrintable(s.recipe.describe()));
    }
    std::printf("%s\n", qPrintable(describe(detectGrid(picture))));
    const SeamProfiles profiles = seamProfiles(picture);
    for (const auto &[name, axis, profile, most] :
        {std::tuple {"columns", Qt::Horizontal, &profiles.columns, 30},
            {"rows", Qt::Vertical, &profiles.rows, 20}}) {
        const int length = int(profile->jump.size());
        const int contentEnd = SeamEvidence(*profile).contentEnd();
        const CellLikeness alike = cellLikeness(profiles.thumbnail, axis, length, contentEnd, most);
        const std::vector<double> &likeness = alike.byCount;
        const std::vector<double> runs = profileLikeness(*profile, contentEnd, most);
        const GridAxis grid(*profile, most, alike, 0);
        std::printf("%s: contrast %.1f, typical jump %.1f\n", name, alike.contrast,
            SeamEvidence(*profile).typicalJump());
        std::printf("%s (count=weakest seam/strength/likeness/likeness of the runs of content):", name);
        for (int count = 2; count <= std::min(most, length / 4); ++count) {
            const CountEvidence evidence = grid.evidence(count);
            std::printf(" %d=%.2f/%.1f/%.2f/%.2f", count, evidence.weakest, evidence.strength,
                likeness[size_t(count)], runs[size_t(count)]);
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
        return explain(arguments.value(1, u"1"_s));
    if (arguments.value(0) == u"--time"_s)
        return time(std::max(number(1, 10), 1));
    return survey(std::max(number(0, 200), 1), number(1, 1));
}
