/*
 * Guesses the grid of a sheet one axis at a time and joins the two answers. The picture is
 * measured once, and each axis turns its own line measures and the shared thumbnail into a count,
 * a strength and a sureness. A picture of a known camera size is tried with a leaning towards 4
 * first. The weaker axis sets the confidence.
 */
#include "detection/griddetection.h"

#include "detection/celllikeness.h"
#include "detection/gridaxis.h"
#include "detection/seamprofile.h"
#include "diagnostics/logcategories.h"

#include <algorithm>

namespace {

constexpr int MaxColumns = 30;
constexpr int MaxRows = 20;
// Frames are seldom longer than this many times their width, or wider: lines of text on a page are.
constexpr double MostElongated = 8.0;

} // namespace

bool isFourByFourCamera(QSize size)
{
    static constexpr QSize sizes[] = {{320, 240}, {640, 480}, {1280, 960}, {1600, 1200}, {2048, 1536}};
    return std::any_of(std::begin(sizes), std::end(sizes),
        [&](QSize known) { return size == known || size == known.transposed(); });
}

namespace {

double confidence(const AxisGuess &axis)
{
    // For a count of 1 the strength belongs to the count that came nearest, so it speaks against
    // 1: 0.3 gives 0.7.
    if (axis.count == 1)
        return std::clamp(1.0 - axis.strength, 0.0, 1.0);
    // A strength of 2 gives 0.5, and 4 or more gives 1.
    return std::clamp(axis.strength / 4.0, 0.0, 1.0);
}

} // namespace

GridGuess detectGrid(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const int cameraCount = isFourByFourCamera(picture.size()) ? 4 : 0;
    const SeamProfiles profiles = seamProfiles(picture);
    const auto guess = [&](const AxisProfile &profile, Qt::Orientation axis, int length, int maxCount,
                           int camera) {
        const int contentEnd = SeamEvidence(profile).contentEnd();
        // GridAxis keeps a reference to the profile, which lives in profiles until detectGrid
        // returns.
        return GridAxis(
            profile, maxCount, cellLikeness(profiles.thumbnail, axis, length, contentEnd, maxCount), camera)
            .guess();
    };
    AxisGuess columns = guess(profiles.columns, Qt::Horizontal, picture.width(), MaxColumns, cameraCount);
    AxisGuess rows = guess(profiles.rows, Qt::Vertical, picture.height(), MaxRows, cameraCount);
    // A camera lays its burst out 4 x 4: where either axis is surely another count, the picture is no
    // camera's burst, and neither axis is helped towards 4.
    const auto other = [&](const AxisGuess &axis) {
        return axis.sure && axis.count != cameraCount;
    };
    if (cameraCount > 0 && (other(columns) || other(rows))) {
        // Both axes are guessed again, even one that gave 4, since that 4 may rest on the lowered
        // demand.
        columns = guess(profiles.columns, Qt::Horizontal, picture.width(), MaxColumns, 0);
        rows = guess(profiles.rows, Qt::Vertical, picture.height(), MaxRows, 0);
    }
    qCDebug(detectionLog, "%d x %d picture%s: %d columns (strength %.2f, %s), %d rows (strength %.2f, %s)",
        picture.width(), picture.height(), cameraCount ? ", a camera's 4 x 4 size" : "", columns.count,
        columns.strength, columns.sure ? "sure" : "unsure", rows.count, rows.strength,
        rows.sure ? "sure" : "unsure");
    const double cellWidth = double(picture.width()) / columns.count;
    const double cellHeight = double(picture.height()) / rows.count;
    // 640 x 480 in 1 column and 20 rows has cells of 640 x 24, a ratio near 27, so it is not sure;
    // an undivided picture may have any shape.
    const bool framelike = std::max(cellWidth / cellHeight, cellHeight / cellWidth) <= MostElongated
        || (columns.count == 1 && rows.count == 1);
    return {columns.count, rows.count, std::min(confidence(columns), confidence(rows)),
        columns.sure && rows.sure && framelike};
}
