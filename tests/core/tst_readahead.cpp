#include "files/filelistmodel.h"

#include <QTest>

#include "modelfixture.h"

using namespace Qt::StringLiterals;
using Direction = PictureSource::Direction;

namespace {

bool isReadAhead(const PictureSource::Request &request, qint16 from, Direction direction = Direction::Forward)
{
    return request.direction == direction && request.fileNum == from && !request.firstCell;
}

void answerAllHeld(modelfixture::HeldSource &source)
{
    while (!source.held.isEmpty())
        source.finish();
}

} // namespace

// The next file and then the previous one are read ahead of the steps onto them once a file is shown and
// nothing else is read, while the picture shown and those read ahead stay within FileListModel::AheadBudget.
class TestReadAhead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theNeighboursAreReadOnceTheFileIsShown();
    void aStepForwardTakesTheFileReadAhead();
    void aStepBackTakesTheFileReadAhead_data();
    void aStepBackTakesTheFileReadAhead();
    void aFileChangedWhileAStepWaitedIsReadAgain();
    void aNewListLetsGoOfTheReadAhead_data();
    void aNewListLetsGoOfTheReadAhead();
};

void TestReadAhead::theNeighboursAreReadOnceTheFileIsShown()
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
    // Then, once it has ended, the one a step back makes.
    QCOMPARE(m.source.held.size(), 1);
    QVERIFY(isReadAhead(m.source.held.first().request, 1, Direction::Backward));
    m.source.finish();
    QCOMPARE(m.loader.loads, (QList<QByteArray> {"f2", "f3", "f0"}));
    // Both held, and nothing more is read: not the same files again.
    QVERIFY(m.source.held.isEmpty());
    QVERIFY(m.source.cancelled.isEmpty());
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
    // Then the read-ahead from the file taken, both ways.
    QCOMPARE(m.loader.loads, (QList<QByteArray> {"f3", "f1", "f0"}));
    QCOMPARE(m.source.checks, checks + 1);
    QCOMPARE(m.source.searches.size(), 2);
    QVERIFY(isReadAhead(m.source.searches.first(), 2));
    QVERIFY(isReadAhead(m.source.searches.last(), 2, Direction::Backward));
    QCOMPARE(m.screen(), u"f2c0 1/16 3/4"_s);
    QCOMPARE(m.viewer.picture(), modelfixture::gridPicture(2));
    QCOMPARE(m.shown.count(), 1); // no preview before it
    QCOMPARE(m.state().FileNum, 2);

    // The file before is let go of once the step has shown the new one.
    QCOMPARE(m.source.released.last(), modelfixture::gridPicture(0));
}

void TestReadAhead::aStepBackTakesTheFileReadAhead_data()
{
    QTest::addColumn<int>("answered"); // read-ahead searches from the file shown answered before the step
    QTest::addColumn<bool>("changed"); // the previous file changes on disk before the step is answered
    // With the next file still read, the previous one is not under way: the step searches for itself.
    QTest::addRow("next under way") << 0 << false;
    QTest::addRow("previous under way") << 1 << false;
    QTest::addRow("both held") << 2 << false;
    QTest::addRow("previous under way, changed") << 1 << true;
    QTest::addRow("both held, changed") << 2 << true;
}

// Ctrl+Page Up, or the button: the previous file read ahead is taken whole at once once its stamps are
// checked, and the next one, which serves no step from the file taken, is let go of.
void TestReadAhead::aStepBackTakesTheFileReadAhead()
{
    QFETCH(int, answered);
    QFETCH(bool, changed);

    HeldModels m;
    m.drop({L, I, L, L});
    m.source.finish();
    m.files.showNextFile();
    m.source.finish(); // f2 read ahead, taken; then the read-ahead from it
    QCOMPARE(m.state().FileNum, 2);
    for (int i = 0; i < answered; ++i)
        m.source.finish();
    const QList<quint64> underWay =
        answered < 2 ? QList<quint64> {m.source.held.first().id} : QList<quint64>();
    const qsizetype released = m.source.released.size();
    m.viewer.nextCell();
    int ownSearches = 0;
    m.source.started = [&ownSearches](const PictureSource::Request &request) {
        ownSearches += request.firstCell ? 1 : 0;
    };
    const auto change = [&m] {
        m.loader.results.insert("f0", {L, modelfixture::gridPicture(5)});
        m.loader.stamps.insert("f0", {true, 99, 1});
    };
    if (changed && answered == 2)
        change();

    m.files.showPreviousFile();
    if (answered == 1) {
        QVERIFY(!m.intents.isIdle()); // waits for the previous file's search, which is the one it needs
        QCOMPARE(m.source.held.size(), 1);
        // Read before the change, answered after it: the step checks the stamps of what it read.
        const modelfixture::HeldSource::Held ahead = m.source.held.takeFirst();
        const PictureSource::Result read = m.loader.search(ahead.request);
        if (changed)
            change();
        ahead.handlers.done(read);
    }
    if (answered == 0)
        QCOMPARE(m.source.cancelled, underWay); // the next file's search, no use to the step
    else
        QVERIFY(m.source.cancelled.isEmpty());
    if (answered > 0) // the next file, held, is let go of as soon as the step has the previous one
        QCOMPARE(m.source.released.mid(released).first(), modelfixture::gridPicture(3));
    // A search of its own, with its first cell, unless it is served and nothing changed.
    const bool served = answered > 0 && !changed;
    QCOMPARE(!m.source.held.isEmpty() && m.source.held.first().request.firstCell.has_value(), !served);
    if (!served)
        m.source.finish();
    QVERIFY(m.intents.isIdle());
    QCOMPARE(m.screen(), changed ? u"f5c0 1/16 1/4"_s : u"f0c0 1/16 1/4"_s);
    QCOMPARE(ownSearches, served ? 0 : 1);
    // Then the read-ahead from the file taken, the next one first.
    QCOMPARE(m.source.held.size(), 1);
    QVERIFY(isReadAhead(m.source.held.first().request, 0));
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
    QTest::addColumn<int>("answered"); // read-ahead searches from the file shown answered before the new list
    QTest::addColumn<bool>("reset"); // the reset rather than a drop
    QTest::addRow("drop, next under way") << 0 << false;
    QTest::addRow("drop, next held, previous under way") << 1 << false;
    QTest::addRow("drop, both held") << 2 << false;
    QTest::addRow("reset, next under way") << 0 << true;
    QTest::addRow("reset, next held, previous under way") << 1 << true;
    QTest::addRow("reset, both held") << 2 << true;
}

void TestReadAhead::aNewListLetsGoOfTheReadAhead()
{
    QFETCH(int, answered);
    QFETCH(bool, reset);

    HeldModels m;
    modelfixture::HeldSource &source = m.source;
    m.drop({L, L, L});
    source.finish();
    m.files.showNextFile();
    source.finish(); // f1 read ahead, taken; then the read-ahead from it
    QCOMPARE(m.state().FileNum, 1);
    for (int i = 0; i < answered; ++i)
        source.finish();
    QCOMPARE(source.held.size(), answered < 2 ? 1 : 0);
    const quint64 underWay = answered < 2 ? source.held.first().id : 0;
    const qsizetype releasedBefore = source.released.size();

    if (reset)
        m.files.firstFile();
    else
        m.files.takeDrop(m.list({I, L, L}));
    // A search of its own: the read-ahead is no answer to it.
    QCOMPARE(source.held.size(), 1);
    QVERIFY(source.held.first().request.firstCell);
    QCOMPARE(source.cancelled, underWay ? QList<quint64> {underWay} : QList<quint64>());
    // What was held is let go of before the new search reads anything.
    QList<QImage> held;
    if (answered > 0)
        held.append(modelfixture::gridPicture(2));
    if (answered > 1)
        held.append(modelfixture::gridPicture(0));
    QCOMPARE(source.released.mid(releasedBefore), held);
    source.finish();
    // The read-ahead from the file taken, in the list taken.
    QCOMPARE(source.held.size(), 1);
    QVERIFY(isReadAhead(source.held.first().request, reset ? 0 : 1));
    QCOMPARE(source.held.first().request.files, m.state().FileList);
    source.finish();
    m.files.showNextFile();
    answerAllHeld(source);
    QCOMPARE(m.screen(), reset ? u"f1c0 1/16 2/3"_s : u"f2c0 1/16 3/3"_s);
}

QTEST_GUILESS_MAIN(TestReadAhead)
#include "tst_readahead.moc"
