#include "viewer/gifscan.h"

#include <QIODevice>

#include "viewer/bytereader.h"

namespace {

constexpr unsigned char Extension = 0x21, Image = 0x2c, Trailer = 0x3b;

// Colour tables follow a descriptor whose flags have the top bit set; the low three bits give their size.
bool skipColourTable(ByteReader &in, unsigned char flags)
{
    return !(flags & 0x80) || in.skip(3 << ((flags & 7) + 1));
}

bool skipSubBlocks(ByteReader &in)
{
    unsigned char length = 0;
    while (in.next(length)) {
        if (length == 0)
            return true;
        if (!in.skip(length))
            return false;
    }
    return false;
}

} // namespace

bool gifReachesEnd(QIODevice &device)
{
    if (!device.seek(0))
        return false;
    ByteReader in(device);
    unsigned char flags = 0;
    // The signature and version, the screen's width and height, then its flags.
    if (!in.skip(10) || !in.next(flags) || !in.skip(2) || !skipColourTable(in, flags))
        return false;
    unsigned char block = 0;
    while (in.next(block)) {
        switch (block) {
        case Trailer:
            return true;
        case Extension: // its label, then its sub-blocks
            if (!in.skip(1) || !skipSubBlocks(in))
                return false;
            break;
        case Image: // its position and size, its flags, then the code size and the coded sub-blocks
            if (!in.skip(8) || !in.next(flags) || !skipColourTable(in, flags) || !in.skip(1)
                || !skipSubBlocks(in))
                return false;
            break;
        default:
            return false;
        }
    }
    return false;
}
