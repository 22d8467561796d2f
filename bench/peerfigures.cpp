/*
 * Compares Sorvane with other image viewers by starting both on a virtual X server and timing or
 * weighing them from outside. Each public figure first asks missing() and gives a skipped row when
 * a program is absent. Otherwise it creates a server, lets launchPairs() collect one Launch per
 * program and round, and has Pairs::of() pull out the one value that goes into the ratio row.
 */
#include "figures.h"

#include "onscreen.h"
#include "xserver.h"

#include <QImageReader>
#include <QStandardPaths>

#include <optional>

using namespace Qt::StringLiterals;
using onscreen::Launch;
using onscreen::Wait;

namespace figures {

namespace {

// Runs left out at the start of each series: first use of the programs' files and of the picture's pages.
constexpr int Warmups = 2;

// The path is a string literal set at build time, so the program measured is fixed when the
// benchmark is compiled.
const QString &sorvane()
{
    static const QString path = QStringLiteral(SORVANE_PROGRAM);
    return path;
}

// Why a figure against `peer` cannot be measured here; nothing when it can.
std::optional<QString> missing(const QString &peer)
{
    // Checked first, so when both programs are absent the reason names Xvfb alone.
    if (!XServer::available())
        return u"Xvfb is not installed (scripts/install-deps.sh bench installs it)"_s;
    if (QStandardPaths::findExecutable(peer).isEmpty())
        return u"%1 is not installed (scripts/bench.sh installs it)"_s.arg(peer);
    return std::nullopt;
}

// Decodes the file once with Qt, apart from either viewer, so both are judged by the same set of
// colours.
onscreen::PictureColours coloursOf(const QString &path)
{
    QImageReader reader(path);
    QImage picture;
    if (!reader.read(&picture))
        bench::fail(u"Qt's image reader could not read %1: %2"_s.arg(path, reader.errorString()));
    return onscreen::PictureColours(picture);
}

// The counted launches of both programs; the same index in both lists means the same round.
struct Pairs
{
    std::vector<Launch> own, peer;

    // `value` points to a member, so one function serves every field: of(own, &Launch::peakKiB)
    // gives Sorvane's peaks in launch order.
    [[nodiscard]] static std::vector<double> of(const std::vector<Launch> &launches, double Launch::*value)
    {
        std::vector<double> values;
        for (const Launch &launch : launches)
            values.push_back(launch.*value);
        return values;
    }
};

// Sorvane and `peer` started in turns on the same file, the order alternating, each watched from outside
// the same way. Sorvane's window without a picture is checked first to show too little of the picture's
// colours to be taken for it.
Pairs launchPairs(XServer &server, const QString &peer, const QString &path, int runs, Wait wait)
{
    const onscreen::PictureColours colours = coloursOf(path);
    const qsizetype empty = onscreen::countWithoutPicture(server, sorvane(), {}, colours);
    // The limit is a tenth of ShownPixels, 1000 pixels. Above it, the bare window's own drawing
    // could bring forward the moment the picture counts as shown.
    if (empty >= onscreen::ShownPixels / 10)
        bench::fail(
            u"Sorvane's window without a picture has %1 pixels in the colours of %2"_s.arg(empty).arg(path));
    Pairs pairs;
    for (int i = 0; i < Warmups + runs; ++i) {
        // Even rounds start the peer first, odd ones Sorvane. With 7 runs, rounds 0 and 1 are
        // dropped and 2 to 8 counted: four with the peer first, three with Sorvane. launch() ends
        // its program before it returns, so the two never run side by side.
        const bool ownFirst = i % 2;
        const Launch a = onscreen::launch(server, ownFirst ? sorvane() : peer, {path}, colours, wait);
        const Launch b = onscreen::launch(server, ownFirst ? peer : sorvane(), {path}, colours, wait);
        if (i < Warmups)
            continue;
        // `a` is whichever ran first, so the order has to be undone here.
        pairs.own.push_back(ownFirst ? a : b);
        pairs.peer.push_back(ownFirst ? b : a);
    }
    return pairs;
}

void noteMapped(const QString &what, const QString &peer, const Pairs &pairs)
{
    bench::note(u"%1: the first window mapped after %2 (Sorvane) and %3 (%4) at the median"_s.arg(what,
        bench::formatMs(bench::median(Pairs::of(pairs.own, &Launch::mappedMs))),
        bench::formatMs(bench::median(Pairs::of(pairs.peer, &Launch::mappedMs))), peer));
}

} // namespace

QList<bench::Row> peakMemoryAgainstFeh(const inputs::Files &files)
{
    const QString figure = u"8 peak memory, 24 MP JPEG shown and idle, vs feh"_s;
    if (const auto reason = missing(u"feh"_s))
        return {bench::skippedRow(figure, u"≤ 1.00"_s, *reason)};
    XServer server;
    // Waits for idle because Sorvane counts as shown from its first cell on; memory taken by work
    // after that still raises the peak.
    const Pairs pairs = launchPairs(server, u"feh"_s, files.photo, 7, Wait::ShownAndIdle);
    return {bench::ratioRow(figure, Pairs::of(pairs.own, &Launch::peakKiB),
        Pairs::of(pairs.peer, &Launch::peakKiB), 1.0, bench::formatMiB)};
}

// The two comparisons are independent: a missing peer skips its own row and leaves the other to be
// measured.
QList<bench::Row> startToPictureAgainstPeers(const inputs::Files &files)
{
    QList<bench::Row> rows;
    const QString burst = u"9 start → picture on screen (Sorvane: first cell), 640×480 JPEG burst, vs sxiv"_s;
    if (const auto reason = missing(u"sxiv"_s)) {
        rows.append(bench::skippedRow(burst, u"≤ 1.00"_s, *reason));
    } else {
        // Lives only for this branch, so the comparison with feh gets a server of its own.
        XServer server;
        const Pairs pairs = launchPairs(server, u"sxiv"_s, files.burst, 31, Wait::Shown);
        noteMapped(u"start, 640×480 burst"_s, u"sxiv"_s, pairs);
        rows.append(bench::ratioRow(burst, Pairs::of(pairs.own, &Launch::shownMs),
            Pairs::of(pairs.peer, &Launch::shownMs), 1.0, bench::formatMs));
    }

    const QString photo = u"9 start → picture on screen (Sorvane: first cell), 24 MP JPEG, vs feh"_s;
    if (const auto reason = missing(u"feh"_s)) {
        rows.append(bench::skippedRow(photo, u"—"_s, *reason));
    } else {
        XServer server;
        const Pairs pairs = launchPairs(server, u"feh"_s, files.photo, 11, Wait::Shown);
        noteMapped(u"start, 24 MP JPEG"_s, u"feh"_s, pairs);
        bench::Row row = bench::ratioRow(photo, Pairs::of(pairs.own, &Launch::shownMs),
            Pairs::of(pairs.peer, &Launch::shownMs), 1.0, bench::formatMs);
        // ratioRow() was given a limit of 1.0 like the others; replacing target and judgement
        // afterwards keeps the ratio but makes the row informational. The skipped row above
        // carries the same dash as its target.
        row.target = u"—"_s;
        row.judgement = bench::Row::Judgement::Informational;
        rows.append(row);
    }
    return rows;
}

} // namespace figures
