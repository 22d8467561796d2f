#include "files/filelistmodel.h"

#include <QTest>

#include "modelfixture.h"

using namespace Qt::StringLiterals;

namespace {

// Answers every search held, in the order they were started, until none is left.
void answerAll(HeldModels &m)
{
    while (!m.source.held.isEmpty())
        m.source.finish();
}

} // namespace

// Playback and the files read ahead: a tick that goes on into the next file takes it whole, and while
// playing only the next file is read ahead.
class TestPlaybackAhead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playbackReadsTheNextFileAhead();
    void dropWhilePlayingPlaysOnInTheNewList();
    void fileChangedSinceItWasReadAheadIsReadAgain();
    void stopKeepsTheFileReadAhead();
    void readAheadStartsBeforeTheIntentsThatWaited();
};

void TestPlaybackAhead::playbackReadsTheNextFileAhead()
{
    Models m;
    m.setGridTexts(u"2"_s, u"2"_s);
    m.drop({L, I, L}, 2, 2);
    // Read as soon as the file is shown, with no cell of its own: it is not shown until its tick. Then the
    // previous one, of which there is none.
    QCOMPARE(m.source.searches.size(), 3);
    QCOMPARE(m.source.searches.at(1).direction, PictureSource::Direction::Forward);
    QCOMPARE(m.source.searches.at(1).fileNum, 0);
    QVERIFY(!m.source.searches.at(1).firstCell);
    QCOMPARE(m.source.searches.at(2).direction, PictureSource::Direction::Backward);
    QCOMPARE(m.loader.loads, (QList<QByteArray> {"f0", "f1", "f2"}));
    m.source.searches.clear();
    m.clearSpies();
    m.playback.toggle();
    QCOMPARE(m.source.searches.size(), 0); // playing needs no other: the read-ahead is there
    QCOMPARE(m.state().FileNum, 0);
    m.clearSpies();

    for (int i = 0; i < 4; ++i)
        m.playback.tick();
    QCOMPARE(m.screen(), u"f2c0 1/4 3/3"_s);
    QCOMPARE(m.source.checks, 1);
    // Nothing was read at the tick; the read-ahead from the new file has found nothing more to read, and
    // while playing it reads the next file only.
    QCOMPARE(m.loader.loads, QList<QByteArray>());
    QCOMPARE(m.source.searches.size(), 1);
    QCOMPARE(m.source.searches.last().fileNum, 2);
    QCOMPARE(m.source.searches.last().direction, PictureSource::Direction::Forward);
}

void TestPlaybackAhead::dropWhilePlayingPlaysOnInTheNewList()
{
    // Playing a 1 x 1 grid with the next file read ahead: a drop replaces the list, and the ticks after it
    // step through the new list, never to the file read ahead from the old one.
    HeldModels m;
    m.setGridTexts(u"1"_s, u"1"_s);
    m.drop({L, L, L}, 1, 1);
    m.source.finish();
    m.playback.toggle();
    QCOMPARE(m.source.held.size(), 1);
    m.source.finish(); // f1 of the old list, read ahead
    QList<ListedFile> later;
    for (int i = 0; i < 2; ++i) {
        const QByteArray path = "n" + QByteArray::number(i);
        m.loader.results.insert(path, {L, modelfixture::gridPicture(20 + i, 1, 1)});
        later.append({path, QString::fromLatin1(path)});
    }
    m.files.takeDrop(later);
    answerAll(m); // n0 taken, n1 read ahead
    QCOMPARE(m.screen(), u"f20c0 1/1 1/2"_s);
    m.playback.tick();
    answerAll(m);
    QCOMPARE(m.screen(), u"f21c0 1/1 2/2"_s);
    QCOMPARE(m.state().FileMax, 2);
    QVERIFY(m.state().Playing);
    QCOMPARE(m.loader.loads.count("f1"), 1); // once, read ahead before the drop
}

void TestPlaybackAhead::fileChangedSinceItWasReadAheadIsReadAgain()
{
    Models m;
    m.setGridTexts(u"1"_s, u"1"_s);
    m.drop({L, L}, 1, 1);
    m.playback.toggle();
    m.loader.loads.clear();
    m.loader.results.insert("f1", {Status::Loaded, modelfixture::gridPicture(5, 1, 1)});
    m.loader.stamps.insert("f1", {true, 99, 1});

    m.playback.tick();
    QCOMPARE(m.loader.loads, QList<QByteArray> {"f1"});
    QCOMPARE(m.screen(), u"f5c0 1/1 2/2"_s);
}

void TestPlaybackAhead::stopKeepsTheFileReadAhead()
{
    Models m;
    m.drop({L, L});
    m.playback.toggle();
    const int released = m.source.releases;
    m.playback.toggle();
    QCOMPARE(m.source.releases, released);
    m.loader.loads.clear();
    m.files.showNextFile(); // served by the read-ahead, which stopping does not end
    QCOMPARE(m.loader.loads, QList<QByteArray> {"f0"}); // only the previous file, read ahead from the new one
    QCOMPARE(m.source.checks, 1);
    QCOMPARE(m.screen(), u"f1c0 1/16 2/2"_s);
}

// A file button pressed while the tick's step waits for the read-ahead: once the step has taken its file, the
// read-ahead from that file starts before the button's step runs, which then waits for it in turn rather than
// searching for itself.
void TestPlaybackAhead::readAheadStartsBeforeTheIntentsThatWaited()
{
    HeldModels m;
    m.setGridTexts(u"1"_s, u"1"_s);
    m.drop({L, L, L}, 1, 1);
    m.source.finish();
    m.playback.toggle();
    QCOMPARE(m.source.held.size(), 1); // the read-ahead from file 0
    m.playback.tick(); // into file 1: waits for the read-ahead
    m.files.showNextFile();
    QVERIFY(m.intents.holdsBack());
    m.source.finish();
    QCOMPARE(m.state().FileNum, 1);
    QCOMPARE(m.source.held.size(), 1);
    QCOMPARE(m.source.held.first().request.fileNum, 1);
    QVERIFY(!m.source.held.first().request.firstCell); // the read-ahead's, not a search of the button's own
    QVERIFY(m.source.cancelled.isEmpty());
    m.source.finish();
    QCOMPARE(m.screen(), u"f2c0 1/1 3/3"_s);
    QVERIFY(m.intents.isIdle());
}

QTEST_GUILESS_MAIN(TestPlaybackAhead)
#include "tst_playbackahead.moc"
