// Writes the seed corpus of the fuzz target: small burst pictures in every format the image readers
// know, and a few damaged ones. Qt writes the formats it can write; GIF, TGA and MNG, which it only
// reads, the icon and the damaged files are put together byte by byte here.
//
//   make_corpus OUTPUT_FOLDER

#include "filebytes.h"
#include "gridpicture.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QDir output;

using gridpicture::cellColour;

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "make_corpus: %s\n", qPrintable(message));
    std::exit(1);
}

// A columns x rows burst picture: every cell a flat colour of its own with a dot in a corner, so that a
// wrong cell rectangle shows.
QImage burst(int columns, int rows, QSize cell, QImage::Format format = QImage::Format_RGB32)
{
    const bool alpha = format == QImage::Format_ARGB32 || format == QImage::Format_RGBA64;
    const gridpicture::Grid grid {.columns = columns,
        .rows = rows,
        .cell = cell,
        .ground = Qt::transparent,
        .format = QImage::Format_ARGB32};
    return gridpicture::draw(grid, [alpha](QPainter &painter, int n, const QRect &frame) {
        QColor colour = cellColour(n);
        if (alpha)
            colour.setAlpha(255 - (n * 16) % 256);
        painter.fillRect(frame, colour);
        painter.fillRect(QRect(frame.topLeft(), QSize(1, 1)), Qt::white);
    }).convertToFormat(format);
}

void writeBytes(const QString &name, const QByteArray &bytes)
{
    QFile file(output.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail(u"could not write "_s + file.fileName());
}

QByteArray encode(const QImage &picture, const char *format, int quality = -1, bool progressive = false,
    int compression = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (compression >= 0)
        writer.setCompression(compression);
    if (!writer.write(picture))
        fail(u"could not encode "_s + QString::fromLatin1(format) + u": "_s + writer.errorString());
    return bytes;
}

void save(const QString &name, const QImage &picture, const char *format, int quality = -1,
    bool progressive = false, int compression = -1)
{
    writeBytes(name, encode(picture, format, quality, progressive, compression));
}

quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    quint32 c = 0xFFFFFFFFU;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFU;
}

// One PNG (or MNG) chunk: length, type, data and the checksum over type and data.
QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(crc32(typed));
}

// The chunks of a PNG file, without its signature.
QByteArray pngChunks(const QByteArray &png)
{
    return png.mid(8);
}

// A PNG whose header claims width x height pixels, followed by the pixels of a tiny picture.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    const QByteArray real = encode(burst(2, 2, {2, 2}), "png");
    QByteArray header = bigEndian32(width) + bigEndian32(height);
    header += QByteArray::fromHex("0802000000"); // 8-bit RGB, deflate, no interlace
    QByteArray bytes = real.left(8) + chunk("IHDR", header);
    bytes += real.mid(8 + 25); // the tiny picture's data and end chunks after its own header
    return bytes;
}

// A JPEG whose frame header claims width x height pixels.
QByteArray jpegClaiming(const QByteArray &jpeg, int width, int height)
{
    QByteArray bytes = jpeg;
    for (qsizetype i = 2; i + 9 < bytes.size(); ++i) {
        if (quint8(bytes.at(i)) == 0xFF && (quint8(bytes.at(i + 1)) & 0xF0) == 0xC0
            && quint8(bytes.at(i + 1)) != 0xC4 && quint8(bytes.at(i + 1)) != 0xC8
            && quint8(bytes.at(i + 1)) != 0xCC) {
            qToBigEndian(quint16(height), bytes.data() + i + 5);
            qToBigEndian(quint16(width), bytes.data() + i + 7);
            return bytes;
        }
    }
    fail(u"no frame header in the JPEG"_s);
}

// LZW-compressed GIF image data for indices of a palette of 2^bits colours.
QByteArray gifLzw(const QList<quint8> &indices, int bits)
{
    const int clear = 1 << bits;
    const int end = clear + 1;
    QByteArray out;
    quint32 accumulator = 0;
    int pending = 0;
    int width = bits + 1;
    auto emitCode = [&](int code) {
        accumulator |= quint32(code) << pending;
        pending += width;
        while (pending >= 8) {
            out.append(char(accumulator & 0xFF));
            accumulator >>= 8;
            pending -= 8;
        }
    };
    std::map<std::pair<int, int>, int> table;
    int next = end + 1;
    emitCode(clear);
    int prefix = -1;
    for (const quint8 index : indices) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        const auto found = table.find({prefix, index});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        emitCode(prefix);
        if (next < 4096) {
            table[{prefix, index}] = next++;
            if (next > (1 << width) && width < 12)
                ++width;
        } else {
            emitCode(clear);
            table.clear();
            next = end + 1;
            width = bits + 1;
        }
        prefix = index;
    }
    if (prefix >= 0)
        emitCode(prefix);
    emitCode(end);
    if (pending > 0)
        out.append(char(accumulator & 0xFF));

    // Sub-blocks of at most 255 bytes, then the terminator.
    QByteArray blocks(1, char(bits));
    for (qsizetype i = 0; i < out.size(); i += 255) {
        const QByteArray part = out.mid(i, 255);
        blocks += char(part.size()) + part;
    }
    return blocks + '\0';
}

// An animated GIF of `frames` burst pictures (16 colours), looping forever.
QByteArray gif(int columns, int rows, QSize cell, int frames)
{
    const QSize size(columns * cell.width(), rows * cell.height());
    QByteArray bytes = "GIF89a";
    bytes += littleEndian(quint32(size.width()), 2) + littleEndian(quint32(size.height()), 2);
    bytes += char(0xF3); // global palette of 16 colours
    bytes += '\0';
    bytes += '\0';
    for (int n = 0; n < 16; ++n) {
        const QColor colour = cellColour(n);
        bytes += char(colour.red());
        bytes += char(colour.green());
        bytes += char(colour.blue());
    }
    bytes += QByteArray::fromHex("21FF0B") + "NETSCAPE2.0" + QByteArray::fromHex("03010000") + '\0';
    for (int frame = 0; frame < frames; ++frame) {
        bytes += QByteArray::fromHex("21F904040A0000") + '\0'; // graphic control: 0.1 s, no transparency
        bytes += ',' + littleEndian(0, 2) + littleEndian(0, 2) + littleEndian(quint32(size.width()), 2)
            + littleEndian(quint32(size.height()), 2) + '\0';
        QList<quint8> indices;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int n = (y / cell.height()) * columns + x / cell.width();
                indices.append(quint8((n + frame) % 16));
            }
        }
        bytes += gifLzw(indices, 4);
    }
    return bytes + ';';
}

// An uncompressed 24-bit TGA 2.0 file, stored bottom row first, with the footer that the reader asks
// for. The unused colour map origin is set, so that the header cannot pass for a cursor's.
QByteArray tga(const QImage &picture)
{
    QByteArray bytes(18, '\0');
    bytes[2] = 2;
    bytes[3] = 1;
    bytes.replace(12, 2, littleEndian(quint32(picture.width()), 2));
    bytes.replace(14, 2, littleEndian(quint32(picture.height()), 2));
    bytes[16] = 24;
    for (int y = picture.height() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            bytes += char(qBlue(pixel));
            bytes += char(qGreen(pixel));
            bytes += char(qRed(pixel));
        }
    }
    return bytes + QByteArray(8, '\0') + "TRUEVISION-XFILE." + '\0';
}

// A Windows icon with one 32-bit picture and an all-opaque mask. (Qt's icon writer leaves some bytes of
// the mask unset, so that its output differs from run to run.)
QByteArray ico(const QImage &picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    const int maskStride = ((width + 31) / 32) * 4;
    const int dataSize = 40 + width * height * 4 + maskStride * height;
    QByteArray bytes = littleEndian(0, 2) + littleEndian(1, 2) + littleEndian(1, 2); // one icon
    bytes += char(width);
    bytes += char(height);
    bytes += QByteArray(2, '\0'); // no palette, reserved
    bytes += littleEndian(1, 2) + littleEndian(32, 2); // planes, bits a pixel
    bytes += littleEndian(quint32(dataSize), 4) + littleEndian(6 + 16, 4);
    bytes += littleEndian(40, 4) + littleEndian(quint32(width), 4) + littleEndian(quint32(2 * height), 4);
    bytes += littleEndian(1, 2) + littleEndian(32, 2) + QByteArray(24, '\0');
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = argb.pixel(x, y);
            bytes += char(qBlue(pixel));
            bytes += char(qGreen(pixel));
            bytes += char(qRed(pixel));
            bytes += char(qAlpha(pixel));
        }
    }
    return bytes + QByteArray(maskStride * height, '\0');
}

// An MNG holding one PNG picture.
QByteArray mng(const QImage &picture)
{
    QByteArray header = bigEndian32(quint32(picture.width())) + bigEndian32(quint32(picture.height()));
    header += bigEndian32(10) + bigEndian32(1) + bigEndian32(1) + bigEndian32(1) + bigEndian32(1);
    return QByteArray::fromHex("8A4D4E470D0A1A0A") + chunk("MHDR", header) + pngChunks(encode(picture, "png"))
        + chunk("MEND", {});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        fail(u"usage: make_corpus OUTPUT_FOLDER"_s);
    output = QDir(QString::fromLocal8Bit(argv[1]));
    if (!output.mkpath(u"."_s))
        fail(u"could not create "_s + output.path());

    const QImage picture = burst(4, 4, {6, 4}); // 24 x 16
    const QImage grid30x20 = burst(30, 20, {2, 2}); // 60 x 40

    save(u"burst_4x4.png"_s, picture, "png");
    save(u"burst_4x4_alpha.png"_s, burst(4, 4, {6, 4}, QImage::Format_ARGB32), "png");
    save(u"burst_4x4_indexed.png"_s, picture.convertToFormat(QImage::Format_Indexed8), "png");
    save(u"burst_4x4_grey.png"_s, picture.convertToFormat(QImage::Format_Grayscale8), "png");
    save(u"burst_4x4_16bit.png"_s, burst(4, 4, {6, 4}, QImage::Format_RGBA64), "png");
    save(u"burst_4x4_mono.png"_s, picture.convertToFormat(QImage::Format_Mono), "png");
    save(u"burst_30x20.png"_s, grid30x20, "png");
    save(u"burst_4x4.jpg"_s, picture, "jpeg", 80);
    save(u"burst_4x4_progressive.jpg"_s, picture, "jpeg", 80, true);
    save(u"burst_4x4_grey.jpg"_s, picture.convertToFormat(QImage::Format_Grayscale8), "jpeg", 80);
    save(u"burst_7x3.jpg"_s, burst(7, 3, {4, 4}), "jpeg", 60);
    save(u"burst_4x4.bmp"_s, picture, "bmp");
    save(u"burst_4x4_indexed.bmp"_s, picture.convertToFormat(QImage::Format_Indexed8), "bmp");
    save(u"burst_4x4.webp"_s, picture, "webp", 75);
    save(u"burst_4x4_lossless.webp"_s, burst(4, 4, {6, 4}, QImage::Format_ARGB32), "webp", 100);
    save(u"burst_4x4.tiff"_s, picture, "tiff", -1, false, 0);
    save(u"burst_4x4_lzw.tiff"_s, burst(4, 4, {6, 4}, QImage::Format_ARGB32), "tiff", -1, false, 1);
    writeBytes(u"burst_4x4.ico"_s, ico(burst(4, 4, {4, 4}, QImage::Format_ARGB32)));
    save(u"burst_4x4.icns"_s, burst(4, 4, {4, 4}, QImage::Format_ARGB32), "icns");
    save(u"burst_4x4.ppm"_s, picture, "ppm");
    save(u"burst_4x4.pgm"_s, picture, "pgm");
    save(u"burst_4x4.pbm"_s, picture, "pbm");
    save(u"burst_4x4.xbm"_s, picture, "xbm");
    save(u"burst_4x4.xpm"_s, picture.convertToFormat(QImage::Format_Indexed8), "xpm");
    save(u"burst_4x4.wbmp"_s, picture, "wbmp");
    writeBytes(u"burst_4x4.gif"_s, gif(4, 4, {6, 4}, 1));
    writeBytes(u"burst_2x2_three_frames.gif"_s, gif(2, 2, {4, 4}, 3));
    writeBytes(u"burst_4x4.tga"_s, tga(picture));
    writeBytes(u"burst_4x4.mng"_s, mng(picture));

    // Damaged files: cut off, or with a header claiming far more pixels than the file holds.
    const QByteArray jpeg = encode(grid30x20, "jpeg", 80);
    writeBytes(u"truncated.jpg"_s, jpeg.left(jpeg.size() * 2 / 3));
    const QByteArray png = encode(grid30x20, "png");
    writeBytes(u"truncated.png"_s, png.left(png.size() * 2 / 3));
    const QByteArray gifBytes = gif(4, 4, {6, 4}, 2);
    writeBytes(u"truncated.gif"_s, gifBytes.left(gifBytes.size() * 2 / 3));
    writeBytes(u"header_65535x65535.png"_s, pngClaiming(65535, 65535));
    writeBytes(u"header_65535x65535.jpg"_s, jpegClaiming(encode(picture, "jpeg", 80), 65535, 65535));
    return 0;
}
