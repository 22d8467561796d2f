#include "formats/jpegscan.h"

#include <QIODevice>

#include "formats/bytereader.h"
#include "formats/exiforientation.h"

namespace {

constexpr unsigned char SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, TEM = 0x01, DHT = 0xC4, JPG = 0xC8, DAC = 0xCC,
                        APP1 = 0xE1;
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

// Finds the next marker: 0xFF, any fill bytes, then a code; the code, or nothing at the end of the data.
std::optional<unsigned char> nextMarker(ByteReader &in)
{
    if (!in.skipPast(0xFF))
        return std::nullopt;
    unsigned char marker = 0;
    do {
        if (!in.next(marker))
            return std::nullopt;
    } while (marker == 0xFF);
    return marker;
}

// The length of the segment whose marker was just read, less its two bytes of length.
std::optional<qint64> segmentLength(ByteReader &in)
{
    unsigned char high = 0, low = 0;
    if (!in.next(high) || !in.next(low))
        return std::nullopt;
    const qint64 length = ((high << 8) | low) - 2;
    return length < 0 ? std::nullopt : std::optional(length);
}

std::optional<QByteArray> readBytes(ByteReader &in, qint64 count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &byte : bytes) {
        unsigned char next = 0;
        if (!in.next(next))
            return std::nullopt;
        byte = char(next);
    }
    return bytes;
}

bool startOfImage(ByteReader &in)
{
    unsigned char byte = 0;
    return in.next(byte) && byte == 0xFF && in.next(byte) && byte == SOI;
}

} // namespace

std::optional<JpegHeader> jpegHeader(QIODevice &device, qint64 headerBytes)
{
    if (!device.seek(0))
        return std::nullopt;
    ByteReader in(device);
    in.setEnd(headerBytes);
    if (!startOfImage(in))
        return std::nullopt;
    JpegHeader header;
    bool app1Read = false;
    for (;;) {
        const std::optional<unsigned char> marker = nextMarker(in);
        if (!marker || *marker == 0x00 || *marker == SOI || *marker == EOI)
            return std::nullopt;
        if (standalone(*marker))
            continue;
        std::optional<qint64> length = segmentLength(in);
        if (!length)
            return std::nullopt;
        if (startsFrame(*marker) && header.frameMarker == 0) {
            Frame frame;
            if (*length < 6 || !readFrame(in, frame))
                return std::nullopt;
            header.frameMarker = *marker;
            header.size = QSize(int(frame.width), int(frame.height));
            header.components = frame.components;
            *length -= 6;
        } else if (*marker == APP1 && !app1Read) {
            // Only the first APP1 segment is looked at, as Qt's reader does. A segment's length is 16
            // bits: its data takes at most 64 KiB.
            const std::optional<QByteArray> data = readBytes(in, *length);
            if (!data)
                return std::nullopt;
            app1Read = true;
            header.orientation = exifOrientation(*data);
            *length = 0;
        } else if (*marker == SOS) {
            unsigned char components = 0;
            if (header.frameMarker == 0 || !in.next(components))
                return std::nullopt;
            header.firstScanComponents = components;
            return header;
        }
        if (!in.skip(*length))
            return std::nullopt;
    }
}

std::optional<PictureBounds> jpegBounds(QIODevice &device, qint64 maxPixels)
{
    if (!device.seek(0))
        return std::nullopt;
    ByteReader in(device);
    in.setEnd(SegmentAllowance);
    if (!startOfImage(in))
        return std::nullopt;

    Frame frame;
    bool framed = false;
    bool inScan = false;
    int scans = 0;
    for (;;) {
        // In a scan, 0xFF 0x00 is a data byte and restart markers belong to the scan.
        const std::optional<unsigned char> next = nextMarker(in);
        if (!next)
            return std::nullopt;
        const unsigned char marker = *next;
        if (marker == 0x00 || (inScan && standalone(marker)))
            continue;
        if (marker == EOI) {
            if (!framed)
                return std::nullopt;
            return PictureBounds {QSize(int(frame.width), int(frame.height)), 4, in.position()};
        }
        if (standalone(marker))
            continue;
        const std::optional<qint64> segment = segmentLength(in);
        if (!segment)
            return std::nullopt;
        qint64 length = *segment;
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
