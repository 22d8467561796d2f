#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// The pictures the benchmark works on, written into a folder of its own at the start of a run.
namespace inputs {

struct Files
{
    QString photo; // 6000 x 4000 JPEG of photographic content, 24 megapixels
    QStringList photos; // three such JPEGs, for playback through 24 MP files
    QString hundred; // 12000 x 8000 JPEG of the same scene, 96 megapixels
    QString cell; // 1500 x 1000 JPEG: one cell of the photo's 4 x 4 grid, as a picture of its own
    QString strip; // 16384 x 1024 PNG sprite strip with transparency, 16 frames of 1024 x 1024
    QString burst; // 640 x 480 JPEG, a 4 x 4 burst of 160 x 120 frames
};

// Writes every input into `folder`.
[[nodiscard]] Files make(const QString &folder);

// A picture that compresses like a photograph: smooth gradients of sky and ground, structure at several
// scales and fine grain. `origin` moves the view over the same scene.
[[nodiscard]] QImage photographic(QSize size, QPoint origin = {});

} // namespace inputs
