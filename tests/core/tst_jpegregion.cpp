#include "reading/jpegregion.h"
#include "reading/pictureloader.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <jpeglib.h>

namespace {

struct Encoding
{
    int lumaH = 2, lumaV = 2; // the sampling factors of the first component: 2, 2 is 4:2:0
    int components = 3; // 1 grey, 3 YCbCr (or RGB), 4 CMYK
    bool rgb = false; // three components stored as RGB, as Adobe's files may be
    int restartRows = 0; // a restart marker every so many MCU rows
};

// A picture with detail on every scale: gradients, lines a pixel wide and blocks of colour that cross the
// block boundaries of the transform.
QImage picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 255) / size.width(), (y * 7 + x * 3) % 256, ((x / 5 + y / 3) % 2) * 200);
    }
    QPainter painter(&image);
    painter.setPen(Qt::white);
    for (int x = 3; x < size.width(); x += 11)
        painter.drawLine(x, 0, x + size.height() / 2, size.height());
    return image;
}

// Encoded by libjpeg itself, for the samplings and colour spaces Qt's writer does not make.
QByteArray encode(const QImage &source, const Encoding &encoding)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr error {};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char *memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = JDIMENSION(source.width());
    info.image_height = JDIMENSION(source.height());
    info.input_components = encoding.components;
    info.in_color_space = encoding.components == 1 ? JCS_GRAYSCALE
        : encoding.components == 4                 ? JCS_CMYK
                                                   : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    if (encoding.rgb)
        jpeg_set_colorspace(&info, JCS_RGB);
    info.comp_info[0].h_samp_factor = encoding.components == 1 ? 1 : encoding.lumaH;
    info.comp_info[0].v_samp_factor = encoding.components == 1 ? 1 : encoding.lumaV;
    info.restart_in_rows = encoding.restartRows;
    jpeg_start_compress(&info, TRUE);
    QByteArray line(source.width() * encoding.components, '\0');
    while (info.next_scanline < info.image_height) {
        const auto *pixels = reinterpret_cast<const QRgb *>(source.constScanLine(int(info.next_scanline)));
        for (int x = 0; x < source.width(); ++x) {
            char *out = line.data() + x * encoding.components;
            if (encoding.components == 1) {
                out[0] = char(qGray(pixels[x]));
            } else {
                out[0] = char(qRed(pixels[x]));
                out[1] = char(qGreen(pixels[x]));
                out[2] = char(qBlue(pixels[x]));
                if (encoding.components == 4)
                    out[3] = char(x % 256);
            }
        }
        auto *row = reinterpret_cast<JSAMPROW>(line.data());
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(memory), qsizetype(size));
    free(memory);
    return bytes;
}

QImage region(const QByteArray &bytes, QRect rect)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return jpegregion::decodeRect(buffer, rect);
}

QImage wholeByQt(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    return reader.read().convertToFormat(QImage::Format_RGB888);
}

} // namespace

Q_DECLARE_METATYPE(Encoding)

class TestJpegRegion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rectIsThatOfTheWholeDecode_data();
    void rectIsThatOfTheWholeDecode();
    void loaderHoldsTheWholeDecode_data();
    void loaderHoldsTheWholeDecode();
    void refused_data();
    void refused();
    void scaledCoversTheSizeAsked_data();
    void scaledCoversTheSizeAsked();
    void linesAreToldAsTheyAreDecoded_data();
    void linesAreToldAsTheyAreDecoded();
};

void TestJpegRegion::linesAreToldAsTheyAreDecoded_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("every");
    QTest::addColumn<QList<int>>("heights");
    QTest::addRow("small") << QSize(203, 157) << 40 << QList<int> {40, 80, 120, 157};
    // Over 32 MiB: memory mapped by itself (reading/picturememory).
    QTest::addRow("large") << QSize(3203, 3557) << 1000 << QList<int> {1000, 2000, 3000, 3557};
}

// Every so many lines and after the last, the lines written so far: read-only, over the whole picture's
// memory, with their pixels then; they keep that memory when the whole picture is gone.
void TestJpegRegion::linesAreToldAsTheyAreDecoded()
{
    QFETCH(QSize, size);
    QFETCH(int, every);
    QFETCH(QList<int>, heights);
    const QByteArray bytes = encode(picture(size), {});
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QList<QImage> told;
    QList<QImage> asTold; // copies made as they were told
    QImage whole = jpegregion::decodeWhole(buffer, size, every, [&](const QImage &lines) {
        told.append(lines);
        asTold.append(lines.copy());
    });
    QVERIFY(!whole.isNull());
    QCOMPARE(whole, wholeByQt(bytes));
    QList<int> toldHeights;
    for (const QImage &lines : std::as_const(told)) {
        toldHeights.append(lines.height());
        QCOMPARE(lines.width(), size.width());
        QCOMPARE(lines.constBits(), std::as_const(whole).constBits());
    }
    QCOMPARE(toldHeights, heights);
    for (qsizetype i = 0; i < told.size(); ++i)
        QCOMPARE(asTold.at(i), whole.copy(0, 0, size.width(), told.at(i).height()));
    QImage written = told.first(); // read-only: a write goes to a copy of its own
    written.setPixel(0, 0, qRgb(1, 2, 3));
    QVERIFY(written.constBits() != std::as_const(whole).constBits());
    QCOMPARE(whole.pixel(0, 0), asTold.first().pixel(0, 0));
    // Lines of those lines, as a cell is shown from them: the same memory, kept when all else is gone.
    const int top = size.height() * 2 / 3;
    const QImage expected = whole.copy(0, top, size.width(), 30);
    const QImage cell = jpegregion::sharedLines(told.last(), top, 30);
    QCOMPARE(cell.constBits(), std::as_const(whole).constScanLine(top));
    whole = QImage();
    told.clear();
    QCOMPARE(cell, expected);
}

void TestJpegRegion::rectIsThatOfTheWholeDecode_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("rect");
    const QSize odd(203, 157);
    const struct
    {
        const char *name;
        Encoding encoding;
    } encodings[] = {
        {"4:2:0", {2, 2, 3, false, 0}},
        {"4:2:2", {2, 1, 3, false, 0}},
        {"4:4:0", {1, 2, 3, false, 0}},
        {"4:4:4", {1, 1, 3, false, 0}},
        {"grey", {1, 1, 1, false, 0}},
        {"stored as RGB", {1, 1, 3, true, 0}},
        {"4:2:0 with restarts", {2, 2, 3, false, 1}},
    };
    for (const auto &[name, encoding] : encodings) {
        QTest::addRow("%s, first cell of 4x4", name) << encoding << odd << QRect(0, 0, 50, 39);
        QTest::addRow("%s, a cell off the blocks", name) << encoding << odd << QRect(67, 41, 33, 29);
        QTest::addRow("%s, the last cell", name) << encoding << odd << QRect(150, 117, 53, 40);
        QTest::addRow("%s, one pixel", name) << encoding << odd << QRect(101, 77, 1, 1);
        QTest::addRow("%s, the whole", name) << encoding << odd << QRect(QPoint(), odd);
    }
}

// The pixels of the rectangle are those of the whole picture as Qt's reader decodes it: the preview of a
// cell is replaced by the cell of the whole picture with no visible change.
void TestJpegRegion::rectIsThatOfTheWholeDecode()
{
    QFETCH(Encoding, encoding);
    QFETCH(QSize, size);
    QFETCH(QRect, rect);
    const QByteArray bytes = encode(picture(size), encoding);
    const QImage cell = region(bytes, rect);
    QCOMPARE(cell.format(), QImage::Format_RGB888);
    QCOMPARE(cell, wholeByQt(bytes).copy(rect));
    for (int y = 0; y < cell.height(); ++y) // opaque, as the format promises
        for (int x = 0; x < cell.width(); ++x)
            QCOMPARE(qAlpha(cell.pixel(x, y)), 255);
}

void TestJpegRegion::loaderHoldsTheWholeDecode_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QSize>("size");
    const QSize odd(203, 157);
    QTest::addRow("4:2:0") << Encoding {2, 2, 3, false, 0} << odd;
    QTest::addRow("4:2:2") << Encoding {2, 1, 3, false, 0} << odd;
    QTest::addRow("4:4:4") << Encoding {1, 1, 3, false, 0} << odd;
    QTest::addRow("grey") << Encoding {1, 1, 1, false, 0} << odd;
    QTest::addRow("stored as RGB") << Encoding {1, 1, 3, true, 0} << odd;
    QTest::addRow("4:2:0 with restarts") << Encoding {2, 2, 3, false, 1} << odd;
    QTest::addRow("CMYK, which Qt's reader decodes") << Encoding {1, 1, 4, false, 0} << odd;
    // Over 32 MiB: memory mapped by itself (reading/picturememory).
    QTest::addRow("4:2:0, large") << Encoding {2, 2, 3, false, 0} << QSize(3203, 3557);
}

// The loader decodes the whole picture the way the first cell is decoded, into the held format, and holds
// the pixels Qt's reader gives: the preview of a cell and the cell of the whole picture are the same.
void TestJpegRegion::loaderHoldsTheWholeDecode()
{
    QFETCH(Encoding, encoding);
    QFETCH(QSize, size);
    const QByteArray bytes = encode(picture(size), encoding);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("whole.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    const PictureLoader::Result loaded = PictureLoader::load(file.fileName());
    QCOMPARE(loaded.status, PictureLoader::Status::Loaded);
    QCOMPARE(loaded.picture.format(), QImage::Format_RGB888);
    QCOMPARE(loaded.picture, wholeByQt(bytes));
}

void TestJpegRegion::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QRect>("rect");
    const QSize size(96, 64);
    const QByteArray good = encode(picture(size), {});
    QTest::addRow("CMYK") << encode(picture(size), {1, 1, 4, false, 0}) << QRect(0, 0, 24, 16);
    QTest::addRow("cut before the cell's end") << good.first(good.size() / 3) << QRect(0, 32, 24, 16);
    QTest::addRow("cut in the header") << good.first(100) << QRect(0, 0, 24, 16);
    QTest::addRow("no JPEG") << QByteArray(5000, 'x') << QRect(0, 0, 24, 16);
    QTest::addRow("empty") << QByteArray() << QRect(0, 0, 24, 16);
    QTest::addRow("beyond the right edge") << good << QRect(80, 0, 24, 16);
    QTest::addRow("beyond the bottom") << good << QRect(0, 60, 24, 16);
    QTest::addRow("empty rectangle") << good << QRect(0, 0, 0, 16);
}

void TestJpegRegion::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QRect, rect);
    QVERIFY(region(bytes, rect).isNull());
}

void TestJpegRegion::scaledCoversTheSizeAsked_data()
{
    QTest::addColumn<QSize>("atLeast");
    QTest::addColumn<QSize>("expected"); // of a 400 x 300 picture, by eighths rounded up
    QTest::addRow("an eighth") << QSize(50, 10) << QSize(50, 38);
    QTest::addRow("a quarter: the height needs it") << QSize(10, 60) << QSize(100, 75);
    QTest::addRow("three eighths") << QSize(140, 100) << QSize(150, 113);
    QTest::addRow("the whole, when nothing less covers") << QSize(399, 10) << QSize(400, 300);
    QTest::addRow("more than the whole: the whole") << QSize(800, 600) << QSize(400, 300);
}

void TestJpegRegion::scaledCoversTheSizeAsked()
{
    QFETCH(QSize, atLeast);
    QFETCH(QSize, expected);
    const QImage source = picture({400, 300});
    QBuffer buffer;
    buffer.setData(encode(source, {}));
    buffer.open(QIODevice::ReadOnly);
    // Another picture than the one planned for (a file replaced since) is not decoded.
    QVERIFY(jpegregion::decodeScaled(buffer, {300, 400}, atLeast).isNull());
    QVERIFY(buffer.seek(0));
    const QImage scaled = jpegregion::decodeScaled(buffer, {400, 300}, atLeast);
    QCOMPARE(scaled.size(), expected);
    QCOMPARE(scaled.format(), QImage::Format_RGB888);
    // The same picture, reduced: the mean of a corner's colour is kept.
    const QImage reference = source.scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QPoint middle(expected.width() / 2, expected.height() / 2);
    QVERIFY(qAbs(qRed(scaled.pixel(middle)) - qRed(reference.pixel(middle))) < 24);
}

QTEST_GUILESS_MAIN(TestJpegRegion)
#include "tst_jpegregion.moc"
