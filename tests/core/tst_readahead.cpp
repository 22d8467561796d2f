#include "files/filelistmodel.h"

#include <QTest>

#include "modelfixture.h"

using namespace Qt::StringLiterals;
using Direction = PictureSource::Direction;

namespace {

// A picture of the given size whose pixels are never written: the memory is only reserved, and the
// model only counts its bytes.
QImage largePicture(int width, int height)
{
    return QImage(width, height, QImage::Format_RGB32);
}

bool isReadAhead(const PictureSource::Request &request, qint16 from)
{
    return request.direction == Direction::Forward && request.fileNum == from && !request.firstCell;
}

} // namespace

// The next file is read ahead of the step forward once a file is shown and nothing else is read, while
// the picture shown and the one read ahead stay within FileListModel::AheadBudget.
class TestReadAhead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theNextFileIsReadOnceTheFileIsShown();
    void aStepForwardTakesTheFileReadAhead();
    void aFileChangedWhileAStepWaitedIsReadAgain();
    void aNewListLetsGoOfTheReadAhead_data();
    void aNewListLetsGoOfTheReadAhead();
    void picturesBeyondTheBudgetAreNotReadAhead_data();
    void picturesBeyondTheBudgetAreNotReadAhead();
    void framesCountInTheBudget_data();
    void framesCountInTheBudget();
};

void TestReadAhead::theNextFileIsReadOnceTheFileIsShown()
{
    HeldModels m;
    const QList<ListedFile> files = m.list({I, L, I, L});
    m.files.takeDrop(files);
    QCOMPARE(m.source.held.size(), 1); // the drop's own search: nothing beside it
    m.source.finish();
    QVERIFY(m.intents.isIdle());
    QCOMPARE(m.state().FileNum, 1);
    // The search a step forward from the file shown makes, in the same list, without a first cell.
    QCOMPARE(m.source.held.size(), 1);
    const PictureSource::Request &ahead = m.source.held.first().request;
    QVERIFY(isReadAhead(ahead, 1));
    QCOMPARE(ahead.files, files);
    QCOMPARE(ahead.fileMax, 4);
    m.loader.loads.clear();
    m.source.finish();
    QCOMPARE(m.loader.loads, (QList<QByteArray> {"f2", "f3"}));
    // Held, and nothing more is read: not the same file again.
    QVERIFY(m.source.held.isEmpty());
    QCOMPARE(m.screen(), u"f1c0 1/16 2/4"_s);
}

void TestReadAhead::aStepForwardTakesTheFileReadAhead()
{
    Models m;
    m.drop({L, I, L, L});
    m.viewer.nextCell();
    m.clearSpies();
    m.source.searches.clear();
    const int checks = m.source.checks;

    m.files.showNextFile();
    // Whole at once: no search of its own (no first cell), only the stamps of what was read checked.
    QCOMPARE(m.loader.loads, QList<QByteArray> {"f3"}); // the read-ahead from the file taken
    QCOMPARE(m.source.checks, checks + 1);
    QCOMPARE(m.source.searches.size(), 1);
    QVERIFY(isReadAhead(m.source.searches.first(), 2));
    QCOMPARE(m.screen(), u"f2c0 1/16 3/4"_s);
    QCOMPARE(m.viewer.picture(), modelfixture::gridPicture(2));
    QCOMPARE(m.shown.count(), 1); // no preview before it
    QCOMPARE(m.state().FileNum, 2);

    // The file before is let go of once the step has shown the new one.
    QCOMPARE(m.source.released.last(), modelfixture::gridPicture(0));
}

// The step forward comes while the read-ahead reads its file, which changes once read: what the step
// takes is what a search of its own, made when the step came, would read.
void TestReadAhead::aFileChangedWhileAStepWaitedIsReadAgain()
{
    HeldModels m;
    m.drop({L, L});
    m.source.finish();
    m.files.showNextFile(); // waits for the read-ahead under way
    QCOMPARE(m.source.held.size(), 1);
    const modelfixture::HeldSource::Held ahead = m.source.held.takeFirst();
    const PictureSource::Result read = m.loader.search(ahead.request);
    m.loader.results.insert("f1", {L, modelfixture::gridPicture(5)});
    m.loader.stamps.insert("f1", {true, 99, 1});
    ahead.handlers.done(read);
    QVERIFY(!m.intents.isIdle());
    QCOMPARE(m.source.held.size(), 1);
    QVERIFY(m.source.held.first().request.firstCell); // the step's own search
    m.source.finish();
    QCOMPARE(m.screen(), u"f5c0 1/16 2/2"_s);
    QVERIFY(m.intents.isIdle());
}

void TestReadAhead::aNewListLetsGoOfTheReadAhead_data()
{
    QTest::addColumn<bool>("answered"); // the read-ahead had ended before the new list came
    QTest::addColumn<bool>("reset"); // the reset rather than a drop
    QTest::addRow("drop, read-ahead held") << true << false;
    QTest::addRow("drop, read-ahead under way") << false << false;
    QTest::addRow("reset, read-ahead held") << true << true;
    QTest::addRow("reset, read-ahead under way") << false << true;
}

void TestReadAhead::aNewListLetsGoOfTheReadAhead()
{
    QFETCH(bool, answered);
    QFETCH(bool, reset);

    HeldModels m;
    modelfixture::HeldSource &source = m.source;
    m.drop({L, L});
    source.finish();
    const quint64 ahead = source.held.first().id;
    if (answered)
        source.finish();
    QCOMPARE(source.held.size(), answered ? 0 : 1);
    const qsizetype releasedBefore = source.released.size();

    if (reset)
        m.files.firstFile();
    else
        m.files.takeDrop(m.list({I, L, L}));
    // A search of its own: the read-ahead is no answer to it.
    QCOMPARE(source.held.size(), 1);
    QVERIFY(source.held.first().request.firstCell);
    if (!answered)
        QCOMPARE(source.cancelled, QList<quint64> {ahead});
    else // its picture is let go of before the new search reads anything
        QCOMPARE(source.released.mid(releasedBefore), QList<QImage> {modelfixture::gridPicture(1)});
    source.finish();
    // The read-ahead from the file taken, in the list taken.
    QCOMPARE(source.held.size(), 1);
    QVERIFY(isReadAhead(source.held.first().request, reset ? 0 : 1));
    QCOMPARE(source.held.first().request.files, m.state().FileList);
    source.finish();
    m.files.showNextFile();
    QCOMPARE(m.screen(), reset ? u"f1c0 1/16 2/2"_s : u"f2c0 1/16 3/3"_s);
}

void TestReadAhead::picturesBeyondTheBudgetAreNotReadAhead_data()
{
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("next");
    QTest::addColumn<bool>("searched"); // the next file is read ahead
    QTest::addColumn<bool>("held"); // and kept for the step forward

    static_assert(FileListModel::AheadBudget == qint64(512) << 20);
    // Pictures of 4 bytes a pixel: 8192 x 8192 take half the budget.
    QTest::addRow("both small") << QSize(24, 24) << QSize(24, 24) << true << true;
    QTest::addRow("half shown, the rest next") << QSize(8192, 8192) << QSize(8192, 8192) << true << true;
    QTest::addRow("more than half shown") << QSize(8192, 8193) << QSize(24, 24) << false << false;
    QTest::addRow("the largest shown") << QSize(16384, 16384) << QSize(24, 24) << false << false;
    QTest::addRow("next one line over") << QSize(8192, 8192) << QSize(8192, 8193) << true << false;
    QTest::addRow("the largest next") << QSize(24, 24) << QSize(16384, 16384) << true << false;
}

void TestReadAhead::picturesBeyondTheBudgetAreNotReadAhead()
{
    QFETCH(QSize, shown);
    QFETCH(QSize, next);
    QFETCH(bool, searched);
    QFETCH(bool, held);

    Models m;
    const QList<ListedFile> files = m.list({L, L});
    const QImage nextPicture = largePicture(next.width(), next.height());
    m.loader.results.insert("f0", {L, largePicture(shown.width(), shown.height())});
    m.loader.results.insert("f1", {L, nextPicture});
    m.files.takeDrop(files);
    QCOMPARE(m.source.searches.size(), searched ? 2 : 1);
    if (searched)
        QVERIFY(isReadAhead(m.source.searches.last(), 0));
    // One too large to be held beside the picture shown is let go of at once.
    QCOMPARE(!m.source.released.isEmpty() && m.source.released.last() == nextPicture, searched && !held);

    m.loader.loads.clear();
    m.files.showNextFile();
    QCOMPARE(m.state().FileNum, 1);
    QCOMPARE(m.viewer.picture(), nextPicture);
    // Read again by the step, with its first cell, unless it was held.
    QCOMPARE(m.loader.loads, held ? QList<QByteArray>() : QList<QByteArray> {"f1"});
    QCOMPARE(m.source.searches.at(searched ? 2 : 1).firstCell.has_value(), !held);
}

void TestReadAhead::framesCountInTheBudget_data()
{
    QTest::addColumn<int>("shownFrames"); // frames of 8192 x 4096 (128 MiB each) beside a small picture
    QTest::addColumn<int>("nextFrames");
    QTest::addColumn<bool>("searched");
    QTest::addColumn<bool>("held");
    QTest::addRow("within") << 1 << 2 << true << true;
    QTest::addRow("more than half shown") << 3 << 0 << false << false;
    QTest::addRow("next beyond beside the shown") << 1 << 3 << true << false;
}

void TestReadAhead::framesCountInTheBudget()
{
    QFETCH(int, shownFrames);
    QFETCH(int, nextFrames);
    QFETCH(bool, searched);
    QFETCH(bool, held);

    Models m;
    const QList<ListedFile> files = m.list({L, L});
    const auto frames = [](int count) {
        Frames result;
        for (int i = 0; i < count; ++i)
            result.append({largePicture(8192, 4096), 100});
        return result;
    };
    m.loader.results["f0"].frames = frames(shownFrames);
    m.loader.results["f1"].frames = frames(nextFrames);
    m.files.showFramesAsCells(true);
    m.files.takeDrop(files);
    QCOMPARE(m.source.searches.size(), searched ? 2 : 1);
    m.loader.loads.clear();
    m.files.showNextFile();
    QCOMPARE(m.state().FileNum, 1);
    QCOMPARE(m.loader.loads, held ? QList<QByteArray>() : QList<QByteArray> {"f1"});
}

QTEST_GUILESS_MAIN(TestReadAhead)
#include "tst_readahead.moc"
