#pragma once

#include <QImage>
#include <QtGlobal>

#include <span>

// The pictures compiled into the program as the pixels their PNG files decode to, written into
// embeddedpictures.cpp by embedpictures at build time: showing them needs no decoder and no image plugin.
struct EmbeddedPicture
{
    const char *name; // the file's name without ".png", as "btn_next@2x"
    int width;
    int height;
    qsizetype bytesPerLine;
    QImage::Format format;
    const uchar *bits;
};

namespace embeddedpictures {

[[nodiscard]] std::span<const EmbeddedPicture> all();

} // namespace embeddedpictures
