/*
 * Paints a synthetic sheet from a BurstRecipe, so that the same recipe gives the same picture.
 * makeBurst seeds one generator, has gridpicture lay down the ground and seams, lets the scene's
 * own function paint the frames over them, and last applies the resize and the JPEG round trip.
 * The generator is passed by reference through all the helpers, so the order and number of draws
 * are part of the result: a draw added, removed or moved changes what existing seeds produce. The
 * recipe's layout reaches the painters through grid(), and describe() puts the same fields into a
 * line of text.
 */
#include "burstmaker.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

double uniform(QRandomGenerator &random, double from, double to)
{
    // generateDouble() lies in [0, 1), so `to` itself is not meant to be reached; `from` may be
    // negative, as for the vertical drift of a pan.
    return from + random.generateDouble() * (to - from);
}

// Each draw is a statement of its own, so that every compiler makes the same picture from a seed.
QColor randomColour(QRandomGenerator &random, int from = 0, int to = 255)
{
    // bounded() excludes its upper end, hence the + 1 to make `to` a possible value.
    const int red = random.bounded(from, to + 1);
    const int green = random.bounded(from, to + 1);
    const int blue = random.bounded(from, to + 1);
    return QColor(red, green, blue);
}

// Value noise: a coarse lattice of random colours around a tint, enlarged smoothly to the whole size.
QImage noiseLayer(QRandomGenerator &random, QSize size, int spacing, int amplitude)
{
    // The two extra points keep the lattice at least 2 x 2 even when spacing exceeds the size:
    // width 160 at spacing 40 gives 6 points. spacing must not be 0.
    QImage lattice(size.width() / spacing + 2, size.height() / spacing + 2, QImage::Format_RGB32);
    for (int y = 0; y < lattice.height(); ++y) {
        for (int x = 0; x < lattice.width(); ++x) {
            // Centred on mid grey, which the Overlay mode used by the callers leaves nearly
            // unchanged. With the tints of up to 8, amplitude may go to 119 before a channel
            // leaves 0 to 255; at 60 red and blue span 60 to 196.
            const int grey = 128 + random.bounded(-amplitude, amplitude + 1);
            const int red = grey + random.bounded(-8, 9);
            const int blue = grey + random.bounded(-8, 9);
            lattice.setPixel(x, y, qRgb(red, grey, blue));
        }
    }
    return lattice.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A detailed scene: sky and ground gradients meeting at a random horizon, 4 to 11 flat shapes
// along it, then three layers of noise for texture.
QImage landscape(QRandomGenerator &random, QSize size)
{
    QImage world(size, QImage::Format_RGB32);
    QPainter painter(&world);
    const int horizon = int(size.height() * uniform(random, 0.3, 0.6));
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(40, 90, 170).lighter(random.bounded(90, 130)));
    sky.setColorAt(1, QColor(190, 210, 230));
    painter.fillRect(0, 0, size.width(), horizon, sky);
    QLinearGradient ground(0, horizon, 0, size.height());
    ground.setColorAt(0, randomColour(random, 60, 140));
    ground.setColorAt(1, randomColour(random, 20, 90));
    painter.fillRect(0, horizon, size.width(), size.height() - horizon, ground);

    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    const int objects = random.bounded(4, 12);
    for (int i = 0; i < objects; ++i) {
        const double w = size.width() * uniform(random, 0.03, 0.15);
        const double h = size.height() * uniform(random, 0.05, 0.3);
        const double left = uniform(random, 0, size.width());
        // Between 60% and 100% of the shape stands above the horizon, so each one touches or
        // crosses it: with the horizon at 100 and h 50, top falls between 50 and 70.
        const double top = horizon - h * uniform(random, 0.6, 1.0);
        const QRectF box(left, top, w, h);
        painter.setBrush(randomColour(random, 30, 200));
        if (random.bounded(2) == 0)
            painter.drawRect(box);
        else
            painter.drawEllipse(box);
    }
    // From coarse to fine, and fainter with each layer: a world 400 wide and 300 high gets
    // spacings of 101, 40 and 9.
    for (const auto &[spacing, amplitude, opacity] :
        {std::tuple {std::max(size.width(), size.height()) / 4 + 1, 60, 0.35}, {40, 50, 0.3}, {9, 40, 0.2}}) {
        painter.setOpacity(opacity);
        // Overlay lightens or darkens what is already there, so the noise textures the shapes
        // instead of covering them.
        painter.setCompositionMode(QPainter::CompositionMode_Overlay);
        painter.drawImage(0, 0, noiseLayer(random, size, std::max(spacing, 1), amplitude));
    }
    return world;
}

// Sky over sea or a snow field: two soft gradients and faint value noise, no edge but the horizon's.
QImage softWorld(QRandomGenerator &random, QSize size)
{
    QImage world(size, QImage::Format_RGB32);
    QPainter painter(&world);
    const int horizon = int(size.height() * uniform(random, 0.4, 0.8));
    const bool snow = random.bounded(2) == 0;
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(70, 130, 200).lighter(random.bounded(100, 140)));
    sky.setColorAt(1, QColor(200, 220, 240));
    painter.fillRect(0, 0, size.width(), horizon, sky);
    QLinearGradient below(0, horizon, 0, size.height());
    below.setColorAt(0, snow ? QColor(235, 238, 242) : QColor(60, 110, 160));
    below.setColorAt(1, snow ? QColor(215, 220, 230) : QColor(30, 70, 120));
    painter.fillRect(0, horizon, size.width(), size.height() - horizon, below);
    painter.setOpacity(0.15);
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    // The spacing is a third of the longer side, so the noise varies slowly and adds no edge: 400
    // x 300 gives a lattice of only 4 x 4 points.
    painter.drawImage(0, 0, noiseLayer(random, size, std::max(size.width(), size.height()) / 3 + 1, 30));
    return world;
}

// Scales the frame by exposure and adds noise in place. The scan lines are read as QRgb, so the
// frame must be in a 32-bit format.
void addGrain(QRandomGenerator &random, QImage &frame, double exposure)
{
    for (int y = 0; y < frame.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            // One value for all three channels, so the grain changes brightness rather than hue.
            // Clamping is needed at the ends: 255 at exposure 1.03 becomes 262 before the grain is
            // added.
            const int grain = random.bounded(-5, 6);
            const auto channel = [&](int value) {
                return std::clamp(int(value * exposure) + grain, 0, 255);
            };
            line[x] = qRgb(channel(qRed(line[x])), channel(qGreen(line[x])), channel(qBlue(line[x])));
        }
    }
}

// The frames of a pan across a landscape, each a little further on, a little brighter or darker, with
// its own grain; a ball crosses the scene.
void drawPhotographs(const BurstRecipe &recipe, QRandomGenerator &random, QPainter &sheet)
{
    const int frames = recipe.drawnFrames();
    const QSize frame = recipe.frame;
    const double across = frame.width() * uniform(random, 0.01, 0.06);
    const QPointF step(across, frame.height() * uniform(random, -0.02, 0.02));
    const QPointF travel = step * (frames - 1);
    // Room for the whole pan plus 4 pixels on each side, so that no view reaches past the world,
    // even after rounding.
    const QSize worldSize(
        frame.width() + int(std::abs(travel.x())) + 8, frame.height() + int(std::abs(travel.y())) + 8);
    const QImage world =
        recipe.scene == BurstRecipe::Scene::Sky ? softWorld(random, worldSize) : landscape(random, worldSize);
    // A pan towards negative coordinates starts further in, so that it ends at the margin. For a
    // 160 x 120 frame and a travel of (75, -15) the world is 243 x 143, and the origin goes from
    // (4, 19) to (79, 4).
    const QPointF start(4 + std::max(0.0, -travel.x()), 4 + std::max(0.0, -travel.y()));
    const double radius = frame.height() * uniform(random, 0.05, 0.15);
    const QColor ball = randomColour(random, 100, 255);

    for (int i = 0; i < frames; ++i) {
        const QPointF origin = start + step * i;
        // The shared world is painted even when the frames are unrelated, so the ball's size and
        // colour for a seed don't depend on that flag.
        QImage view = recipe.unrelated
            ? landscape(random, frame + QSize(8, 8)).copy(QRect(QPoint(4, 4), frame))
            : world.copy(QRect(origin.toPoint(), frame));
        QPainter painter(&view);
        painter.setRenderHint(QPainter::Antialiasing);
        // A single frame would divide by zero; it shows the middle of the flight instead.
        const double t = frames > 1 ? double(i) / (frames - 1) : 0.5;
        // An arc from 10% to 90% of the width, rising from 70% of the height to 30% halfway: in a
        // 160 x 120 frame from (16, 84) over (80, 36) to (144, 84).
        const QPointF centre(
            frame.width() * (0.1 + 0.8 * t), frame.height() * (0.7 - 0.4 * std::sin(t * std::numbers::pi)));
        QRadialGradient shading(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
        shading.setColorAt(0, ball.lighter(150));
        shading.setColorAt(1, ball.darker(200));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shading);
        painter.drawEllipse(centre, radius, radius);
        painter.end();
        // Comes after the ball, so that the ball gets the same grain and exposure as the scenery.
        addGrain(random, view, uniform(random, 0.97, 1.03));
        sheet.drawImage(recipe.grid().frame(i).topLeft(), view);
    }
}

// A figure that walks on the spot: body, head, eye and swinging legs in flat colours, clipped to its frame.
void drawSprites(const BurstRecipe &recipe, QRandomGenerator &random, QPainter &sheet)
{
    const int frames = recipe.drawnFrames();
    const QSize frame = recipe.frame;
    // Drawn even when the recipe fixes the scale, so that the colours that follow stay the same
    // for a seed.
    const double drawnScale = uniform(random, 0.5, 1.05);
    const double scale = recipe.spriteScale > 0 ? recipe.spriteScale : drawnScale;
    const QColor body = randomColour(random, 40, 255);
    const QColor head = randomColour(random, 40, 255);
    const QColor legs = randomColour(random, 0, 200);
    const bool smooth = random.bounded(2) == 0;
    for (int i = 0; i < frames; ++i) {
        const QRectF box(recipe.grid().frame(i));
        sheet.save();
        // A scale near or above 1 can push parts of the figure over the edge; the clip keeps them
        // out of the gutter and the neighbouring cells.
        sheet.setClipRect(box);
        sheet.setRenderHint(QPainter::Antialiasing, smooth);
        sheet.setPen(Qt::NoPen);
        // With a loop of 8, frame 9 repeats frame 1 exactly, since nothing random is drawn inside
        // this loop.
        const int step = recipe.loop > 0 ? i % recipe.loop : i;
        // The divisor is at least 8, so a short animation covers part of a stride in small steps:
        // 4 frames stand at 0, 45, 90 and 135 degrees.
        const double phase =
            2 * std::numbers::pi * step / std::max(recipe.loop > 0 ? recipe.loop : frames, 8);
        const double h = frame.height() * scale;
        const double w = frame.width() * scale;
        const QPointF centre =
            box.center() + QPointF(w * 0.05 * std::sin(phase), h * 0.04 * std::cos(2 * phase));
        sheet.translate(centre);
        for (double side : {-1.0, 1.0}) {
            sheet.save();
            // Moving to the hip before rotating makes the leg swing about its upper end; `side`
            // turns the two legs opposite ways, by up to 30 degrees.
            sheet.translate(side * w * 0.1, h * 0.1);
            sheet.rotate(side * 30 * std::sin(phase));
            sheet.fillRect(QRectF(-w * 0.06, 0, w * 0.12, h * 0.38), legs);
            sheet.restore();
        }
        sheet.setBrush(body);
        sheet.drawRoundedRect(QRectF(-w * 0.22, -h * 0.2, w * 0.44, h * 0.36), w * 0.08, w * 0.08);
        sheet.setBrush(head);
        sheet.drawEllipse(QPointF(w * 0.03 * std::sin(phase), -h * 0.32), w * 0.16, h * 0.14);
        sheet.fillRect(QRectF(w * 0.05, -h * 0.36, w * 0.05, h * 0.05), Qt::black);
        sheet.restore();
    }
}

// Specks thrown out from the frame's centre, further and smaller frame by frame, in a clear cell.
void drawSparks(const BurstRecipe &recipe, QRandomGenerator &random, QPainter &sheet)
{
    const int frames = recipe.drawnFrames();
    const double size = std::min(recipe.frame.width(), recipe.frame.height())
        * (recipe.spriteScale > 0 ? recipe.spriteScale : 0.4);
    const QColor hot = randomColour(random, 180, 255);
    const int specks = random.bounded(6, 12);
    // The angles are drawn once for all frames, so each speck keeps its direction and flies in a
    // straight line.
    std::vector<double> angles;
    for (int k = 0; k < specks; ++k)
        angles.push_back(uniform(random, 0, 2 * std::numbers::pi));
    sheet.setPen(Qt::NoPen);
    for (int i = 0; i < frames; ++i) {
        const int step = recipe.loop > 0 ? i % recipe.loop : i;
        // Starts at 1 / n rather than 0, so the specks have already left the centre in the first
        // frame: 4 frames give 0.25, 0.5, 0.75 and 1.
        const double t = double(step + 1) / (recipe.loop > 0 ? recipe.loop : frames);
        const QPoint cell(
            (i % recipe.columns) * recipe.cell().width(), (i / recipe.columns) * recipe.cell().height());
        const QPointF centre = QRectF(cell + QPoint(recipe.gutter, recipe.gutter), recipe.frame).center();
        sheet.setBrush(hot.darker(100 + int(80 * t)));
        for (double angle : angles) {
            const double radius = size * 0.5 * t;
            // At least 1.5 pixels of radius, so that late specks don't vanish. With size 48, t =
            // 0.25 gives a speck of about 4.9 at distance 6, and t = 1 one of 1.5 at distance 24.
            const double speck = std::max(1.5, size * 0.12 * (1.1 - t));
            sheet.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * radius, speck, speck);
        }
    }
}

} // namespace

QImage throughJpeg(const QImage &picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG holds no alpha, so the picture is made opaque first. If it can't be encoded or decoded,
    // the result is a null image.
    picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", quality);
    return QImage::fromData(bytes, "JPG");
}

QString BurstRecipe::describe() const
{
    // Indexed by the value of Scene, so the names must stay in the order of the enum.
    static const char *const scenes[] = {"photo", "sprites", "flat", "sky", "sparks"};
    QString text = u"%1 %2x%3 of %4x%5"_s.arg(QString::fromLatin1(scenes[int(scene)]))
                       .arg(columns)
                       .arg(rows)
                       .arg(frame.width())
                       .arg(frame.height());
    if (gutter > 0)
        text +=
            u" gutter %1 %2"_s.arg(gutter).arg(gutterColour.alpha() == 0 ? u"clear"_s : gutterColour.name());
    if (scene == Scene::Sprites || scene == Scene::Spark)
        text += background.alpha() == 0 ? u" on clear"_s : u" on "_s + background.name();
    // isEmpty() is true as soon as one side is 0, so a remainder on the right or the bottom alone
    // is caught by the two other tests.
    if (!remainder.isEmpty() || remainder.width() > 0 || remainder.height() > 0)
        text += u" +%1+%2"_s.arg(remainder.width()).arg(remainder.height());
    if (drawn > 0)
        text += u" %1 drawn"_s.arg(drawn);
    if (loop > 0)
        text += u" loop %1"_s.arg(loop);
    if (unrelated)
        text += u" unrelated"_s;
    if (spriteScale > 0)
        text += u" scale %1"_s.arg(spriteScale);
    if (resize != 1.0)
        text += u" resized %1"_s.arg(resize);
    if (jpeg)
        text += quality == 85 ? u" jpeg"_s : u" jpeg %1"_s.arg(quality);
    return text + u" (%1x%2, seed %3)"_s.arg(pictureSize().width()).arg(pictureSize().height()).arg(seed);
}

gridpicture::Grid BurstRecipe::grid() const
{
    // The cell already includes the gutter on both sides, and the seam takes it off again to give
    // the frame. Cells past the last drawn frame keep the ground, so it is the background for
    // sprites and sparks.
    return {.columns = columns,
        .rows = rows,
        .cell = cell(),
        .seam = gutter,
        .seamColour = gutterColour,
        .remainder = remainder,
        .ground = scene == Scene::Sprites || scene == Scene::Spark ? background : QColor(Qt::black),
        .format = QImage::Format_ARGB32_Premultiplied};
}

QImage makeBurst(const BurstRecipe &recipe)
{
    QRandomGenerator random(recipe.seed);
    // The empty painter leaves the frames as bare ground; the scene functions need one painter and
    // one generator across the whole sheet.
    QImage sheet = gridpicture::draw(recipe.grid(), [](QPainter &, int, const QRect &) {});
    QPainter painter(&sheet);
    switch (recipe.scene) {
    case BurstRecipe::Scene::Photograph:
    case BurstRecipe::Scene::Sky:
        drawPhotographs(recipe, random, painter);
        break;
    case BurstRecipe::Scene::Sprites:
        drawSprites(recipe, random, painter);
        break;
    case BurstRecipe::Scene::Spark:
        drawSparks(recipe, random, painter);
        break;
    case BurstRecipe::Scene::Flat:
        // An opaque background covers the seams and the remainder too, not just the frames.
        painter.fillRect(sheet.rect(), recipe.background);
        break;
    }
    // The painter must let go of the sheet before the sheet is replaced by its scaled copy.
    painter.end();
    if (recipe.resize != 1.0)
        sheet = sheet.scaled(recipe.pictureSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Encoding comes after the resize, so the compression marks lie on the final pixels and aren't
    // smoothed by scaling.
    return recipe.jpeg ? throughJpeg(sheet, recipe.quality) : sheet;
}
