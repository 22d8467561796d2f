/*
 * Decodes one cell of a JPEG straight into a QImage through libjpeg-turbo; a file that cannot be
 * opened gives a null image.
 */
#include "clippeddecode.h"

#include <QFile>

#include <cstdio>

#include <jpeglib.h>

QImage clippedDecode(const QString &path, QRect cell)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return {};
    jpeg_decompress_struct info {};
    jpeg_error_mgr error {};
    info.err = jpeg_std_error(&error); // the inputs are the benchmark's own: an error ends the program
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    JDIMENSION left = JDIMENSION(cell.x()), width = JDIMENSION(cell.width());
    // May move the left edge out to a block boundary and widen the crop, so the picture takes its
    // width from output_width.
    jpeg_crop_scanline(&info, &left, &width);
    if (cell.y() > 0)
        jpeg_skip_scanlines(&info, JDIMENSION(cell.y()));
    QImage picture(int(info.output_width), cell.height(), QImage::Format_RGB32);
    for (int y = 0; y < cell.height(); ++y) {
        JSAMPROW line = picture.scanLine(y);
        jpeg_read_scanlines(&info, &line, 1);
    }
    // Lines below the cell may be unread, so decompression is aborted, not finished.
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return picture;
}
