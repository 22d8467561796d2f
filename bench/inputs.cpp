/*
 * Computes a synthetic landscape and writes the benchmark's picture files from it, together with a
 * drawn sprite strip. Each scene pixel is a pure function of its scene coordinates, built from
 * hashed lattice values that are blended into noise at several scales. Because of that, threads
 * can fill rows independently, runs repeat the same pixels, and views with different origins agree
 * where they overlap. A picture that cannot be written ends the run through bench::fail.
 */
#include "inputs.h"

#include "benchsupport.h"
#include "gridpicture.h"

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace inputs {

namespace {

// Mixes the coordinates and the salt in unsigned arithmetic, where overflow wraps by definition.
// Different salts give unrelated patterns, so each use of noise in the scene passes its own.
quint32 hash(qint32 x, qint32 y, quint32 salt)
{
    quint32 h = quint32(x) * 0x8da6b343u ^ quint32(y) * 0xd8163841u ^ salt * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// A uniform value in [-1, 1] for a lattice point.
float lattice(qint32 x, qint32 y, quint32 salt)
{
    // The low 16 bits run from 0 to 65535; 0 maps to -1 and 65535 / 32767.5 - 1 to 1.
    return float(hash(x, y, salt) & 0xffffu) / 32767.5f - 1.0f;
}

// Smoothly interpolated value noise with lattice points `scale` pixels apart, in [-1, 1].
float noise(float x, float y, float scale, quint32 salt)
{
    const float fx = x / scale, fy = y / scale;
    // Floor instead of a plain cast keeps the cells even below zero: -0.5 lies in cell -1 at
    // fraction 0.5, where a cast would give cell 0 and a negative fraction.
    const float x0 = std::floor(fx), y0 = std::floor(fy);
    const auto ix = qint32(x0), iy = qint32(y0);
    float tx = fx - x0, ty = fy - y0;
    // The curve 3t² - 2t³ is flat at 0 and 1, so neighbouring lattice cells join without a visible
    // crease; 0.25 becomes about 0.156 and 0.5 stays 0.5.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float top = lattice(ix, iy, salt) + (lattice(ix + 1, iy, salt) - lattice(ix, iy, salt)) * tx;
    const float bottom =
        lattice(ix, iy + 1, salt) + (lattice(ix + 1, iy + 1, salt) - lattice(ix, iy + 1, salt)) * tx;
    return top + (bottom - top) * ty;
}

// Rounds and limits a colour value. The limit matters because qRgb keeps just the low eight bits:
// blue under a full cloud at the horizon reaches 170 + 60 + 90 = 320, which would wrap to 64.
int channel(float value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

// One pixel of the scene at scene coordinates (x, y); the scene is about 6000 x 4000 pixels.
QRgb scenePixel(float x, float y)
{
    // The horizon depends on x alone and stays between 1390 and 2210, since the two noise terms
    // add at most 410 either way.
    const float horizon = 1800 + 320 * noise(x, 0, 1500, 1) + 90 * noise(x, 0, 260, 2);
    // Sensor grain: mostly in brightness, a little in colour.
    const float grain = lattice(qint32(x), qint32(y), 99) * 8.0f;
    const float tint = lattice(qint32(x), qint32(y), 98) * 2.0f;
    if (y < horizon) {
        // Sky: deep blue at the top to pale near the horizon, with soft clouds.
        const float t = std::clamp(y / horizon, 0.0f, 1.0f);
        // Stretching y by 2.2 makes the clouds wider than they are tall. Negative noise is cut to
        // zero, which leaves patches of open sky.
        const float cloud =
            std::max(0.0f, noise(x, y * 2.2f, 700, 3) * 0.7f + noise(x, y * 2.2f, 180, 4) * 0.3f);
        const float white = std::min(1.0f, cloud * 1.8f) * 150;
        return qRgb(channel(40 + 120 * t + white + grain + tint), channel(90 + 100 * t + white + grain),
            channel(170 + 60 * t + white * 0.6f + grain - tint));
    }
    // Ground: fields and trees, structure from large patches down to fine texture.
    const float depth = std::clamp((y - horizon) / 2200, 0.0f, 1.0f);
    const float patches = noise(x, y, 420, 5);
    const float bushes = noise(x, y, 60, 6);
    const float leaves = noise(x, y, 11, 7) * 0.6f + noise(x, y, 3, 9) * 0.4f;
    // Fine texture gains contrast with depth. At full depth the light can run from -0.17 to 1.27,
    // and channel() turns the negative end into black.
    const float light = 0.55f + 0.25f * patches + 0.15f * bushes + (0.16f + 0.16f * depth) * leaves;
    const float hue = noise(x, y, 900, 8);
    return qRgb(channel((90 + 50 * hue) * light * 1.3f + grain + tint),
        channel((120 + 20 * hue) * light * 1.3f + grain),
        channel((50 - 20 * hue) * light * 1.3f + grain - tint));
}

// Writes bytes, or stops the benchmark.
void save(const QImage &picture, const QString &path, int quality)
{
    // With no format given, Qt chooses the encoder from the suffix of the path, so the file name
    // decides between JPEG and PNG.
    if (!picture.save(path, nullptr, quality))
        bench::fail(u"could not write %1"_s.arg(path));
}

// A 1024 x 1024 frame of a sprite: a shaded ball rolling along a shadow and a turning star, on transparency.
void drawSprite(QPainter &painter, QRectF frame, int n, int frames)
{
    const double phase = double(n) / frames;
    // The ball rises from 620 to 240 at mid-phase and moves from 180 to about 799 across 16
    // frames. With its radius of 160 it stays inside its own frame and does not spill into the
    // next.
    const QPointF centre(frame.left() + 180 + phase * 660, frame.top() + 620 - 380 * std::sin(phase * M_PI));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    painter.drawEllipse(QPointF(centre.x(), frame.top() + 900), 150 - 60 * std::sin(phase * M_PI), 30);
    QRadialGradient ball(centre - QPointF(50, 60), 200);
    ball.setColorAt(0, QColor(255, 240, 200));
    ball.setColorAt(0.4, QColor::fromHsv((n * 22) % 360, 220, 230));
    ball.setColorAt(1, QColor::fromHsv((n * 22) % 360, 255, 60));
    painter.setBrush(ball);
    painter.drawEllipse(centre, 160, 160);

    QPainterPath star;
    const QPointF hub(frame.left() + 800, frame.top() + 200);
    // Ten points 36 degrees apart, alternating between the outer and the inner radius, make five
    // tips.
    for (int i = 0; i < 10; ++i) {
        const double angle = phase * 2 * M_PI + i * M_PI / 5;
        const double radius = i % 2 ? 60 : 150;
        const QPointF point = hub + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    QLinearGradient gold(hub - QPointF(150, 150), hub + QPointF(150, 150));
    gold.setColorAt(0, QColor(255, 230, 90));
    gold.setColorAt(1, QColor(200, 120, 20));
    painter.setBrush(gold);
    painter.setPen(QPen(QColor(90, 50, 0), 6));
    painter.drawPath(star);
}

} // namespace

QImage photographic(QSize size, QPoint origin)
{
    QImage picture(size, QImage::Format_RGB32);
    // hardware_concurrency() may return 0 when the count is unknown; the lower limit still leaves
    // one worker.
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&picture, origin, t, threads] {
            // Rows are dealt out in turn, so each worker gets a similar share of sky and ground.
            // No row has two writers, and the image has a single owner here, so scanLine() does
            // not detach it.
            for (int y = t; y < picture.height(); y += threads) {
                auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
                for (int x = 0; x < picture.width(); ++x)
                    line[x] = scenePixel(float(origin.x() + x), float(origin.y() + y));
            }
        });
    }
    // The workers hold a reference to the local picture, so all of them must finish before it is
    // returned.
    for (std::thread &worker : workers)
        worker.join();
    return picture;
}

Files make(const QString &folder)
{
    const QDir dir(folder);
    Files files;

    // Kept in memory because the single cell and the 96 MP enlargement are cut and scaled from
    // these pixels, not from the saved JPEG.
    const QImage photo = photographic({6000, 4000});
    files.photo = dir.filePath(u"photo-6000x4000.jpg"_s);
    save(photo, files.photo, 90);
    files.photos.append(files.photo);
    for (const QPoint origin : {QPoint(500, 300), QPoint(1000, 600)}) {
        // The list already holds the first photo, so the names end in -2 and -3.
        files.photos.append(dir.filePath(u"photo-6000x4000-%1.jpg"_s.arg(files.photos.size() + 1)));
        save(photographic({6000, 4000}, origin), files.photos.last(), 90);
    }
    files.cell = dir.filePath(u"cell-1500x1000.jpg"_s);
    save(photo.copy(0, 0, 1500, 1000), files.cell, 90);
    files.hundred = dir.filePath(u"photo-12000x8000.jpg"_s);
    save(photo.scaled(12000, 8000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), files.hundred, 90);

    // Sixteen frames of a camera panning over the scene.
    const QImage burst =
        gridpicture::draw({.cell = {160, 120}}, [](QPainter &painter, int n, const QRect &frame) {
            // Each frame moves 40 pixels right and 12 down, so neighbours share 120 x 108 pixels
            // of the scene.
            painter.drawImage(frame.topLeft(), photographic(frame.size(), {1200 + n * 40, 1500 + n * 12}));
        });
    files.burst = dir.filePath(u"burst-640x480.jpg"_s);
    save(burst, files.burst, 90);

    QImage strip(16384, 1024, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    {
        // The inner block ends the painter before the strip is saved.
        QPainter painter(&strip);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int n = 0; n < 16; ++n)
            drawSprite(painter, QRectF(n * 1024, 0, 1024, 1024), n, 16);
    }
    files.strip = dir.filePath(u"strip-16384x1024.png"_s);
    save(strip, files.strip, -1);
    return files;
}

} // namespace inputs
