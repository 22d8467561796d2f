/*
 * Encodes cells as an animated GIF in memory. Pool threads run quantise() on a batch of cells, and
 * the calling thread passes the finished frames in order to putFrame(), so giflib's state is used
 * by one thread alone. What giflib writes goes through appendToArray() into the result's bytes.
 * The order of the calls is that of the format: version, screen, loop extension, frames, close.
 */
#include "export/gifencoder.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <gif_lib.h>
#include <libimagequant.h>

#include "export/framebatches.h"

using namespace Qt::StringLiterals;

namespace {

// The indices point into the palette; transparent is the one index that shows nothing, or
// NO_TRANSPARENT_COLOR when the cell is wholly opaque.
struct Frame
{
    QList<GifColorType> palette;
    QByteArray indices; // one per pixel, row by row
    int transparent = NO_TRANSPARENT_COLOR;
};

// Lets a unique_ptr free an object of a C library by the function named in its type.
template<auto destroy>
struct Deleter
{
    template<typename T>
    void operator()(T *object) const
    {
        destroy(object);
    }
};

// The cell as RGBA bytes with the alpha made all or nothing, quantised and remapped with dithering.
std::optional<Frame> quantise(const Cell &cell)
{
    QImage rgba = cell.toImage().convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y) {
        uchar *pixel = rgba.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x, pixel += 4) {
            // Alpha 127 clears the pixel and 128 makes it opaque. The colour is cleared as well,
            // so that invisible pixels are all alike and do not use up palette entries with
            // colours nobody sees.
            if (pixel[3] < 128)
                std::fill(pixel, pixel + 4, 0);
            else
                pixel[3] = 255;
        }
    }
    // Rows of RGBA8888 are always packed, so the picture is one block of bytes.
    const std::unique_ptr<liq_attr, Deleter<liq_attr_destroy>> attr(liq_attr_create());
    // The image reads the pixels of rgba where they are, so rgba must outlive it and stay
    // unchanged.
    const std::unique_ptr<liq_image, Deleter<liq_image_destroy>> image(
        attr ? liq_image_create_rgba(attr.get(), rgba.constBits(), rgba.width(), rgba.height(), 0) : nullptr);
    liq_result *quantised = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &quantised) != LIQ_OK)
        return std::nullopt;
    const std::unique_ptr<liq_result, Deleter<liq_result_destroy>> result(quantised);
    liq_set_dithering_level(result.get(), 1.0F);
    Frame frame;
    frame.indices.resize(qsizetype(rgba.width()) * rgba.height());
    if (liq_write_remapped_image(
            result.get(), image.get(), frame.indices.data(), size_t(frame.indices.size()))
        != LIQ_OK)
        return std::nullopt;
    // Fetched after the remapping, which still refines the palette.
    const liq_palette *palette = liq_get_palette(result.get());
    // A GIF frame has one transparent index, so the later transparent entries are led to the
    // first: with entries 2 and 5 transparent, remap[5] is 2. The entries stay in the palette, so
    // no other index shifts.
    QList<uchar> remap(int(palette->count));
    for (int i = 0; i < int(palette->count); ++i) {
        const liq_color colour = palette->entries[i];
        if (colour.a < 128 && frame.transparent == NO_TRANSPARENT_COLOR)
            frame.transparent = i;
        remap[i] = uchar(colour.a < 128 ? frame.transparent : i);
        frame.palette.append({colour.r, colour.g, colour.b});
    }
    for (char &index : frame.indices)
        index = char(remap.at(uchar(index)));
    return frame;
}

int appendToArray(GifFileType *gif, const GifByteType *bytes, int length)
{
    // UserData is the array given to EGifOpen(); returning the full length tells giflib that all
    // was written.
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(bytes), length);
    return length;
}

bool putLoopForever(GifFileType *gif)
{
    GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    GifByteType loop[] = {1, 0, 0}; // sub-block 1: the number of repeats, 0 for ever
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
        && EGifPutExtensionBlock(gif, sizeof application, application) == GIF_OK
        && EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Pads the frame's palette in place, so the frame is not left as it came. The graphics extension
// must come just before the image it applies to.
bool putFrame(GifFileType *gif, Frame &frame, QSize size, int delay)
{
    // Each frame is cleared away before the next, so that its transparent pixels show no earlier frame.
    const GraphicsControlBlock control {DISPOSE_BACKGROUND, false, delay, frame.transparent};
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    // A GIF palette has a power of two entries, at least 2.
    frame.palette.resize(qsizetype(1) << std::max(1, GifBitSize(int(frame.palette.size()))));
    // giflib refuses a count that is no power of two: 5 colours need 3 bits and were padded to 8
    // entries.
    const std::unique_ptr<ColorMapObject, Deleter<GifFreeMapObject>> map(
        GifMakeMapObject(int(frame.palette.size()), frame.palette.constData()));
    if (!map || EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK
        || EGifPutImageDesc(gif, 0, 0, size.width(), size.height(), false, map.get()) != GIF_OK)
        return false;
    auto *pixels = reinterpret_cast<GifPixelType *>(frame.indices.data());
    // The rows are cut by the size given, so the cell must have had exactly that size.
    for (int y = 0; y < size.height(); ++y) {
        if (EGifPutLine(gif, pixels + qsizetype(y) * size.width(), size.width()) != GIF_OK)
            return false;
    }
    return true;
}

} // namespace

EncodedFile encodeGif(const QList<Cell> &cells, const QList<int> &delays)
{
    if (delays.isEmpty() || (delays.size() != 1 && delays.size() != cells.size()))
        return {{}, u"The frames' delays do not match the cells."_s};
    if (cells.isEmpty() || cells.first().size().isEmpty())
        return {{}, u"There are no cells to animate."_s};
    const QSize size = cells.first().size();
    if (size.width() > 65535 || size.height() > 65535)
        return {{}, u"A GIF picture is at most 65535 pixels wide and high."_s};
    EncodedFile file;
    int error = 0;
    GifFileType *gif = EGifOpen(&file.data, appendToArray, &error);
    if (!gif)
        return {{}, u"The GIF encoder could not start: %1"_s.arg(QString::fromUtf8(GifErrorString(error)))};
    // Extensions belong to GIF89a, and the version must be set before the screen descriptor, which
    // writes the header.
    EGifSetGifVersion(gif, true);
    bool ok =
        EGifPutScreenDesc(gif, size.width(), size.height(), 8, 0, nullptr) == GIF_OK && putLoopForever(gif);
    QString failure = u"The GIF encoder failed"_s;
    ok = ok
        && makeFramesInOrder(
            cells.size(), [&cells](qsizetype i) { return quantise(cells.at(i)); },
            [&](qsizetype i, std::optional<Frame> &frame) {
                if (!frame)
                    failure = u"The colours of frame %1 could not be reduced to a palette"_s.arg(i + 1);
                return frame && putFrame(gif, *frame, size, delays.at(delays.size() == 1 ? 0 : i));
            });
    // Read before closing, which frees gif.
    const int reason = gif->Error;
    const bool closed = EGifCloseFile(gif, &error) == GIF_OK; // frees gif in any case
    if (!ok || !closed) {
        // A frame that could not be quantised leaves no giflib error, so there is no text and the
        // message ends after the failure itself.
        const char *why = GifErrorString(ok ? error : reason);
        return {{}, why ? u"%1 (%2)."_s.arg(failure, QString::fromUtf8(why)) : failure + u'.'};
    }
    return file;
}
