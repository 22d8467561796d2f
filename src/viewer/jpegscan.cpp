#include "viewer/jpegscan.h"

#include <QIODevice>

#include "viewer/bytereader.h"

namespace {

constexpr unsigned char SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, TEM = 0x01;

bool standalone(unsigned char marker)
{
    return marker == TEM || (marker >= 0xD0 && marker <= 0xD7); // restart markers carry no length
}

} // namespace

bool jpegReachesEnd(QIODevice &device)
{
    if (!device.seek(0))
        return false;
    ByteReader in(device);
    unsigned char byte = 0;
    if (!in.next(byte) || byte != 0xFF || !in.next(byte) || byte != SOI)
        return false;

    bool inScan = false;
    for (;;) {
        // Find the next marker: 0xFF, any fill bytes, then a code. In a scan, 0xFF 0x00 is a data byte
        // and restart markers belong to the scan.
        if (!in.skipPast(0xFF))
            return false;
        unsigned char marker = 0;
        do {
            if (!in.next(marker))
                return false;
        } while (marker == 0xFF);
        if (marker == 0x00 || (inScan && standalone(marker)))
            continue;
        if (marker == EOI)
            return true;
        if (standalone(marker))
            continue;
        unsigned char high = 0, low = 0;
        if (!in.next(high) || !in.next(low))
            return false;
        const int length = (high << 8) | low;
        if (length < 2 || !in.skip(length - 2))
            return false;
        inScan = marker == SOS;
    }
}
