// Grid detection measured on pictures nobody here drew: photographs and artwork shipped by Debian
// packages (scripts/grid-evaluation.sh fetches them), seen through a simulated camera, laid out as
// contact sheets, thumbnails and sprite sheets, and left whole as ordinary photographs.
//   gridevaluation make SOURCES OUT   composes the set into OUT from the pictures in SOURCES
//   gridevaluation OUT                guesses every picture in OUT and prints the table of
//                                     docs/grid-detection.md, then every picture it does not get right
// A picture's name tells its kind and its grid: KIND-COLUMNSxROWS-NAME.EXT.

#include "detection/griddetection.h"
#include "surveytally.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Writes pictures under the names that evaluate() later takes the right answer from, so the name
// format here and the pattern there must change together.
struct Writer
{
    QDir out;
    int written = 0;

    // A quality above 0 selects JPEG, which has no transparency, hence the conversion to RGB32.
    // The default of -1 selects PNG and keeps the alpha channel. The kind must be lower-case
    // letters only, or evaluate() skips the file. An example is burst-4x4-astronaut.jpg.
    void save(const QString &kind, QSize grid, const QString &name, const QImage &picture, int quality = -1)
    {
        const QString file = u"%1-%2x%3-%4.%5"_s.arg(kind)
                                 .arg(grid.width())
                                 .arg(grid.height())
                                 .arg(name, quality > 0 ? u"jpg"_s : u"png"_s);
        if (quality > 0)
            picture.convertToFormat(QImage::Format_RGB32).save(out.filePath(file), "JPG", quality);
        else
            picture.save(out.filePath(file));
        ++written;
    }
};

// A camera held on a scene: each frame pans a little further, zooms a little, is a little brighter or
// darker and has its own grain.
QImage cameraBurst(const QImage &scene, QSize grid, QSize frame, quint32 seed, double pan, double zoom)
{
    // A fixed seed makes the same sheet on every run. Exposure and grain are drawn from one
    // sequence, so an added or reordered draw changes all that follows.
    QRandomGenerator random(seed);
    QImage sheet(grid.width() * frame.width(), grid.height() * frame.height(), QImage::Format_RGB32);
    const int frames = grid.width() * grid.height();
    // The view: 60 % of the scene, moving across it.
    const double viewWidth = scene.width() * 0.6;
    const double viewHeight = viewWidth * frame.height() / frame.width();
    // The height is capped at 90 % of the scene and the width derived from it again, which keeps
    // the frame's proportions. For a scene of 1000 x 500 and frames of 120 x 160, the height of
    // 800 becomes 450 and the width 337.5.
    const double height = std::min(viewHeight, scene.height() * 0.9);
    const double width = height * frame.width() / frame.height();
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < frames; ++i) {
        // Runs from 0 at the first frame to 1 at the last; the lower bound of 1 avoids dividing by
        // zero when there is a single frame.
        const double t = double(i) / std::max(frames - 1, 1);
        const double scale = 1.0 + zoom * t;
        const double w = width / scale;
        const double h = height / scale;
        // Starts a fifth into the free width and drifts right by four times pan over the burst: 40
        // pixels for a pan of 0.01 and a scene 1000 wide. The clamp keeps the view inside the
        // scene, since copy() fills whatever lies outside with blank pixels.
        const double left =
            std::clamp((scene.width() - width) * 0.2 + pan * scene.width() * t * 4, 0.0, scene.width() - w);
        // The sine takes the view down and then up again, by at most half of pan times the scene's
        // height, so the path is not a straight line.
        const double top =
            std::clamp((scene.height() - height) / 2 + pan * scene.height() * std::sin(t * 6) * 0.5, 0.0,
                scene.height() - h);
        // The view is rounded to whole pixels, so its proportions may be slightly off; ignoring
        // them gives exactly the frame's size. RGB32 is what allows the scan lines to be read as
        // QRgb below.
        QImage view = scene.copy(QRectF(left, top, w, h).toRect())
                          .scaled(frame, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32);
        // One factor for the whole frame, from 0.94 up to 1.06, so neighbouring frames differ in
        // brightness even where the scene is the same.
        const double exposure = 0.94 + 0.12 * random.generateDouble();
        for (int y = 0; y < view.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(view.scanLine(y));
            for (int x = 0; x < view.width(); ++x) {
                // From -4 to 4, as the upper bound is excluded. The three channels share it, so
                // the grain changes brightness rather than hue.
                const int grain = random.bounded(-4, 5);
                // qRgb() keeps only the low eight bits of a channel, so without the clamp a bright
                // 265 would wrap round to 9.
                const auto c = [&](int v) {
                    return std::clamp(int(v * exposure) + grain, 0, 255);
                };
                line[x] = qRgb(c(qRed(line[x])), c(qGreen(line[x])), c(qBlue(line[x])));
            }
        }
        // Frames go row by row: in a 4 x 4 grid of 160 x 120 frames, frame 5 lands at (160, 120).
        painter.drawImage((i % grid.width()) * frame.width(), (i / grid.width()) * frame.height(), view);
    }
    return sheet;
}

// Unrelated pictures, each filling its cell, with a gutter of colour around each (none for 0).
QImage contactSheet(
    const QList<QImage> &pictures, QSize grid, QSize cell, int gutter, QColor colour, int first)
{
    QImage sheet(grid.width() * cell.width(), grid.height() * cell.height(), QImage::Format_RGB32);
    sheet.fill(colour);
    QPainter painter(&sheet);
    // The gutter is taken from inside the cell on all sides. A cell of 160 x 120 with a gutter of
    // 3 leaves 154 x 114 for the picture, with 6 pixels between neighbours but 3 at the sheet's
    // edge.
    const QSize inner = cell - QSize(2 * gutter, 2 * gutter);
    for (int i = 0; i < grid.width() * grid.height(); ++i) {
        // Scaled to cover the cell, with the excess cropped evenly below: 300 x 200 becomes 171 x
        // 114 for an inner size of 154 x 114, and is cut from x = 8. The list starts again when it
        // runs out, so it must not be empty.
        const QImage picture = pictures[(first + i) % pictures.size()].scaled(
            inner, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRect from(
            QPoint((picture.width() - inner.width()) / 2, (picture.height() - inner.height()) / 2), inner);
        painter.drawImage(
            QPoint((i % grid.width()) * cell.width() + gutter, (i / grid.width()) * cell.height() + gutter),
            picture, from);
    }
    return sheet;
}

// A sprite turning and pulsing in its cells: drawn frames of frames, the animation starting again after
// loop of them (0 for never), the sprite scale of its cell at most.
QImage spriteSheet(
    const QImage &sprite, QSize grid, QSize cell, int drawn, int loop, double scale, QColor background)
{
    // The alpha channel lets a transparent background survive into the saved PNG.
    QImage sheet(
        grid.width() * cell.width(), grid.height() * cell.height(), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(background);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The length of one full turn, in frames.
    const int steps = loop > 0 ? loop : drawn;
    // Cells from drawn onwards keep the bare background, which gives the sheet its empty tail.
    for (int i = 0; i < drawn; ++i) {
        const int step = loop > 0 ? i % loop : i;
        // Stops short of 1, so the last step does not repeat the first. With a loop of 20, frame
        // 20 is step 0 again and has the same size and angle as frame 0.
        const double t = double(step) / std::max(steps, 1);
        // Pulses between 75 % and 100 % of scale, largest half way through: in a 40-pixel cell at
        // 0.85, from 25.5 up to 34 pixels before rounding down.
        const double size =
            std::min(cell.width(), cell.height()) * scale * (0.75 + 0.25 * std::sin(t * 3.14159));
        const QImage scaled =
            sprite.scaled(QSize(int(size), int(size)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Each sprite's shift and rotation must be undone, or they would add up from cell to cell.
        painter.save();
        // The origin moves to the cell's centre, so the sprite turns about its own middle. The row
        // is divided as integers before the half is added: i = 13 in 10 columns of 40 x 40 gives
        // (140, 60).
        painter.translate((i % grid.width() + 0.5) * cell.width(), (i / grid.width() + 0.5) * cell.height());
        painter.rotate(360.0 * t);
        painter.drawImage(QPointF(-scaled.width() / 2.0, -scaled.height() / 2.0), scaled);
        painter.restore();
    }
    return sheet;
}

int make(const QString &sources, const QString &outPath)
{
    QDir().mkpath(outPath);
    Writer writer {QDir(outPath)};
    const QDir in(sources);
    // A file that is missing or unreadable gives a null image, which the callers test for and
    // skip.
    const auto load = [&](const QString &name) {
        return QImage(in.filePath(name)).convertToFormat(QImage::Format_ARGB32);
    };
    // Photographs, and artwork made by others, none with a grid of its own.
    const QStringList photoNames {u"astronaut.png"_s, u"camera.png"_s, u"chelsea.png"_s, u"coffee.png"_s,
        u"coins.png"_s, u"rocket.jpg"_s, u"hubble_deep_field.jpg"_s, u"motorcycle_left.png"_s,
        u"retina.jpg"_s, u"moon.png"_s, u"brick.png"_s, u"grass.png"_s, u"gravel.png"_s, u"page.png"_s,
        u"ihc.png"_s, u"immunohistochemistry.png"_s, u"warty-final-ubuntu.png"_s};
    // photos and names are filled together, so one index serves both even when some files were
    // skipped.
    QList<QImage> photos;
    QStringList names;
    for (const QString &name : photoNames) {
        QImage photo = load(name);
        if (photo.isNull())
            continue;
        if (photo.width() > 1600)
            photo = photo.scaledToWidth(1600, Qt::SmoothTransformation);
        photos << photo;
        names << QFileInfo(name).baseName();
        // 1x1 is the right answer for a picture without a grid. JPEG sources are saved as JPEG
        // again, the others as PNG.
        writer.save(u"photo"_s, {1, 1}, names.last(), photo, name.endsWith(u".jpg"_s) ? 90 : -1);
    }
    for (const QString &name :
        {u"sddm-joy.jpg"_s, u"sddm-lines.jpg"_s, u"sddm-softwaves.jpg"_s, u"sddm-spacefun.jpg"_s}) {
        const QImage art = load(name);
        if (!art.isNull())
            writer.save(u"artwork"_s, {1, 1}, QFileInfo(name).baseName(), art, 90);
    }
    if (photos.size() < 8) {
        std::fprintf(stderr, "too few pictures in %s\n", qPrintable(sources));
        return 1;
    }
    // Camera bursts over every photograph.
    const QSize grids[] = {{4, 4}, {3, 3}, {2, 2}, {5, 4}, {4, 3}, {3, 2}, {6, 6}, {8, 2}};
    // Grid, frame shape, pan and zoom repeat at different periods, so the photographs get varied
    // combinations. For i = 4 it is a 4 x 3 grid of 200 x 150 frames, a pan of 0.01 and a zoom of
    // 0.05.
    for (int i = 0; i < photos.size(); ++i) {
        const QSize grid = grids[i % std::size(grids)];
        const QSize frame = i % 3 == 0 ? QSize(160, 120) : i % 3 == 1 ? QSize(200, 150) : QSize(120, 160);
        const QImage burst =
            cameraBurst(photos[i], grid, frame, quint32(i + 1), 0.01 + 0.01 * (i % 4), 0.05 * (i % 3));
        writer.save(u"burst"_s, grid, names[i], burst, 85);
        // Every second burst is also saved rescaled, so its cells need not be whole pixels: 640 x
        // 480 times 0.77 rounds to 493 x 370, which makes the 4 x 4 cells 123.25 x 92.5.
        if (i % 2 == 0)
            writer.save(u"resized"_s, grid, names[i],
                burst.scaled(burst.size() * (i % 4 == 0 ? 0.77 : 1.23), Qt::IgnoreAspectRatio,
                    Qt::SmoothTransformation),
                90);
    }
    // A camera's own layout: 640 x 480 and 480 x 640 of 4 x 4 frames.
    for (int i = 0; i < 4; ++i) {
        const QSize frame = i % 2 == 0 ? QSize(160, 120) : QSize(120, 160);
        writer.save(u"camera"_s, {4, 4}, names[size_t(i * 3) % size_t(names.size())],
            cameraBurst(photos[(i * 3) % photos.size()], {4, 4}, frame, quint32(100 + i), 0.01, 0.0), 80);
    }
    // Soft scenes: the wallpapers' and the login screens' gradients, and the moon's black sky.
    int soft = 0;
    for (const QString &name :
        {u"softwaves.png"_s, u"joy.png"_s, u"moonlight.png"_s, u"moon.png"_s, u"futureprototype.png"_s}) {
        const QImage scene = load(name);
        if (scene.isNull())
            continue;
        // soft counts only the scenes that were found, so a missing file changes the grid, seed
        // and format of those after it.
        const QSize grid = grids[size_t(soft) % 4];
        writer.save(u"soft"_s, grid, QFileInfo(name).baseName(),
            cameraBurst(scene, grid, {200, 150}, quint32(200 + soft), 0.01, 0.02), soft % 2 ? 85 : -1);
        ++soft;
    }
    // Contact sheets of unrelated photographs.
    const struct
    {
        QSize grid;
        QSize cell;
        int gutter;
        QColor colour;
    } sheets[] = {{{4, 3}, {160, 120}, 3, Qt::white}, {{3, 2}, {200, 200}, 0, Qt::black},
        {{5, 4}, {120, 90}, 2, Qt::black}, {{6, 3}, {100, 100}, 4, Qt::white},
        {{3, 3}, {180, 135}, 0, Qt::black}, {{8, 4}, {80, 60}, 1, Qt::white}};
    for (int i = 0; i < int(std::size(sheets)); ++i) {
        const auto &s = sheets[i];
        // Each sheet starts five photographs further on, so that they do not all open with the
        // same one.
        writer.save(u"contact"_s, s.grid, QString::number(i),
            contactSheet(photos, s.grid, s.cell, s.gutter, s.colour, i * 5), i % 2 ? 90 : -1);
    }
    // Thumbnails: cells of 32 x 24 at JPEG quality 75.
    for (int i = 0; i < 3; ++i) {
        const QSize grid = i == 0 ? QSize(8, 8) : i == 1 ? QSize(6, 6) : QSize(10, 5);
        // Both cell sides are multiples of 8, so the edges of JPEG's 8 x 8 blocks fall on the cell
        // borders too.
        writer.save(u"thumbnails"_s, grid, QString::number(i),
            contactSheet(photos, grid, {32, 24}, 0, Qt::black, i * 7), 75);
        // The burst prefix keeps this sheet from overwriting the contact sheet of the same kind
        // and grid.
        writer.save(u"thumbnails"_s, grid, u"burst%1"_s.arg(i),
            cameraBurst(photos[i * 4], grid, {32, 24}, quint32(300 + i), 0.005, 0.0), 75);
    }
    // Sprite sheets of the logos and the horse, turning: trailing empty cells, loops, small sprites.
    const struct
    {
        // A drawn count below the number of cells leaves the tail empty: 29 in an 8 x 4 grid
        // leaves three. A loop of 20 over 100 cells plays the turn five times.
        const char *sprite;
        QSize grid;
        QSize cell;
        int drawn;
        int loop;
        double scale;
        QColor background;
    } sprites[] = {{"logo-256.png", {6, 3}, {64, 64}, 12, 0, 0.9, Qt::transparent},
        {"logo-256.png", {4, 3}, {80, 80}, 8, 0, 0.9, Qt::transparent},
        {"horse.png", {5, 4}, {72, 60}, 15, 0, 0.9, Qt::white},
        {"debian.png", {10, 10}, {40, 40}, 100, 20, 0.85, Qt::transparent},
        {"logo-256.png", {4, 4}, {128, 128}, 16, 0, 0.3, Qt::transparent},
        {"horse.png", {8, 1}, {100, 82}, 8, 0, 0.95, Qt::white},
        {"electron.png", {6, 6}, {48, 48}, 36, 12, 0.8, Qt::transparent},
        {"logo-128.png", {8, 4}, {64, 64}, 29, 0, 0.7, QColor(20, 30, 50)},
        {"logo_circle.png", {5, 5}, {96, 96}, 23, 0, 0.35, Qt::transparent},
        {"debian.png", {12, 2}, {48, 48}, 20, 0, 0.9, Qt::transparent}};
    for (int i = 0; i < int(std::size(sprites)); ++i) {
        const auto &s = sprites[i];
        const QImage sprite = load(QString::fromLatin1(s.sprite));
        if (sprite.isNull())
            continue;
        // The index is the row of the table, so a skipped sprite does not rename the others.
        writer.save(u"sprites"_s, s.grid,
            u"%1-%2"_s.arg(i).arg(QFileInfo(QString::fromLatin1(s.sprite)).baseName()),
            spriteSheet(sprite, s.grid, s.cell, s.drawn, s.loop, s.scale, s.background));
    }
    std::printf("%d pictures in %s\n", writer.written, qPrintable(outPath));
    return 0;
}

using surveytally::Tally;

int evaluate(const QString &path)
{
    // Captures the kind, the columns and the rows. Files whose names do not match are passed over
    // and not counted.
    static const QRegularExpression pattern(u"^([a-z]+)-(\\d+)x(\\d+)-"_s);
    std::map<QString, Tally> tallies;
    QStringList misses;
    const QDir dir(path);
    for (const QString &file : dir.entryList(QDir::Files, QDir::Name)) {
        const auto match = pattern.match(file);
        if (!match.hasMatch())
            continue;
        const QImage picture(dir.filePath(file));
        const GridGuess guess = detectGrid(picture);
        const bool gridRight =
            guess.columns == match.captured(2).toInt() && guess.rows == match.captured(3).toInt();
        // A sure guess is either right or wrong; an unsure one is neither, even if its grid
        // happens to match.
        const bool right = guess.sure && gridRight;
        const bool wrong = guess.sure && !gridRight;
        // Each picture counts once for its kind and once for the total, so no kind may itself be
        // called all.
        for (const QString &row : {match.captured(1), u"all"_s}) {
            tallies[row].add(right, wrong);
        }
        // Unsure guesses are listed here along with the wrong ones.
        if (!right)
            misses << u"- %1: %2"_s.arg(file, surveytally::describe(guess));
    }
    surveytally::print(tallies, misses);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    // Drops the program's name, so the counts below are of real arguments only.
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 3 && arguments[0] == u"make"_s)
        return make(arguments[1], arguments[2]);
    if (arguments.size() == 1)
        return evaluate(arguments[0]);
    // Wrong usage ends with 2, which sets it apart from the 1 that make() returns for too few
    // pictures.
    std::fprintf(stderr, "usage: gridevaluation make SOURCES OUT | gridevaluation OUT\n");
    return 2;
}
