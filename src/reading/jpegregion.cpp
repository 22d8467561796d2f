#include "reading/jpegregion.h"

#include "reading/picturememory.h"

#include <QIODevice>
#include <QtEndian>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared before it
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace jpegregion {

namespace {

constexpr size_t ReadBlock = 64 * 1024;

// The output format: the bytes of a QImage::Format_RGB888 pixel in memory, red, green and blue, the
// format opaque pictures are held in.
constexpr J_COLOR_SPACE HeldSpace = JCS_EXT_RGB;
constexpr QImage::Format HeldFormat = QImage::Format_RGB888;
constexpr int PixelBytes = 3;

// The memory of a whole picture (see reading/picturememory), freed with the last picture over it: the whole
// one and the lines told as they are decoded.
struct Memory
{
    uchar *bytes = nullptr;
    size_t size = 0;
    ~Memory() { picturememory::release(bytes, size); }
};
using SharedMemory = std::shared_ptr<Memory>;

void letGoOfMemory(void *info)
{
    delete static_cast<SharedMemory *>(info);
}

// Everything one decode touches lives here, in the caller's frame, so that the jump out of the decoder on
// an error passes over no object that has a destructor to run.
struct Decode
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr error {};
    jmp_buf jump {};
    jpeg_source_mgr source {};
    QIODevice *device = nullptr;
    JOCTET buffer[ReadBlock];
    QImage image;
    QByteArray row;
    int every = 0;
    const Lines *lines = nullptr; // told of the lines decoded, every `every` lines
    SharedMemory memory; // the image's, where lines are told
};

Decode &decodeOf(j_common_ptr info)
{
    return *static_cast<Decode *>(info->client_data);
}

[[noreturn]] void jumpOut(j_common_ptr info)
{
    std::longjmp(decodeOf(info).jump, 1);
}

void quiet(j_common_ptr)
{ }

void startSource(j_decompress_ptr)
{ }

void endSource(j_decompress_ptr)
{ }

// A file that ends early or fails to read (a deadline, a cancellation) ends the decode: the decoder's own
// remedy, grey lines after a false end marker, would be shown as the picture's.
boolean fillSource(j_decompress_ptr info)
{
    Decode &decode = decodeOf(reinterpret_cast<j_common_ptr>(info));
    const qint64 got = decode.device->read(reinterpret_cast<char *>(decode.buffer), ReadBlock);
    if (got <= 0)
        jumpOut(reinterpret_cast<j_common_ptr>(info));
    decode.source.next_input_byte = decode.buffer;
    decode.source.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count)
{
    Decode &decode = decodeOf(reinterpret_cast<j_common_ptr>(info));
    while (count > 0 && size_t(count) > decode.source.bytes_in_buffer) {
        count -= long(decode.source.bytes_in_buffer);
        fillSource(info);
    }
    if (count > 0) {
        decode.source.next_input_byte += count;
        decode.source.bytes_in_buffer -= size_t(count);
    }
}

// The header read and the decoder set up as Qt's JPEG reader sets it up at its default quality, so that
// the pixels are those of its decode. False where the picture has other components than those taken.
bool readHeader(Decode &decode)
{
    jpeg_decompress_struct &info = decode.info;
    info.err = jpeg_std_error(&decode.error);
    decode.error.error_exit = jumpOut;
    decode.error.output_message = quiet;
    info.client_data = &decode;
    jpeg_create_decompress(&info);
    decode.source.init_source = startSource;
    decode.source.fill_input_buffer = fillSource;
    decode.source.skip_input_data = skipSource;
    decode.source.resync_to_restart = jpeg_resync_to_restart;
    decode.source.term_source = endSource;
    info.src = &decode.source;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info.num_components != 1 && info.num_components != 3)
        return false; // CMYK and YCCK: Qt's reader has its own conversion
    info.out_color_space = HeldSpace;
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    return true;
}

// A picture of `size` in the held format, laid out as QImage lays one out, over memory that the lines told
// share.
QImage sharedPicture(Decode &decode, QSize size)
{
    const qsizetype bytesPerLine = (qsizetype(size.width()) * PixelBytes + 3) & ~qsizetype(3);
    auto memory = std::make_shared<Memory>();
    memory->size = size_t(bytesPerLine) * size_t(size.height());
    memory->bytes = static_cast<uchar *>(picturememory::allocate(memory->size));
    if (!memory->bytes)
        return {};
    decode.memory = memory;
    uchar *const bytes = memory->bytes;
    return QImage(bytes, size.width(), size.height(), bytesPerLine, HeldFormat, letGoOfMemory,
        new SharedMemory(std::move(memory)));
}

// The first `count` lines of decode.image, which are written no more, told. The picture told reads them
// only and holds the memory; the decode goes on writing the lines below.
void tellLines(Decode &decode, int count)
{
    const QImage &image = std::as_const(decode.image);
    (*decode.lines)(QImage(image.constBits(), image.width(), count, image.bytesPerLine(), HeldFormat,
        letGoOfMemory, new SharedMemory(decode.memory)));
}

// The lines of `rect` into decode.image, and with `toEnd` (the whole picture) into a whole picture's memory
// and the rest of the file read through to its end marker, as Qt's reader reads it. Holds no object with a
// destructor: an error jumps back here.
bool runRect(Decode &decode, QRect rect, bool toEnd)
{
    if (setjmp(decode.jump))
        return false;
    if (!readHeader(decode))
        return false;
    jpeg_decompress_struct &info = decode.info;
    if (rect.right() >= int(info.image_width) || rect.bottom() >= int(info.image_height))
        return false;
    jpeg_start_decompress(&info);
    // The crop widens the columns to whole blocks: the line is decoded into a buffer and the cell's part
    // copied out, unless the two agree. Chroma sampled at half the width is smoothed with its neighbour
    // sample, which the crop's edge would replace by its own: a block more on either side keeps the
    // neighbours the decode of the whole line sees.
    const int block = info.max_h_samp_factor * DCTSIZE;
    const int from = qMax(0, rect.x() - block);
    const int to = qMin(int(info.output_width), rect.x() + rect.width() + block);
    JDIMENSION left = JDIMENSION(from);
    JDIMENSION width = JDIMENSION(to - from);
    if (width < info.output_width)
        jpeg_crop_scanline(&info, &left, &width);
    if (rect.y() > 0 && jpeg_skip_scanlines(&info, JDIMENSION(rect.y())) != JDIMENSION(rect.y()))
        return false;
    decode.image = toEnd ? sharedPicture(decode, rect.size()) : QImage(rect.size(), HeldFormat);
    if (decode.image.isNull())
        return false;
    const bool direct = left == JDIMENSION(rect.x()) && info.output_width == JDIMENSION(rect.width());
    if (!direct)
        decode.row.resize(qsizetype(info.output_width) * PixelBytes);
    const size_t skip = size_t(rect.x() - int(left)) * PixelBytes;
    for (int y = 0; y < rect.height(); ++y) {
        JSAMPROW line = direct ? decode.image.scanLine(y) : reinterpret_cast<JSAMPROW>(decode.row.data());
        if (jpeg_read_scanlines(&info, &line, 1) != 1)
            return false;
        if (!direct)
            std::memcpy(
                decode.image.scanLine(y), decode.row.constData() + skip, size_t(rect.width()) * PixelBytes);
        if (decode.lines && ((y + 1) % decode.every == 0 || y + 1 == rect.height()))
            tellLines(decode, y + 1);
    }
    if (toEnd)
        jpeg_finish_decompress(&info);
    return true;
}

bool runScaled(Decode &decode, QSize picture, QSize atLeast)
{
    if (setjmp(decode.jump))
        return false;
    if (!readHeader(decode))
        return false;
    jpeg_decompress_struct &info = decode.info;
    if (QSize(int(info.image_width), int(info.image_height)) != picture)
        return false; // another picture than the one planned for: its size was never checked
    info.scale_denom = 8;
    for (info.scale_num = 1; info.scale_num < 8; ++info.scale_num) {
        jpeg_calc_output_dimensions(&info);
        if (int(info.output_width) >= atLeast.width() && int(info.output_height) >= atLeast.height())
            break;
    }
    jpeg_start_decompress(&info);
    decode.image = QImage(int(info.output_width), int(info.output_height), HeldFormat);
    if (decode.image.isNull())
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = decode.image.scanLine(int(info.output_scanline));
        if (jpeg_read_scanlines(&info, &line, 1) != 1)
            return false;
    }
    return true;
}

QImage finish(Decode &decode, bool done)
{
    jpeg_destroy_decompress(&decode.info);
    return done ? std::move(decode.image) : QImage();
}

} // namespace

QImage decodeRect(QIODevice &device, QRect rect)
{
    if (rect.isEmpty() || rect.x() < 0 || rect.y() < 0)
        return {};
    auto decode = std::make_unique<Decode>();
    decode->device = &device;
    const bool done = runRect(*decode, rect, false);
    return finish(*decode, done);
}

QImage decodeWhole(QIODevice &device, QSize size, int every, const Lines &lines)
{
    if (size.isEmpty())
        return {};
    auto decode = std::make_unique<Decode>();
    decode->device = &device;
    if (lines && every > 0) {
        decode->every = every;
        decode->lines = &lines;
    }
    const bool done = runRect(*decode, QRect(QPoint(), size), true);
    return finish(*decode, done);
}

QImage decodeScaled(QIODevice &device, QSize picture, QSize atLeast)
{
    auto decode = std::make_unique<Decode>();
    decode->device = &device;
    const bool done = runScaled(*decode, picture, atLeast.expandedTo({1, 1}));
    return finish(*decode, done);
}

QImage sharedLines(const QImage &picture, int first, int count)
{
    if (first < 0 || count <= 0 || first + count > picture.height())
        return {};
    return QImage(
        picture.constScanLine(first), picture.width(), count, picture.bytesPerLine(), picture.format(),
        [](void *info) { delete static_cast<QImage *>(info); }, new QImage(picture));
}

} // namespace jpegregion
