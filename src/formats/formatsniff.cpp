#include "formats/formatsniff.h"

#include "formats/textformats.h"

#include <QIODevice>

#include <cctype>

namespace {

constexpr qint64 HeadSize = 4096;
constexpr qint64 TgaHeaderSize = 18;
constexpr qint64 TgaFooterSize = 26; // extension and developer area offsets, then the signature

bool startsWith(const QByteArray &head, const char *signature, qsizetype length)
{
    return head.size() >= length
        && QByteArrayView(head.constData(), length) == QByteArrayView(signature, length);
}

QByteArray signedFormat(const QByteArray &head)
{
    if (startsWith(head, "\x89PNG\r\n\x1a\n", 8))
        return "png";
    if (startsWith(head, "\x8aMNG\r\n\x1a\n", 8))
        return "mng";
    if (startsWith(head, "\xff\xd8\xff", 3))
        return "jpeg";
    if (startsWith(head, "GIF87a", 6) || startsWith(head, "GIF89a", 6))
        return "gif";
    if (startsWith(head, "BM", 2))
        return "bmp";
    if (startsWith(head, "II*\0", 4) || startsWith(head, "MM\0*", 4))
        return "tiff";
    if (startsWith(head, "RIFF", 4) && head.size() >= 12 && head.mid(8, 4) == "WEBP")
        return "webp";
    if (startsWith(head, "icns", 4))
        return "icns";
    if (startsWith(head, "/* XPM", 6))
        return "xpm";
    // P1 to P6, then white space: plain and raw bitmaps, grey maps and pixel maps.
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' && isspace(uchar(head[2]))) {
        static const char *const names[] = {"pbm", "pgm", "ppm"};
        return names[(head[1] - '1') % 3];
    }
    return {};
}

// Two zero bytes, the type (1 icon, 2 cursor), a zero byte and a number of entries above 0.
QByteArray iconFormat(const QByteArray &head)
{
    if (head.size() < 6 || head[0] != 0 || head[1] != 0 || head[3] != 0 || (head[4] == 0 && head[5] == 0))
        return {};
    return head[2] == 1 ? "ico" : head[2] == 2 ? "cur" : QByteArray();
}

// The reader takes uncompressed true colour (type 2) of 16, 24 or 32 bits a pixel, with the version 2
// footer only.
bool isTga(QIODevice &device, const QByteArray &head)
{
    const qint64 size = device.size();
    if (head.size() < TgaHeaderSize || uchar(head[1]) > 1 || head[2] != 2
        || size < TgaHeaderSize + TgaFooterSize)
        return false;
    const int depth = uchar(head[16]);
    if (depth != 16 && depth != 24 && depth != 32)
        return false;
    return device.seek(size - TgaFooterSize) && device.read(TgaFooterSize).mid(8, 16) == "TRUEVISION-XFILE";
}

// A multi-byte integer of a WBMP header: 7 bits a byte, most significant first, the top bit set on every
// byte but the last; the reader takes at most 4 bytes.
bool wbmpNumber(const QByteArray &head, qsizetype &at, quint32 &number)
{
    number = 0;
    for (int count = 0; count < 4 && at < head.size(); ++count) {
        const auto byte = uchar(head[at++]);
        number = (number << 7) | (byte & 0x7f);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// Type 0 and a fixed header of 0, the width and height, then rows of whole bytes up to the end of the file.
bool isWbmp(QIODevice &device, const QByteArray &head)
{
    qsizetype at = 2;
    quint32 width = 0, height = 0;
    if (head.size() < 4 || head[0] != 0 || head[1] != 0 || !wbmpNumber(head, at, width)
        || !wbmpNumber(head, at, height) || width == 0 || height == 0)
        return false;
    return quint64(height) * ((quint64(width) + 7) / 8) == quint64(device.size() - at);
}

QByteArray format(QIODevice &device)
{
    if (!device.seek(0))
        return {};
    const QByteArray head = device.read(HeadSize);
    if (QByteArray format = signedFormat(head); !format.isEmpty())
        return format;
    if (QByteArray format = iconFormat(head); !format.isEmpty())
        return format;
    if (isWbmp(device, head))
        return "wbmp";
    if (isTga(device, head))
        return "tga";
    if (xbmHeader(head))
        return "xbm";
    return {};
}

} // namespace

QByteArray sniffFormat(QIODevice &device)
{
    const qint64 start = device.pos();
    const QByteArray sniffed = format(device);
    return device.seek(start) ? sniffed : QByteArray();
}
