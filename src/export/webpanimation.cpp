/*
 * Encodes cells as an animated WebP in memory. Each cell is first encoded as a picture of its own
 * by encodeFrame() on the pool's threads; the calling thread then pushes the pictures in order
 * into one mux, which is assembled into the file at the end. Canvas size and animation parameters
 * are set before the first frame, and a frame that fails ends the whole encoding.
 */
#include "export/webpanimation.h"

#include <algorithm>
#include <memory>

#include <QSet>

#include <webp/encode.h>
#include <webp/mux.h>

#include "export/framebatches.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int LongestDuration = (1 << 24) - 1;

bool hasFewColours(const QImage &rgba)
{
    // Pixels are compared with their alpha, so one colour at two opacities counts twice. The 257th
    // value ends the search.
    QSet<quint32> colours;
    for (int y = 0; y < rgba.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(rgba.constScanLine(y));
        for (int x = 0; x < rgba.width(); ++x) {
            colours.insert(line[x]);
            if (colours.size() > 256)
                return false;
        }
    }
    return true;
}

struct MuxDeleter
{
    void operator()(WebPMux *mux) const { WebPMuxDelete(mux); }
};

// The cell as a WebP picture of its own, or nothing when libwebp cannot encode it.
QByteArray encodeFrame(const Cell &cell, WebPConfig config)
{
    const QImage rgba = cell.toImage().convertToFormat(QImage::Format_RGBA8888);
    // config is this call's own copy, so frames encoded at the same time can each choose their
    // mode.
    config.lossless = hasFewColours(rgba) ? 1 : 0;
    WebPPicture picture;
    WebPMemoryWriter writer;
    if (!WebPPictureInit(&picture))
        return {};
    WebPMemoryWriterInit(&writer);
    // Set before the import, which fills the ARGB or the YUV planes by it; lossless encoding works
    // from ARGB.
    picture.use_argb = 1;
    picture.width = rgba.width();
    picture.height = rgba.height();
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    QByteArray frame;
    // The bytes are copied, as the writer's memory is freed below. On failure the frame stays
    // empty, which the caller takes as the error.
    if (WebPPictureImportRGBA(&picture, rgba.constBits(), int(rgba.bytesPerLine()))
        && WebPEncode(&config, &picture))
        frame = QByteArray(reinterpret_cast<const char *>(writer.mem), qsizetype(writer.size));
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
    return frame;
}

} // namespace

EncodedFile encodeWebP(const QList<Cell> &cells, const QList<int> &durations)
{
    if (durations.isEmpty() || (durations.size() != 1 && durations.size() != cells.size()))
        return {{}, u"The frames' durations do not match the cells."_s};
    if (cells.isEmpty() || cells.first().size().isEmpty())
        return {{}, u"There are no cells to animate."_s};
    const QSize size = cells.first().size();
    if (size.width() > WEBP_MAX_DIMENSION || size.height() > WEBP_MAX_DIMENSION)
        return {{}, u"A WebP picture is at most %1 pixels wide and high."_s.arg(WEBP_MAX_DIMENSION)};
    WebPConfig config;
    const std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxNew());
    if (!WebPConfigInit(&config) || !mux)
        return {{}, u"The WebP encoder could not start."_s};
    config.quality = 90;
    // Transparent where no frame has been drawn yet, and for ever.
    const WebPMuxAnimParams animation {0x00000000, 0};
    if (WebPMuxSetCanvasSize(mux.get(), size.width(), size.height()) != WEBP_MUX_OK
        || WebPMuxSetAnimationParams(mux.get(), &animation) != WEBP_MUX_OK)
        return {{}, u"The WebP encoder could not start."_s};

    const bool framed = makeFramesInOrder(
        cells.size(), [&](qsizetype i) { return encodeFrame(cells.at(i), config); },
        [&](qsizetype i, const QByteArray &frame) {
            WebPMuxFrameInfo info {};
            info.bitstream = {reinterpret_cast<const uint8_t *>(frame.constData()), size_t(frame.size())};
            // Held to 1 .. 16777215: a duration of 0 becomes 1, and 20000000 becomes 16777215.
            info.duration = std::clamp(durations.at(durations.size() == 1 ? 0 : i), 1, LongestDuration);
            info.id = WEBP_CHUNK_ANMF;
            info.dispose_method = WEBP_MUX_DISPOSE_NONE;
            info.blend_method = WEBP_MUX_NO_BLEND;
            // The last argument has the mux copy the picture, since the frame's own bytes are gone
            // once the next batch is made.
            return !frame.isEmpty() && WebPMuxPushFrame(mux.get(), &info, 1) == WEBP_MUX_OK;
        });
    if (!framed)
        return {{}, u"The WebP encoder failed on a frame."_s};
    WebPData data;
    WebPDataInit(&data);
    if (WebPMuxAssemble(mux.get(), &data) != WEBP_MUX_OK)
        return {{}, u"The WebP encoder could not put the frames together."_s};
    // Copied out before WebPDataClear() frees what libwebp allocated.
    EncodedFile file {QByteArray(reinterpret_cast<const char *>(data.bytes), qsizetype(data.size)), {}};
    WebPDataClear(&data);
    return file;
}
