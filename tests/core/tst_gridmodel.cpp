/*
 * Checks how typed column and row counts turn into cuts of a picture. Text goes into the model of
 * a Grid, which corrects or accepts it and has the viewer cut the picture again; the outcome is
 * read from the viewer's state and from signal spies. An edit takes effect before its call
 * returns, so the tests check right after it and run no event loop.
 */
#include "viewer/gridmodel.h"

#include <QSignalSpy>
#include <QTest>

#include "modelfixture.h"
#include "viewer/viewermodel.h"

using namespace Qt::StringLiterals;
using modelfixture::CellSize;
using modelfixture::gridPicture;

// A grid over a viewer that holds a 4 x 4 picture, already cut 4 x 4.
struct Grid
{
    // Declaration order matters: the viewer is built on the queue, the model on both, and the
    // spies listen to the viewer, so each member must follow those it refers to.
    IntentQueue intents;
    ViewerModel viewer {intents};
    GridModel model {viewer, intents};
    QSignalSpy shown {&viewer, &ViewerModel::cellShown};
    QSignalSpy cuts {&viewer, &ViewerModel::cut};

    // The spies already listen when this body runs, so they are cleared last; a test then counts
    // only the cuts of its own edits.
    Grid()
    {
        viewer.setPicture(gridPicture(0));
        viewer.state().FileMax = 1;
        viewer.split();
        shown.clear();
        cuts.clear();
    }
    void edit(bool columns, const QString &text)
    {
        columns ? model.columnsEdited(text) : model.rowsEdited(text);
    }
    // Needs at least one cell shown since the last clear, as last() on an empty spy is not
    // allowed.
    [[nodiscard]] QSize lastCellSize() const { return shown.last().at(0).value<Cell>().size(); }
};

class TestGridModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries_data();
    void entries();
    void typingOneThenTwoCutsTwice();
    void correctionIsCutBeforeTheOuterRunGoesOn();
    void gridTooLargeKeepsTheTextAndThePreviousCut();
    void lock();
};

void TestGridModel::entries_data()
{
    QTest::addColumn<bool>("columns");
    QTest::addColumn<QString>("text");
    // True where the model must replace the text by "1"; count is then the count in use after that
    // replacement.
    QTest::addColumn<bool>("corrected");
    QTest::addColumn<int>("count");

    for (const bool columns : {true, false}) {
        const char *axis = columns ? "columns" : "rows";
        QTest::addRow("%s: empty", axis) << columns << QString() << true << 1;
        QTest::addRow("%s: blanks", axis) << columns << u"  "_s << true << 1;
        QTest::addRow("%s: 0", axis) << columns << u"0"_s << true << 1;
        QTest::addRow("%s: negative", axis) << columns << u"-3"_s << true << 1;
        // Halves go to the even neighbour: 0.5 gives 0, which is no usable count and so ends as 1,
        // while 2.5 gives 2 and 3.5 gives 4.
        QTest::addRow("%s: 0.5 rounds to 0", axis) << columns << u"0.5"_s << true << 1;
        QTest::addRow("%s: word", axis) << columns << u"abc"_s << true << 1;
        // One more than 32767, the largest signed 16-bit number.
        QTest::addRow("%s: over 16 bits", axis) << columns << u"32768"_s << true << 1;
        QTest::addRow("%s: 1", axis) << columns << u"1"_s << false << 1;
        QTest::addRow("%s: 2.5 cuts 2", axis) << columns << u"2.5"_s << false << 2;
        QTest::addRow("%s: 3.5 cuts 4", axis) << columns << u"3.5"_s << false << 4;
        QTest::addRow("%s: 1.5 cuts 2", axis) << columns << u"1.5"_s << false << 2;
        QTest::addRow("%s: blanks around", axis) << columns << u" 2 "_s << false << 2;
        // Above the spinner's bound, typed by hand: used as it is.
        QTest::addRow("%s: 48", axis) << columns << u"48"_s << false << 48;
    }
}

void TestGridModel::entries()
{
    QFETCH(bool, columns);
    QFETCH(QString, text);
    QFETCH(bool, corrected);
    QFETCH(int, count);

    Grid g;
    QSignalSpy correctedSpy(&g.model, columns ? &GridModel::columnsCorrected : &GridModel::rowsCorrected);
    // A bad entry in one box must leave the text of the other alone.
    QSignalSpy otherCorrected(&g.model, columns ? &GridModel::rowsCorrected : &GridModel::columnsCorrected);
    QSignalSpy accepted(&g.model, columns ? &GridModel::columnsAccepted : &GridModel::rowsAccepted);

    g.edit(columns, text);
    if (corrected) {
        QCOMPARE(correctedSpy.count(), 1);
        QCOMPARE(correctedSpy.at(0).at(0).toString(), u"1"_s);
    } else {
        QCOMPARE(correctedSpy.count(), 0);
    }
    QCOMPARE(otherCorrected.count(), 0);
    // The spinner counts on from the count in use.
    QCOMPARE(accepted.count(), 1);
    // Holds for corrected text too: "abc" is announced once, as 1.
    QCOMPARE(accepted.at(0).at(0).toInt(), count);

    // The picture is 4 x 4 cells wide and high; the other box still reads 4.
    const int side = 4 * CellSize;
    QCOMPARE(g.viewer.state().MaxNum, 4 * count);
    // Integer division drops the remainder, so a count larger than the side in pixels expects a
    // cell of zero extent along that axis.
    QCOMPARE(g.lastCellSize(), columns ? QSize(side / count, CellSize) : QSize(CellSize, side / count));
}

void TestGridModel::typingOneThenTwoCutsTwice()
{
    Grid g;
    g.model.columnsEdited(u"1"_s);
    QCOMPARE(g.viewer.state().MaxNum, 4);
    QCOMPARE(g.shown.last().at(0).value<Cell>().rect, QRect(0, 0, 4 * CellSize, CellSize));
    // Typing 12 arrives as "1" and then "12", and each step is cut at once: first 1 x 4 = 4 cells,
    // then 12 x 4 = 48.
    g.model.columnsEdited(u"12"_s);
    QCOMPARE(g.viewer.state().MaxNum, 48);
    QCOMPARE(g.shown.last().at(0).value<Cell>().rect, QRect(0, 0, 2, CellSize));
    QCOMPARE(g.cuts.count(), 2);
}

void TestGridModel::correctionIsCutBeforeTheOuterRunGoesOn()
{
    Grid g;
    QStringList log;
    // These listeners only write to the log, so the second cut seen below comes from the model
    // itself and not from a box that sends the text back.
    connect(
        &g.model, &GridModel::rowsCorrected, &g.model, [&](const QString &t) { log << u"corrected "_s + t; });
    connect(&g.model, &GridModel::rowsAccepted, &g.model,
        [&](int count) { log << u"accepted "_s + QString::number(count); });
    connect(&g.viewer, &ViewerModel::cellCountChanged, &g.model,
        [&](const QString &t) { log << u"cells "_s + t; });
    connect(&g.viewer, &ViewerModel::cut, &g.model, [&] { log << u"cut"_s; });

    g.model.rowsEdited(u"x"_s);
    // The written "1" is an edit of its own that cuts 4 x 1; then the outer edit cuts again with it.
    QCOMPARE(log,
        QStringList({u"corrected 1"_s, u"accepted 1"_s, u"cells 4"_s, u"cut"_s, u"cells 4"_s, u"cut"_s}));
    QCOMPARE(g.lastCellSize(), QSize(CellSize, 4 * CellSize));
}

void TestGridModel::gridTooLargeKeepsTheTextAndThePreviousCut()
{
    Grid g;
    QSignalSpy corrected(&g.model, &GridModel::rowsCorrected);
    g.model.columnsEdited(u"200"_s);
    QCOMPARE(g.viewer.state().MaxNum, 800);
    // Cleared so that the zero counts below speak for the rows edit alone.
    g.shown.clear();
    g.cuts.clear();

    // 200 x 200 would be 40000 cells, which is refused as a whole: no correction, no new cut, and
    // the 800 cells of 200 x 4 stay.
    g.model.rowsEdited(u"200"_s);
    QCOMPARE(corrected.count(), 0);
    QCOMPARE(g.viewer.state().MaxNum, 800);
    QCOMPARE(g.shown.count(), 0);
    QCOMPARE(g.cuts.count(), 0);
    // The rows text stays 200: narrowing the columns to fit cuts 100 x 200.
    g.model.columnsEdited(u"100"_s);
    QCOMPARE(g.viewer.state().MaxNum, 20000);
}

void TestGridModel::lock()
{
    Grid g;
    QSignalSpy locked(&g.model, &GridModel::lockedChanged);
    QVERIFY(!g.model.isLocked());
    g.model.setLocked(true);
    QVERIFY(g.model.isLocked());
    g.model.setLocked(false);
    QVERIFY(!g.model.isLocked());
    // One signal for each of the two changes, carrying the new state.
    QCOMPARE(locked.count(), 2);
    QCOMPARE(locked.at(0).at(0).toBool(), true);
    QCOMPARE(locked.at(1).at(0).toBool(), false);
}

QTEST_GUILESS_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
