// Reductions of cells whose pictures have alpha, held unpremultiplied as the loader holds them: averaged
// premultiplied, so that a clear pixel's colour does not bleed into its neighbours.
#include "viewer/cellreducer.h"

#include <QTest>

namespace {

// About half of each reduced pixel is covered by blue, the rest by nothing. A checker of clear red (its
// colour kept, as a PNG may have it) and opaque blue single pixels.
QImage checker(QSize size, QImage::Format format)
{
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, (x + y) % 2 ? qRgba(255, 0, 0, 0) : qRgba(0, 0, 255, 255));
    }
    return picture.convertToFormat(format);
}

} // namespace

class TestCellReducer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void halfClearCheckerAveragesToHalfClearBlue_data();
    void halfClearCheckerAveragesToHalfClearBlue();
    void opaqueCellReducesAsItsWideCopy_data();
    void opaqueCellReducesAsItsWideCopy();
};

void TestCellReducer::halfClearCheckerAveragesToHalfClearBlue_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size"); // reduced
    QTest::addRow("unpremultiplied, averaged over blocks") << int(QImage::Format_ARGB32) << QSize(64, 48);
    QTest::addRow("unpremultiplied, reduced smoothly") << int(QImage::Format_ARGB32) << QSize(256, 192);
    QTest::addRow("premultiplied, averaged over blocks")
        << int(QImage::Format_ARGB32_Premultiplied) << QSize(64, 48);
}

void TestCellReducer::halfClearCheckerAveragesToHalfClearBlue()
{
    QFETCH(int, format);
    QFETCH(QSize, size);
    const QImage picture = checker({640, 480}, QImage::Format(format));
    CellReducer reducer;
    const QImage reduced =
        reducer.reduced({picture, QRect(0, 0, 512, 384)}, size).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(reduced.size(), size);
    for (int y = 1; y < size.height() - 1; ++y) {
        for (int x = 1; x < size.width() - 1; ++x) {
            const QRgb pixel = reduced.pixel(x, y);
            QVERIFY2(qRed(pixel) <= 4 && qBlue(pixel) >= 250 && qAbs(qAlpha(pixel) - 128) <= 2,
                qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(pixel, 8, 16)));
        }
    }
}

void TestCellReducer::opaqueCellReducesAsItsWideCopy_data()
{
    QTest::addColumn<QSize>("size"); // reduced
    QTest::addRow("averaged over blocks") << QSize(40, 30);
    QTest::addRow("averaged over blocks, then smoothly") << QSize(70, 50);
    QTest::addRow("reduced smoothly") << QSize(300, 200);
}

// Opaque pictures are held at three bytes a pixel: a cell of one is reduced as the same cell of the picture
// at four bytes, from within its own rectangle only. (Qt scales 24-bit pixels down by sampling them, which
// on fine detail differs from the average by most of a channel's range.)
void TestCellReducer::opaqueCellReducesAsItsWideCopy()
{
    QFETCH(QSize, size);
    QImage wide(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < wide.height(); ++y) {
        for (int x = 0; x < wide.width(); ++x)
            wide.setPixel(x, y, qRgb((x * 7) % 256, (y * 5 + x) % 256, ((x / 3 + y / 2) % 2) * 255));
    }
    const QImage held = wide.convertToFormat(QImage::Format_RGB888);
    const QRect cell(17, 33, 480, 360);
    CellReducer reducer;
    const QImage reduced = reducer.reduced({held, cell}, size);
    QCOMPARE(reduced.size(), size);
    QCOMPARE(reduced.convertToFormat(QImage::Format_RGB32),
        CellReducer().reduced({wide, cell}, size).convertToFormat(QImage::Format_RGB32));
}

QTEST_GUILESS_MAIN(TestCellReducer)
#include "tst_cellreducer.moc"
