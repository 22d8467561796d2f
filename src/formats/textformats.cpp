#include "formats/textformats.h"

#include "formats/bytereader.h"

#include <QIODevice>
#include <QList>

#include <cctype>

namespace {

// What the readers read before they give up on a header: an XBM's directives lie within its first 4 KiB
// (plus the line of the second one), on lines of at most 298 characters.
constexpr qint64 XbmHeadSize = 4096 + 300;
constexpr qsizetype XbmLineLimit = 299;
// An XPM's values string and a map's numbers come first, after a comment or two.
constexpr qint64 XpmHeadSize = 8192;
constexpr qint64 PnmHeadSize = 64 * 1024;
// Comments, names, white space and the end of the source, whatever the picture's size.
constexpr qint64 TextAllowance = 64 * 1024;
// The most characters a unit of the picture takes, with room to spare: an XBM byte is written "0x00, "
// (6 characters), an XPM pixel is its cpp characters and a colour line some dozens, a sample of a plain
// map at most 5 digits and a separator.
constexpr qint64 XbmCharactersPerByte = 16;
constexpr qint64 XpmCharactersPerColour = 256;
constexpr qint64 XpmCharactersPerRow = 64; // the quotes, the comma, the line's end
constexpr qint64 PnmCharactersPerSample = 16;
constexpr int MaxSide = 32767; // the most any of these readers takes

QByteArray readHead(QIODevice &device, qint64 size)
{
    return device.seek(0) ? device.read(size) : QByteArray();
}

// The picture is one array, whose closing brace ends it.
bool arrayIsClosed(QIODevice &device)
{
    if (!device.seek(0))
        return false;
    ByteReader in(device);
    return in.skipPast('{') && in.skipPast('}');
}

// "#define name value", the value as the reader takes it: the rest of the line but its last character.
std::optional<int> definedValue(QByteArrayView line)
{
    if (!line.startsWith("#define"))
        return std::nullopt;
    auto space = [](char c) {
        return c == ' ' || c == '\t';
    };
    auto nameCharacter = [](char c) {
        return std::isalnum(uchar(c)) || c == '_' || c == '.';
    };
    qsizetype at = 7;
    while (at < line.size() && space(line[at]))
        ++at;
    while (at < line.size() && nameCharacter(line[at]))
        ++at;
    while (at < line.size() && space(line[at]))
        ++at;
    const qsizetype length = line.size() - 1 - at;
    if (length <= 0)
        return std::nullopt;
    return line.sliced(at, length).toByteArray().toInt();
}

} // namespace

std::optional<QSize> xbmHeader(const QByteArray &head)
{
    qsizetype start = 0;
    for (;;) {
        if (start >= head.size() || start >= XbmHeadSize - 300)
            return std::nullopt;
        const qsizetype newline = head.indexOf('\n', start);
        const qsizetype end = newline < 0 ? head.size() : newline + 1;
        if (end - start >= XbmLineLimit || end >= XbmHeadSize - 300)
            return std::nullopt;
        const QByteArrayView line(head.constData() + start, end - start);
        start = end;
        if (!line.startsWith('#'))
            continue;
        const qsizetype next = head.indexOf('\n', start);
        const qsizetype nextEnd = next < 0 ? head.size() : next + 1;
        const std::optional<int> width = definedValue(line);
        const std::optional<int> height =
            definedValue(QByteArrayView(head.constData() + start, qMin(nextEnd - start, XbmLineLimit)));
        if (!width || !height || *width <= 0 || *width > MaxSide || *height <= 0 || *height > MaxSide)
            return std::nullopt;
        return QSize(*width, *height);
    }
}

std::optional<PictureBounds> xbmBounds(QIODevice &device, qint64 maxPixels)
{
    const std::optional<QSize> size = xbmHeader(readHead(device, XbmHeadSize));
    if (!size || !pictureFits(size->width(), size->height(), 4, maxPixels))
        return std::nullopt;
    const qint64 bytes = (qint64(size->width()) + 7) / 8 * size->height();
    if (device.size() > TextAllowance + XbmCharactersPerByte * bytes || !arrayIsClosed(device))
        return std::nullopt;
    return PictureBounds {*size, 4, -1};
}

std::optional<PictureBounds> xpmBounds(QIODevice &device, qint64 maxPixels)
{
    // The reader takes the first quoted string for the values: width, height, colours, characters a pixel.
    const QByteArray head = readHead(device, XpmHeadSize);
    const qsizetype open = head.indexOf('"');
    const qsizetype close = open < 0 ? -1 : head.indexOf('"', open + 1);
    if (!head.startsWith("/* XPM") || close < 0)
        return std::nullopt;
    const QList<QByteArray> values = head.sliced(open + 1, close - open - 1).simplified().split(' ');
    if (values.size() < 4)
        return std::nullopt;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = values[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const auto [width, height, colours, cpp] = numbers;
    if (width <= 0 || width > MaxSide || height <= 0 || height > MaxSide || colours <= 0
        || colours > 64 * 64 * 64 * 64 || cpp <= 0 || cpp > 15 || !pictureFits(width, height, 4, maxPixels))
        return std::nullopt;
    // A picture uses no more colours than it has pixels; the table may list a few more.
    const qint64 pixels = qint64(width) * height;
    const qint64 listed = qMin<qint64>(colours, pixels + 256);
    const qint64 bound = TextAllowance + XpmCharactersPerColour * listed
        + (qint64(width) * cpp * 2 + XpmCharactersPerRow) * height;
    if (device.size() > bound || !arrayIsClosed(device))
        return std::nullopt;
    return PictureBounds {QSize(width, height), 4, -1};
}

std::optional<PictureBounds> pnmBounds(QIODevice &device, qint64 maxPixels)
{
    if (!device.seek(0))
        return std::nullopt;
    ByteReader in(device);
    in.setEnd(PnmHeadSize);
    unsigned char magic = 0, type = 0, separator = 0;
    if (!in.next(magic) || !in.next(type) || !in.next(separator) || magic != 'P' || type < '1' || type > '6'
        || !std::isspace(separator))
        return std::nullopt;
    // A number as the reader takes it: white space and comments (to the end of their line) before it,
    // one character after it, which ends a comment too.
    auto number = [&in]() -> std::optional<qint64> {
        qint64 value = -1;
        unsigned char c = 0;
        while (in.next(c)) {
            const bool digit = std::isdigit(c);
            if (value >= 0 && digit) {
                value = value * 10 + (c - '0');
                if (value > 1000000)
                    return std::nullopt;
                continue;
            }
            if (value >= 0 || !(digit || std::isspace(c) || c == '#')) {
                if (c == '#')
                    in.skipPast('\n');
                break;
            }
            if (digit)
                value = c - '0';
            else if (c == '#' && !in.skipPast('\n'))
                break;
        }
        return value >= 0 ? std::optional(value) : std::nullopt;
    };
    const std::optional<qint64> width = number(), height = number();
    const bool bitmap = type == '1' || type == '4';
    const std::optional<qint64> maxValue = bitmap ? std::optional<qint64>(1) : number();
    if (!width || !height || !maxValue || *width <= 0 || *width > MaxSide || *height <= 0 || *height > MaxSide
        || *maxValue <= 0 || *maxValue > 0xffff || !pictureFits(*width, *height, 4, maxPixels))
        return std::nullopt;

    const qint64 start = in.position();
    const QSize size {int(*width), int(*height)};
    const int channels = type == '3' || type == '6' ? 3 : 1;
    if (type >= '4') { // raw: the rows follow, each of whole bytes
        const qint64 sampleBytes = *maxValue > 255 ? 2 : 1;
        const qint64 rowBytes = bitmap ? (*width + 7) / 8 : *width * channels * sampleBytes;
        const qint64 end = start + rowBytes * *height;
        if (end > device.size())
            return std::nullopt;
        return PictureBounds {size, 4, end};
    }
    const qint64 samples = *width * *height * channels;
    if (device.size() > start + TextAllowance + PnmCharactersPerSample * samples)
        return std::nullopt;
    return PictureBounds {size, 4, -1};
}
