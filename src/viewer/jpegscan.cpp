#include "viewer/jpegscan.h"

#include <QIODevice>

#include "viewer/bytereader.h"

namespace {

constexpr unsigned char SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, TEM = 0x01, DHT = 0xC4, JPG = 0xC8, DAC = 0xCC;
constexpr int MaxScans = 100;
constexpr int MaxComponents = 4;
// Tables, comments and application data (Exif, ICC profiles, XMP): a few megabytes at the most in camera
// and editor files.
constexpr qint64 SegmentAllowance = qint64(64) << 20;

bool standalone(unsigned char marker)
{
    return marker == TEM || (marker >= 0xD0 && marker <= 0xD7); // restart markers carry no length
}

bool startsFrame(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != DHT && marker != JPG && marker != DAC;
}

struct Frame
{
    int precision = 0;
    qint64 width = 0;
    qint64 height = 0;
    int components = 0;
};

bool readFrame(ByteReader &in, Frame &frame)
{
    unsigned char bytes[6] = {};
    for (unsigned char &byte : bytes) {
        if (!in.next(byte))
            return false;
    }
    frame = {bytes[0], (bytes[3] << 8) | bytes[4], (bytes[1] << 8) | bytes[2], bytes[5]};
    return true;
}

// The most entropy-coded data the scans of a frame may take: 4 bytes a sample at 8 bits, 8 above. The most
// an encoder writes for a picture is for noise at quality 100, about 1.6 bytes a sample; a coefficient's
// Huffman code and value bits take at most 27 bits, 3.4 bytes a sample, before byte stuffing. Every
// component is counted at the frame's full size, padded by the largest MCU.
qint64 scanDataBound(const Frame &frame)
{
    const qint64 bytesPerSample = frame.precision <= 8 ? 4 : 8;
    return (frame.width + 32) * (frame.height + 32) * frame.components * bytesPerSample;
}

} // namespace

std::optional<PictureBounds> jpegBounds(QIODevice &device, qint64 maxPixels)
{
    if (!device.seek(0))
        return std::nullopt;
    ByteReader in(device);
    in.setEnd(SegmentAllowance);
    unsigned char byte = 0;
    if (!in.next(byte) || byte != 0xFF || !in.next(byte) || byte != SOI)
        return std::nullopt;

    Frame frame;
    bool framed = false;
    bool inScan = false;
    int scans = 0;
    for (;;) {
        // Find the next marker: 0xFF, any fill bytes, then a code. In a scan, 0xFF 0x00 is a data byte
        // and restart markers belong to the scan.
        if (!in.skipPast(0xFF))
            return std::nullopt;
        unsigned char marker = 0;
        do {
            if (!in.next(marker))
                return std::nullopt;
        } while (marker == 0xFF);
        if (marker == 0x00 || (inScan && standalone(marker)))
            continue;
        if (marker == EOI) {
            if (!framed)
                return std::nullopt;
            return PictureBounds {QSize(int(frame.width), int(frame.height)), 4, in.position()};
        }
        if (standalone(marker))
            continue;
        unsigned char high = 0, low = 0;
        if (!in.next(high) || !in.next(low))
            return std::nullopt;
        qint64 length = ((high << 8) | low) - 2;
        if (length < 0)
            return std::nullopt;
        if (startsFrame(marker) && !framed) {
            if (length < 6 || !readFrame(in, frame))
                return std::nullopt;
            if (!pictureFits(frame.width, frame.height, 4, maxPixels) || frame.components == 0
                || frame.components > MaxComponents || frame.precision > 16)
                return std::nullopt;
            in.setEnd(SegmentAllowance + scanDataBound(frame));
            framed = true;
            length -= 6;
        } else if (marker == SOS && (!framed || ++scans > MaxScans)) {
            return std::nullopt;
        }
        if (!in.skip(length))
            return std::nullopt;
        inScan = marker == SOS;
    }
}
