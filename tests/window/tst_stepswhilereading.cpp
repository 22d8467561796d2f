#include "windowtesting.h"

#include "background/backgroundwork.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace {

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 10 && std::abs(a.green() - b.green()) <= 10
        && std::abs(a.blue() - b.blue()) <= 10;
}

} // namespace

// Cell steps made while the whole picture of a JPEG is read, once its first cell shows: the window holds
// them, shows the cell they go to decoded by itself, and once the picture is there counts as it would have
// with the steps made after it.
class TestStepsWhileReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void heldStepsShowTheirCellEarly_data();
    void heldStepsShowTheirCellEarly();
    void firstCellApartGoesBeforeTheWholePicture();

private:
    QTemporaryDir m_dir;
};

void TestStepsWhileReading::heldStepsShowTheirCellEarly_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("counter"); // once the steps have run
    QTest::addColumn<int>("cell");
    QTest::newRow("clicks on BtnNEXT") << u"clicks"_s << u"6/16"_s << 5;
    QTest::newRow("Page Down") << u"keys"_s << u"6/16"_s << 5;
    // A click on another control is not foreseen: what comes after it waits for the whole picture.
    QTest::newRow("a click on the thumbnail first") << u"thumbnail, clicks"_s << u"6/16"_s << 5;
}

void TestStepsWhileReading::heldStepsShowTheirCellEarly()
{
    QFETCH(QString, input);
    QFETCH(QString, counter);
    QFETCH(int, cell);
    const bool foreseen = !input.startsWith(u"thumbnail");
    const QString path = gridpicture::save(m_dir, u"steps.jpg"_s, gridpicture::burst(4, 4, {2000, 1500}), 95);
    bool early = false;
    for (int attempt = 0; attempt < 5 && !early; ++attempt) {
        const auto window = showWindow();
        auto *next = control<QPushButton>(*window, "BtnNEXT");
        auto *picNum = control<QLabel>(*window, "labelPicNum");
        bool stepped = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            const bool reading = window->state().FileMax == 0; // the record still without the file
            if (!stepped && reading && cellView(*window)->hasCell()) {
                stepped = true;
                if (!foreseen)
                    QTest::mouseClick(thumbnail(*window), Qt::LeftButton);
                for (int i = 0; i < cell; ++i) {
                    if (input.endsWith(u"keys"))
                        QTest::keyClick(window.get(), Qt::Key_PageDown);
                    else
                        QTest::mouseClick(next, Qt::LeftButton, {}, QPoint(), 0);
                }
            } else if (stepped && reading && picNum->text() == counter) {
                early = true;
                QVERIFY(near(shownColour(*window), cellColour(cell)));
            }
        });
        watch.start(0);
        dragAndDrop(thumbnail(*window), fileUrls({path}), Qt::CopyAction);
        QVERIFY(settle(*window));
        watch.stop();
        if (!stepped)
            continue; // the whole picture came before the first cell could be seen
        QCOMPARE(window->state().PicNum, qint16(cell));
        QCOMPARE(picNum->text(), counter);
        QVERIFY(near(shownColour(*window), cellColour(cell)));
        if (!foreseen) {
            QVERIFY(!early);
            return;
        }
    }
    if (foreseen)
        QVERIFY2(early, "the cell of the steps never showed before the whole picture");
}

// The first cell, decoded apart, shows only until the whole picture's decode has passed its lines: from
// then on the view shows them, the same pixels, and nothing holds the cell apart any more, so that it is
// never held beside the whole picture.
void TestStepsWhileReading::firstCellApartGoesBeforeTheWholePicture()
{
    const QString path = gridpicture::save(m_dir, u"apart.jpg"_s, gridpicture::burst(4, 4, {600, 450}), 95);
    const auto window = showWindow();
    if (window->work().processors() < 2)
        QSKIP("on one processor no cell is decoded apart");
    CellView *view = cellView(*window);
    QImage apart; // a share of the first cell decoded apart, as the view showed it
    Cell lastWhileReading;
    bool apartAlone = false; // whether this share was the last one of it once the view showed another
    connect(view, &CellView::cellChanged, this, [&] {
        if (window->state().FileMax != 0 || !view->hasCell())
            return; // the file is taken: the whole picture shows
        lastWhileReading = view->cell();
        if (apart.isNull())
            apart = view->cell().source;
        else if (view->cell().source.cacheKey() != apart.cacheKey())
            apartAlone = apart.isDetached();
    });
    dragAndDrop(thumbnail(*window), fileUrls({path}), Qt::CopyAction);
    QVERIFY(settle(*window));
    QVERIFY2(!apart.isNull(), "no first cell showed before the whole picture");
    QCOMPARE(window->state().PicNum, qint16(0));
    const QImage &whole = view->cell().source;
    QCOMPARE(lastWhileReading.toImage(), view->cell().toImage());
    QVERIFY2(lastWhileReading.source.constBits() >= whole.constBits()
            && lastWhileReading.source.constBits() < whole.constBits() + whole.sizeInBytes(),
        "the cell shown last before the whole picture was not of its lines");
    QVERIFY(apartAlone);
    // And once the whole picture shows, nothing of the window holds those lines any more.
    QTRY_VERIFY(lastWhileReading.source.isDetached());
}

QTEST_MAIN(TestStepsWhileReading)
#include "tst_stepswhilereading.moc"
