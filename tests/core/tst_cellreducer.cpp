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

QTEST_GUILESS_MAIN(TestCellReducer)
#include "tst_cellreducer.moc"
