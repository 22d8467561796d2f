#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// The least a viewer can do to show one cell of a JPEG: libjpeg-turbo reading the file through stdio,
// cropping its columns to the cell's (as `djpeg -crop` does), skipping the lines above it, and giving the
// lines in the painted format. The baseline of the first cell's figure.
[[nodiscard]] QImage clippedDecode(const QString &path, QRect cell);
