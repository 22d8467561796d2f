/*
 * Drives a ViewerModel by writing grid texts and state fields into it, and checks the cells,
 * counters and cell counts it emits in return. Grid texts take effect only through split(), which
 * either adopts the new grid and emits signals or returns false and leaves the old grid in force.
 * Steps and previews are then judged against that grid. Each test builds its own Viewer, so no
 * state passes from one test or data row to the next. Cell and file numbers are held from zero and
 * shown from one.
 */
#include "viewer/viewermodel.h"

#include <QSignalSpy>
#include <QTest>

#include "modelfixture.h"

using namespace Qt::StringLiterals;
using modelfixture::CellSize;
using modelfixture::describe;
using modelfixture::gridPicture;

// A viewer holding a 4 x 4 picture of file 1 of 3, with spies on all it says.
struct Viewer
{
    // Declaration order matters: the model takes the queue by reference and the spies take the
    // model's address, so each must be built after what it refers to and destroyed before it.
    IntentQueue intents;
    ViewerModel model {intents};
    QSignalSpy shown {&model, &ViewerModel::cellShown};
    QSignalSpy counters {&model, &ViewerModel::countersChanged};
    QSignalSpy cellCount {&model, &ViewerModel::cellCountChanged};
    QSignalSpy cuts {&model, &ViewerModel::cut};

    // The spies are already connected here, so whatever setting the picture emits is recorded too.
    // FileNum 1 of FileMax 3 is what the counters show as "2/3".
    Viewer()
    {
        model.setPicture(gridPicture(1));
        model.state().FileNum = 1;
        model.state().FileMax = 3;
    }
    // A failing QVERIFY returns from this helper only: the failure is recorded, but the calling
    // test goes on.
    void cut(const QString &columns, const QString &rows)
    {
        model.setColumnsText(columns);
        model.setRowsText(rows);
        QVERIFY(model.split());
    }
    // Called just before the action under test, so that later counts hold only what that action
    // emitted.
    void clear()
    {
        shown.clear();
        counters.clear();
        cellCount.clear();
        cuts.clear();
    }
    // At least one cellShown must have been recorded, since last() on an empty spy is invalid. The
    // same holds for lastCounters().
    [[nodiscard]] Cell lastCell() const { return shown.last().at(0).value<Cell>(); }
    [[nodiscard]] QString lastCounters() const
    {
        // The signal carries two texts, the cell's and the file's, joined here as in "11/16 2/3".
        return counters.last().at(0).toString() % u' ' % counters.last().at(1).toString();
    }
};

class TestViewerModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitShowsTheFirstCellWithItsCounters();
    void cellShownIsTheRectangleOfTheWholePicture_data();
    void cellShownIsTheRectangleOfTheWholePicture();
    void steps_data();
    void steps();
    void resplitKeepsTheCellWhereItStillExists_data();
    void resplitKeepsTheCellWhereItStillExists();
    void refusedGridKeepsEverything_data();
    void refusedGridKeepsEverything();
    void previewIsCutAndCentredAsTheTakeWillBe();
};

void TestViewerModel::splitShowsTheFirstCellWithItsCounters()
{
    Viewer v;
    // Separate spies cannot tell which of two signals came first, so all four write into one list.
    QStringList order;
    connect(&v.model, &ViewerModel::cellCountChanged, &v.model, [&] { order << u"count"_s; });
    connect(&v.model, &ViewerModel::cellShown, &v.model, [&] { order << u"cell"_s; });
    connect(&v.model, &ViewerModel::countersChanged, &v.model, [&] { order << u"counters"_s; });
    connect(&v.model, &ViewerModel::cut, &v.model, [&] { order << u"cut"_s; });

    v.cut(u"4"_s, u"4"_s);
    QCOMPARE(v.model.state().MaxNum, 16);
    QCOMPARE(v.model.state().PicNum, 0);
    QCOMPARE(v.cellCount.takeFirst().at(0).toString(), u"16"_s);
    QCOMPARE(describe(v.lastCell()), u"f1c0"_s);
    QCOMPARE(v.lastCounters(), u"1/16 2/3"_s);
    // The view is centred on the new cell once it is shown.
    QCOMPARE(order, QStringList({u"count"_s, u"cell"_s, u"counters"_s, u"cut"_s}));
}

void TestViewerModel::cellShownIsTheRectangleOfTheWholePicture_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("rect");

    QTest::addRow("4x4 end of top row") << QSize(24, 24) << u"4"_s << u"4"_s << 3 << QRect(18, 0, 6, 6);
    QTest::addRow("4x4 second row") << QSize(24, 24) << u"4"_s << u"4"_s << 4 << QRect(0, 6, 6, 6);
    // 27 / 4 and 20 / 3 both give 6, leaving 3 columns and 2 rows of pixels over. Cell 11 is
    // column 3, row 2, so it starts at 18,12.
    QTest::addRow("remainder belongs to no cell")
        << QSize(27, 20) << u"4"_s << u"3"_s << 11 << QRect(18, 12, 6, 6);
    // Halves round to the even number: 2.5 gives 2 columns and 3.5 gives 4 rows, hence cells of 12
    // x 6. Cell 7 is column 1, row 3.
    QTest::addRow("rounded counts") << QSize(24, 24) << u"2.5"_s << u"3.5"_s << 7 << QRect(12, 18, 12, 6);
    // 24 / 100 is 0, so the cells have no width, yet the cut is accepted and cell 99 exists.
    QTest::addRow("more columns than pixels")
        << QSize(24, 24) << u"100"_s << u"1"_s << 99 << QRect(0, 0, 0, 24);
}

void TestViewerModel::cellShownIsTheRectangleOfTheWholePicture()
{
    QFETCH(QSize, picture);
    QFETCH(QString, columns);
    QFETCH(QString, rows);
    QFETCH(int, index);
    QFETCH(QRect, rect);

    Viewer v;
    const QImage whole = gridPicture(1).copy(QRect(QPoint(), picture));
    v.model.setPicture(whole);
    // Set before the cut, because a split keeps an index the new grid still has and so shows this
    // cell at once.
    v.model.state().PicNum = qint16(index);
    v.cut(columns, rows);
    QCOMPARE(v.model.state().PicNum, index);
    QCOMPARE(v.lastCell().rect, rect);
    // The cell is drawn from the one picture, which is not copied for it.
    QCOMPARE(v.lastCell().source.cacheKey(), whole.cacheKey());
}

void TestViewerModel::steps_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("counters");

    QTest::addRow("next") << u"4"_s << 9 << true << u"f1c10"_s << u"11/16 2/3"_s;
    QTest::addRow("previous") << u"4"_s << 9 << false << u"f1c8"_s << u"9/16 2/3"_s;
    QTest::addRow("next from the last wraps") << u"4"_s << 15 << true << u"f1c0"_s << u"1/16 2/3"_s;
    QTest::addRow("previous from the first wraps") << u"4"_s << 0 << false << u"f1c15"_s << u"16/16 2/3"_s;
    QTest::addRow("1x1 next stays") << u"1"_s << 0 << true << u"f1c0"_s << u"1/1 2/3"_s;
    QTest::addRow("1x1 previous stays") << u"1"_s << 0 << false << u"f1c0"_s << u"1/1 2/3"_s;
}

void TestViewerModel::steps()
{
    QFETCH(QString, grid);
    QFETCH(int, from);
    QFETCH(bool, forward);
    QFETCH(QString, cell);
    QFETCH(QString, counters);

    Viewer v;
    // A 1 x 1 cut of a 1 x 1 picture, so that its one cell is cell 0 of the picture.
    if (grid == u"1"_s)
        v.model.setPicture(gridPicture(1, 1, 1));
    v.cut(grid, grid);
    // The step starts from this index, written straight into the state; in a 4 x 4 grid, 9 leads
    // on to 10, shown as "11/16".
    v.model.state().PicNum = qint16(from);
    v.clear();

    forward ? v.model.nextCell() : v.model.previousCell();
    QCOMPARE(describe(v.lastCell()), cell);
    QCOMPARE(v.lastCounters(), counters);
    // Wrapping past either end stays within the file and does not move to its neighbour.
    QCOMPARE(v.model.state().FileNum, 1);
    // A step shows a cell of the grid in force; only a cut centres the view again.
    QCOMPARE(v.cuts.count(), 0);
    QCOMPARE(v.cellCount.count(), 0);
}

void TestViewerModel::resplitKeepsTheCellWhereItStillExists_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("picNum");
    QTest::addColumn<QString>("counters");

    // Nine cells have the indexes 0 to 8, so index 9 falls back to 0 rather than to the last cell.
    QTest::addRow("3x3 has no tenth cell") << u"3"_s << u"3"_s << u"9"_s << 0 << u"1/9 2/3"_s;
    QTest::addRow("5x4 keeps the tenth cell") << u"5"_s << u"4"_s << u"20"_s << 9 << u"10/20 2/3"_s;
    QTest::addRow("same grid") << u"4"_s << u"4"_s << u"16"_s << 9 << u"10/16 2/3"_s;
    QTest::addRow("10 cells: index 9 is the last") << u"5"_s << u"2"_s << u"10"_s << 9 << u"10/10 2/3"_s;
    QTest::addRow("9 cells: index 9 is one past") << u"9"_s << u"1"_s << u"9"_s << 0 << u"1/9 2/3"_s;
    // 32767 is the largest signed 16-bit value, and so the largest count that is accepted.
    QTest::addRow("32767 cells fit") << u"32767"_s << u"1"_s << u"32767"_s << 9 << u"10/32767 2/3"_s;
}

void TestViewerModel::resplitKeepsTheCellWhereItStillExists()
{
    QFETCH(QString, columns);
    QFETCH(QString, rows);
    QFETCH(QString, cells);
    QFETCH(int, picNum);
    QFETCH(QString, counters);

    Viewer v;
    v.cut(u"4"_s, u"4"_s);
    v.model.state().PicNum = 9;
    // The index was written directly into the state, so the counters follow only once the cell is
    // shown again.
    v.model.showCurrentCell();
    QCOMPARE(v.lastCounters(), u"10/16 2/3"_s);
    v.clear();

    v.cut(columns, rows);
    QCOMPARE(v.model.state().PicNum, picNum);
    QCOMPARE(v.lastCounters(), counters);
    QCOMPARE(v.cellCount.last().at(0).toString(), cells);
    QCOMPARE(v.cuts.count(), 1);
}

void TestViewerModel::refusedGridKeepsEverything_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("rows");

    QTest::addRow("200x200 does not fit 16 bits") << u"200"_s << u"200"_s;
    // 182 * 181 is 32942, over the limit of 32767 by 175.
    QTest::addRow("182x181 just over") << u"182"_s << u"181"_s;
    // The signs cancel: the product is 40000, as for 200 x 200.
    QTest::addRow("-200x-200") << u"-200"_s << u"-200"_s;
    // A product that fits, of counts the cutter cannot take.
    QTest::addRow("-2x-3") << u"-2"_s << u"-3"_s;
    QTest::addRow("0 columns") << u"0"_s << u"4"_s;
    QTest::addRow("empty rows") << u"4"_s << QString();
    QTest::addRow("word") << u"four"_s << u"4"_s;
    // Here the column count alone exceeds 16 bits, before it is multiplied.
    QTest::addRow("over 16 bits") << u"40000"_s << u"1"_s;
}

void TestViewerModel::refusedGridKeepsEverything()
{
    QFETCH(QString, columns);
    QFETCH(QString, rows);

    Viewer v;
    v.cut(u"4"_s, u"4"_s);
    v.model.state().PicNum = 9;
    v.model.showCurrentCell();
    v.clear();

    // The refused texts stay in the model while its state keeps the old grid, so the checks below
    // cover both what reads the texts and what reads the state.
    v.model.setColumnsText(columns);
    v.model.setRowsText(rows);
    QVERIFY(!v.model.split());
    QCOMPARE(v.model.state().MaxNum, 16);
    QCOMPARE(v.model.state().PicNum, 9);
    QCOMPARE(v.shown.count(), 0);
    QCOMPARE(v.counters.count(), 0);
    QCOMPARE(v.cellCount.count(), 0);
    QCOMPARE(v.cuts.count(), 0);

    // Nor is a file read next previewed in that grid: its cell would count cells no cut gives.
    QVERIFY(!v.model.nextCut());
    QImage cell(CellSize, CellSize, QImage::Format_RGB32);
    cell.fill(Qt::red);
    v.model.showPreview(cell, 2, 3);
    QCOMPARE(v.shown.count(), 0);
    QCOMPARE(v.counters.count(), 0);
    QCOMPARE(v.cellCount.count(), 0);
    QCOMPARE(v.cuts.count(), 0);

    // Every step stays in the 4 x 4 grid still counted.
    v.model.nextCell();
    QCOMPARE(describe(v.lastCell()), u"f1c10"_s);
    // Cell 10 in four columns is column 2, row 2.
    QCOMPARE(v.lastCell().rect, QRect(2 * CellSize, 2 * CellSize, CellSize, CellSize));
    QCOMPARE(v.lastCounters(), u"11/16 2/3"_s);
    v.model.state().PicNum = 15;
    v.model.nextCell();
    QCOMPARE(v.lastCounters(), u"1/16 2/3"_s);
    v.model.previousCell();
    QCOMPARE(describe(v.lastCell()), u"f1c15"_s);
}

void TestViewerModel::previewIsCutAndCentredAsTheTakeWillBe()
{
    Viewer v;
    v.cut(u"4"_s, u"4"_s);
    // The texts are changed without a split, so the preview has to take its 3 x 2 grid from them
    // while the state still holds 4 x 4.
    v.model.setColumnsText(u"3"_s);
    v.model.setRowsText(u"2"_s);
    v.clear();
    QImage cell(CellSize, 2 * CellSize, QImage::Format_RGB32);
    cell.fill(Qt::red);

    v.model.showPreview(cell, 2, 3);
    QCOMPARE(v.cellCount.count(), 1);
    QCOMPARE(v.cellCount.last().at(0).toString(), u"6"_s);
    QCOMPARE(v.shown.count(), 1);
    // QImage compares by content here, and the rectangle below spans the whole preview, since the
    // image passed in is already a single cell.
    QCOMPARE(v.lastCell().source, cell);
    QCOMPARE(v.lastCell().rect, cell.rect());
    // The preview counts as the first of 3 * 2 cells, and file index 2 of 3 is shown as "3/3",
    // though the state still names file 1.
    QCOMPARE(v.lastCounters(), u"1/6 3/3"_s);
    // The view takes the preview's size: it is centred again, as after a cut.
    QCOMPARE(v.cuts.count(), 1);
    // The record is untouched: the take still cuts from it.
    QCOMPARE(v.model.state().MaxNum, 16);
    QCOMPARE(v.model.state().FileNum, 1);
}

// Runs with a QCoreApplication, which is enough for QImage and signals, so no display is needed.
QTEST_GUILESS_MAIN(TestViewerModel)
#include "tst_viewermodel.moc"
