#include "formats/gifscan.h"

#include <QIODevice>

#include "formats/bytereader.h"

namespace {

constexpr unsigned char Extension = 0x21, Image = 0x2c, Trailer = 0x3b;
constexpr qint64 ExtensionAllowance = qint64(16) << 20;
constexpr qint64 PerImageAllowance = 1024;
constexpr qint64 CodedBytesPerPixel = 2;
constexpr int MaxImages = 65536;

// Colour tables follow a descriptor whose flags have the top bit set; the low three bits give their size.
bool skipColourTable(ByteReader &in, unsigned char flags)
{
    return !(flags & 0x80) || in.skip(3 << ((flags & 7) + 1));
}

// Skips sub-blocks up to the empty one, adding their bytes to `taken`; false past `limit`.
bool skipSubBlocks(ByteReader &in, qint64 &taken, qint64 limit)
{
    unsigned char length = 0;
    while (in.next(length)) {
        if (length == 0)
            return true;
        taken += 1 + length;
        if (taken > limit || !in.skip(length))
            return false;
    }
    return false;
}

bool number16(ByteReader &in, int &value)
{
    unsigned char low = 0, high = 0;
    if (!in.next(low) || !in.next(high))
        return false;
    value = low | (high << 8);
    return true;
}

// The reader's picture for the first image: the screen's side, unless it is over ten times the image's
// (and over 2000) or none, when the image's far edge is taken.
int pictureSide(int screen, int offset, int side)
{
    return screen / 10 > qMax(side, 200) || screen <= 0 ? offset + side : screen;
}

} // namespace

std::optional<PictureBounds> gifBounds(QIODevice &device, qint64 maxPixels)
{
    if (!device.seek(0))
        return std::nullopt;
    ByteReader in(device);
    int screenWidth = 0, screenHeight = 0;
    unsigned char flags = 0;
    // The signature and version, the screen's width and height, its flags, background and aspect.
    if (!in.skip(6) || !number16(in, screenWidth) || !number16(in, screenHeight) || !in.next(flags)
        || !in.skip(2) || !skipColourTable(in, flags))
        return std::nullopt;
    if (screenWidth > 0 && screenHeight > 0 && !pictureFits(screenWidth, screenHeight, 4, maxPixels))
        return std::nullopt;

    QSize picture;
    int images = 0;
    qint64 extensionBytes = 0;
    unsigned char block = 0;
    while (in.next(block)) {
        switch (block) {
        case Trailer:
            if (images == 0)
                return std::nullopt;
            return PictureBounds {picture, 4, in.position()};
        case Extension: // its label, then its sub-blocks
            if (!in.skip(1)
                || !skipSubBlocks(in, extensionBytes, ExtensionAllowance + PerImageAllowance * images))
                return std::nullopt;
            break;
        case Image: { // its position and size, its flags, then the code size and the coded sub-blocks
            int left = 0, top = 0, width = 0, height = 0;
            if (++images > MaxImages || !number16(in, left) || !number16(in, top) || !number16(in, width)
                || !number16(in, height) || !in.next(flags) || !skipColourTable(in, flags) || !in.skip(1))
                return std::nullopt;
            if (!pictureFits(left + width, top + height, 4, maxPixels))
                return std::nullopt;
            if (images == 1) {
                picture =
                    QSize(pictureSide(screenWidth, left, width), pictureSide(screenHeight, top, height));
                if (!pictureFits(picture.width(), picture.height(), 4, maxPixels))
                    return std::nullopt;
            }
            qint64 coded = 0;
            if (!skipSubBlocks(in, coded, CodedBytesPerPixel * width * height + PerImageAllowance))
                return std::nullopt;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}
