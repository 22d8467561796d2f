#include <QRandomGenerator>
#include <QTest>

#include "modelfixture.h"
#include "viewer/cellforesight.h"

using namespace Qt::StringLiterals;
using Kind = Foreseen::Kind;
using Target = cellforesight::Target;

namespace {

// The cell of file 0 of the fixture, as its first cell's decode would give it alone.
QImage cellAlone(int cell, int columns = 4, int rows = 4)
{
    const QImage whole = modelfixture::gridPicture(0, columns, rows);
    const QRect rect = PictureClip::cellRect(whole.size(), columns, rows, cell);
    return whole.copy(rect);
}

// A drop of one file read by a held source, with its first cell shown.
struct Previewing : HeldModels
{
    Previewing()
    {
        drop({L});
        source.held.first().handlers.firstCell(0, cellAlone(0));
        clearSpies();
    }
    [[nodiscard]] const PictureSource::Handlers &handlers() const { return source.held.first().handlers; }
};

} // namespace

class TestCellSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foresightFollowsTheModels_data();
    void foresightFollowsTheModels();
    void foresightStopsWhereItCannotSee_data();
    void foresightStopsWhereItCannotSee();
    void stepDuringTheReadingShowsItsCellAlone();
    void cellOfAStepUndoneIsNotShown();
    void cellsFromThePicturesLinesTakeTheirPlace();
    void recutDuringTheReadingShowsTheNewGridsCell();
    void cellsStopWithTheReading();
    void heldTickStepsOnlyWhilePlaying();
};

void TestCellSteps::foresightFollowsTheModels_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("playing");
    for (quint32 seed = 1; seed <= 30; ++seed)
        QTest::addRow("seed %u%s", seed, seed % 3 ? "" : ", playing") << seed << (seed % 3 == 0);
}

// Random foreseen intents, run by the models one after the other once the file is taken, end where the
// foresight says.
void TestCellSteps::foresightFollowsTheModels()
{
    QFETCH(quint32, seed);
    QFETCH(bool, playing);
    QRandomGenerator random(seed);
    Models m;
    m.drop({L});
    if (playing)
        m.playback.toggle();
    const cellforesight::Start start {m.viewer.columnsText(), m.viewer.rowsText(), playing};
    static const QStringList texts {
        u"1"_s, u"2"_s, u"3"_s, u"5"_s, u"0"_s, u""_s, u"x"_s, u"300"_s, u"2.5"_s};
    std::vector<Foreseen> intents;
    for (int i = 0; i < 40; ++i) {
        const int roll = random.bounded(6);
        const Kind kind = std::array {Kind::NextCell, Kind::PreviousCell, Kind::Tick, Kind::ColumnsText,
            Kind::RowsText, Kind::Nothing}[size_t(roll)];
        const QString text = texts.at(random.bounded(texts.size()));
        if (kind == Kind::Tick && playing && m.state().PicNum + 1 >= m.state().MaxNum)
            break; // on into the next file: beyond the foresight
        intents.push_back({kind, text});
        switch (kind) {
        case Kind::NextCell:
            m.viewer.nextCell();
            break;
        case Kind::PreviousCell:
            m.viewer.previousCell();
            break;
        case Kind::Tick:
            m.playback.tick();
            break;
        case Kind::ColumnsText:
            m.grid.columnsEdited(text);
            break;
        case Kind::RowsText:
            m.grid.rowsEdited(text);
            break;
        default:
            break;
        }
        const std::optional<Target> target = cellforesight::follow(start, intents);
        QVERIFY(target);
        QCOMPARE(target->cell, m.state().PicNum);
        QCOMPARE(target->grid.columns, qint16(m.viewer.clip().columns()));
        QCOMPARE(target->grid.rows, qint16(m.viewer.clip().rows()));
    }
}

void TestCellSteps::foresightStopsWhereItCannotSee_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QList<Kind>>("intents");
    QTest::addColumn<int>("cell");
    QTest::newRow("steps wrap") << false << QList {Kind::PreviousCell, Kind::PreviousCell} << 14;
    QTest::newRow("up to the unknown")
        << false << QList {Kind::NextCell, Kind::Unknown, Kind::NextCell, Kind::NextCell} << 1;
    QTest::newRow("a tick while stopped is none") << false << QList {Kind::Tick, Kind::NextCell} << 1;
    QTest::newRow("ticks while playing") << true << QList {Kind::Tick, Kind::Nothing, Kind::Tick} << 2;
    QTest::newRow("a tick into the next file")
        << true << QList {Kind::PreviousCell, Kind::Tick, Kind::PreviousCell} << 15;
}

void TestCellSteps::foresightStopsWhereItCannotSee()
{
    QFETCH(bool, playing);
    QFETCH(QList<Kind>, intents);
    QFETCH(int, cell);
    std::vector<Foreseen> queued;
    for (const Kind kind : intents)
        queued.push_back({kind, {}});
    const std::optional<Target> target = cellforesight::follow({u"4"_s, u"4"_s, playing}, queued);
    QVERIFY(target);
    QCOMPARE(target->cell, cell);
    QVERIFY(!cellforesight::follow({u"4"_s, u"x"_s, playing}, queued)); // no grid, no cut, no cell
}

void TestCellSteps::stepDuringTheReadingShowsItsCellAlone()
{
    Previewing m;
    for (int i = 0; i < 5; ++i)
        m.viewer.nextCell();
    // Each step asks for the cell it goes to, of the entry shown.
    QCOMPARE(m.source.asks.size(), 5);
    const modelfixture::HeldSource::Ask ask = m.source.asks.last();
    QCOMPARE(ask.index, 0);
    QCOMPARE(ask.at.cell, 5);
    QCOMPARE(ask.at.grid, (CellGrid {4, 4}));
    QCOMPARE(ask.reading, m.source.held.first().id);

    m.handlers().cell(0, ask.at, cellAlone(5));
    QCOMPARE(m.screen(), u"f0c5 6/16 1/1"_s);
    QCOMPARE(m.state().PicNum, 0); // only shown: the steps still wait
    m.source.finish();
    QCOMPARE(m.screen(), u"f0c5 6/16 1/1"_s);
    QCOMPARE(m.state().PicNum, 5);
}

void TestCellSteps::cellOfAStepUndoneIsNotShown()
{
    Previewing m;
    m.viewer.nextCell();
    const Target first = m.source.asks.last().at;
    m.viewer.nextCell();
    m.viewer.previousCell();
    m.viewer.previousCell();
    // Back on the cell shown: nothing more to ask for, and what the earlier asks bring is not shown.
    QCOMPARE(m.source.asks.size(), 3);
    QCOMPARE(m.source.asks.last().at.cell, 1);
    m.handlers().cell(0, first, cellAlone(1));
    m.handlers().cell(0, m.source.asks.last().at, cellAlone(2));
    QVERIFY(m.shown.isEmpty());
    // Nor does a cell of another entry than the one shown.
    m.viewer.nextCell();
    m.handlers().cell(1, m.source.asks.last().at, cellAlone(1));
    QVERIFY(m.shown.isEmpty());
}

// A cell from the lines of the whole picture decoded so far stands for the one shown, or for the one the
// steps go to, as soon as it comes; once the file is taken the source gets the lines back to let go of.
void TestCellSteps::cellsFromThePicturesLinesTakeTheirPlace()
{
    Previewing m;
    m.viewer.nextCell(); // cell 1 asked for, still on its way
    const QImage lines = modelfixture::gridPicture(0, 4, 4); // here all of them
    const auto fromLines = [&lines](int cell) {
        return Cell {lines, PictureClip::cellRect(lines.size(), 4, 4, cell)};
    };
    const auto shownFrom = [&m] {
        return m.shown.last().at(0).value<Cell>().source.cacheKey();
    };
    m.handlers().cellInPicture(0, {{4, 4}, 0}, fromLines(0));
    QCOMPARE(m.screen(), u"f0c0 1/16 1/1"_s);
    QCOMPARE(shownFrom(), lines.cacheKey());
    m.handlers().cellInPicture(0, {{4, 4}, 3}, fromLines(3)); // neither shown nor gone to
    QCOMPARE(m.screen(), u"f0c0 1/16 1/1"_s);
    m.handlers().cellInPicture(0, m.source.asks.last().at, fromLines(1));
    QCOMPARE(m.screen(), u"f0c1 2/16 1/1"_s);
    QCOMPARE(shownFrom(), lines.cacheKey());
    const auto linesLetGo = [&m, &lines] {
        return std::count_if(m.source.released.begin(), m.source.released.end(),
            [&lines](const QImage &picture) { return picture.cacheKey() == lines.cacheKey(); });
    };
    QCOMPARE(linesLetGo(), 1); // the share of the cell shown before, once the next one showed
    m.source.finish();
    QCOMPARE(m.screen(), u"f0c1 2/16 1/1"_s);
    QCOMPARE(linesLetGo(), 2);
}

void TestCellSteps::recutDuringTheReadingShowsTheNewGridsCell()
{
    Previewing m;
    QSignalSpy cellCount(&m.viewer, &ViewerModel::cellCountChanged);
    QSignalSpy cuts(&m.viewer, &ViewerModel::cut);
    for (int i = 0; i < 6; ++i)
        m.viewer.nextCell();
    m.grid.columnsEdited(u"2"_s); // 2 x 4: cell 6 stays
    const Target at = m.source.asks.last().at;
    QCOMPARE(at.grid, (CellGrid {2, 4}));
    QCOMPARE(at.cell, 6);
    m.handlers().cell(0, at, cellAlone(6, 2, 4));
    QCOMPARE(m.counters.last().at(0).toString(), u"7/8"_s);
    QCOMPARE(cellCount.last().at(0).toString(), u"8"_s);
    QCOMPARE(cuts.size(), 1); // centred on the new cell's size
    m.grid.columnsEdited(u"1"_s); // 1 x 4: cell 6 is gone, the first cell is shown
    QCOMPARE(m.source.asks.last().at.cell, 0);
    m.source.finish();
    QCOMPARE(m.state().PicNum, 0);
    QCOMPARE(m.state().MaxNum, 4);
}

void TestCellSteps::cellsStopWithTheReading()
{
    // A refusal withdraws the cell of a step as it withdraws the first; after the end of the reading no
    // cell of it is shown, nor asked for.
    Previewing m;
    m.viewer.nextCell();
    const PictureSource::Handlers handlers = m.handlers();
    handlers.cell(0, m.source.asks.last().at, cellAlone(1));
    QCOMPARE(m.lastShown(), u"f0c1"_s);
    handlers.refused(0);
    QCOMPARE(m.screen(), u"empty 1/1 1/1"_s); // what the record held before the drop
    m.viewer.nextCell();
    QCOMPARE(m.source.asks.size(), 1);
    m.source.finish();
    m.clearSpies();
    handlers.cell(0, {{4, 4}, 2}, cellAlone(2));
    QVERIFY(m.shown.isEmpty());
}

void TestCellSteps::heldTickStepsOnlyWhilePlaying()
{
    Previewing stopped;
    stopped.playback.tick();
    QVERIFY(stopped.source.asks.isEmpty());

    // The reset while playing reads the first file again, whose first cell shows: the tick behind it goes
    // on to its second cell.
    HeldModels m;
    m.drop({L});
    m.source.finish();
    m.playback.toggle();
    m.files.firstFile();
    QVERIFY(m.source.held.last().request.firstCell);
    m.source.held.last().handlers.firstCell(0, cellAlone(0));
    m.playback.tick();
    QCOMPARE(m.source.asks.size(), 1);
    QCOMPARE(m.source.asks.last().at.cell, 1);
}

QTEST_GUILESS_MAIN(TestCellSteps)
#include "tst_cellsteps.moc"
