#include "files/filelistmodel.h"

#include <QSignalSpy>
#include <QTest>

#include "modelfixture.h"

using namespace Qt::StringLiterals;

using Outcomes = QList<Status>;

namespace {

// Gives the models the intents of a script, one word each: N and P the file buttons, R the reset, > and <
// the cell buttons, c<n> and r<n> a new text in the column or the row box, T the play button and t a tick
// of its timer.
template<typename Source>
void give(ModelsOver<Source> &m, const QStringList &script)
{
    for (const QString &word : script) {
        if (word == u"N")
            m.files.showNextFile();
        else if (word == u"P")
            m.files.showPreviousFile();
        else if (word == u"R")
            m.files.firstFile();
        else if (word == u">")
            m.viewer.nextCell();
        else if (word == u"<")
            m.viewer.previousCell();
        else if (word.startsWith(u'c'))
            m.grid.columnsEdited(word.mid(1));
        else if (word.startsWith(u'r'))
            m.grid.rowsEdited(word.mid(1));
        else if (word == u"T")
            m.playback.toggle();
        else if (word == u"t")
            m.playback.tick();
        else
            qFatal("no such intent: %s", qPrintable(word));
    }
}

// Answers every search held, in the order they were started, until none is left.
void answerAll(HeldModels &m)
{
    while (!m.source.held.isEmpty())
        m.source.finish();
}

// Everything the window would show and the rules count, in one text.
template<typename Source>
QString everything(const ModelsOver<Source> &m)
{
    const ViewerState &s = m.state();
    return m.screen() % u" | file %1 cell %2 of %3 | "_s.arg(s.FileNum).arg(s.PicNum).arg(s.MaxNum)
        % (s.Playing ? u"playing"_s : u"stopped"_s) % (m.grid.isLocked() ? u" locked | "_s : u" | "_s)
        % (m.status.isEmpty() ? QString() : m.status.last().at(0).toString());
}

} // namespace

class TestReadingOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void intentsBehindAReadingGiveWhatTheyGiveWithout_data();
    void intentsBehindAReadingGiveWhatTheyGiveWithout();
    void nothingMovesWhileTheFileIsRead();
    void dropsAreTakenInTurn_data();
    void dropsAreTakenInTurn();
    void stopBehindAReadingEndsTheTicks();
    void ticksWaitingForAFileCollapseIntoOne();
    void firstCellShowsUntilTheFileIsTaken();
    void firstCellOfAFileRefusedIsWithdrawn_data();
    void firstCellOfAFileRefusedIsWithdrawn();
    void longSearchShowsTheFileReached();
    void replacedPictureIsLetGoOnceTheNewOneIsShown_data();
    void replacedPictureIsLetGoOnceTheNewOneIsShown();
};

void TestReadingOrder::intentsBehindAReadingGiveWhatTheyGiveWithout_data()
{
    QTest::addColumn<Outcomes>("outcomes");
    QTest::addColumn<QStringList>("script");

    QTest::addRow("cell steps behind a file step") << Outcomes {L, L, L} << u"N > > <"_s.split(u' ');
    QTest::addRow("grid change behind a file step") << Outcomes {L, L, L} << u"N c2 > r3"_s.split(u' ');
    QTest::addRow("reset behind file steps") << Outcomes {L, L, L} << u"N N R >"_s.split(u' ');
    QTest::addRow("failed step then cells") << Outcomes {L, L} << u"P > > N N >"_s.split(u' ');
    QTest::addRow("steps over unreadable files") << Outcomes {L, I, O, I, L} << u"N N P > N"_s.split(u' ');
    QTest::addRow("unusable count behind a step") << Outcomes {L, L} << u"N c0 > r"_s.split(u' ');
    QTest::addRow("playing into the next file") << Outcomes {L, I, L} << u"c2 r2 T t t t t t"_s.split(u' ');
    QTest::addRow("stop behind a tick that waits") << Outcomes {L, L, L} << u"c1 r1 T t T >"_s.split(u' ');
    QTest::addRow("end of the list while playing") << Outcomes {L, L} << u"c1 r1 T t t >"_s.split(u' ');
    QTest::addRow("file step while playing") << Outcomes {L, L, L} << u"T N R t"_s.split(u' ');
}

void TestReadingOrder::intentsBehindAReadingGiveWhatTheyGiveWithout()
{
    QFETCH(Outcomes, outcomes);
    QFETCH(QStringList, script);

    Models at;
    at.drop(outcomes);
    give(at, script);

    HeldModels held;
    held.drop(outcomes);
    answerAll(held);
    give(held, script);
    answerAll(held);

    QCOMPARE(everything(held), everything(at));
    QVERIFY(held.intents.isIdle());
}

void TestReadingOrder::nothingMovesWhileTheFileIsRead()
{
    HeldModels m;
    QSignalSpy idle(&m.intents, &IntentQueue::idleChanged);
    m.drop({L, L, L});
    QVERIFY(!m.intents.isIdle());
    QCOMPARE(idle.count(), 1);
    m.source.finish();
    QVERIFY(m.intents.isIdle());
    QCOMPARE(idle.count(), 2);
    m.clearSpies();
    const QString before = everything(m);

    m.files.showNextFile();
    m.viewer.nextCell();
    m.grid.columnsEdited(u"2"_s);
    m.playback.toggle();
    QCOMPARE(m.source.held.size(), 1);
    QCOMPARE(everything(m), before);
    QCOMPARE(m.shown.count(), 0);
    QCOMPARE(m.counters.count(), 0);
    QVERIFY(!m.grid.isLocked());
    QVERIFY(!m.intents.isIdle());

    m.source.finish(); // the next file, then the intents behind it in their order
    QCOMPARE(m.screen(), u"f1c2 2/8 2/3"_s); // cell 1 of two columns begins at cell 2 of four
    QVERIFY(m.state().Playing);
    QVERIFY(m.grid.isLocked());
    QVERIFY(m.intents.isIdle());
}

void TestReadingOrder::dropsAreTakenInTurn_data()
{
    QTest::addColumn<Outcomes>("later");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("fileMax");
    // The steps between the drops act on the earlier list, which then stands unless the later one holds a
    // readable file.
    QTest::addRow("later drop readable") << Outcomes {I, L} << u"f1c0 1/8 2/2"_s << 2;
    QTest::addRow("later drop holds nothing readable") << Outcomes {I, I} << u"f11c1 2/8 2/3"_s << 3;
}

void TestReadingOrder::dropsAreTakenInTurn()
{
    QFETCH(Outcomes, later);
    QFETCH(QString, screen);
    QFETCH(int, fileMax);

    HeldModels m;
    m.drop({L});
    m.source.finish();
    const quint64 readAhead = m.source.held.first().id; // from the file taken, until the next drop
    QList<ListedFile> earlier;
    for (int i = 0; i < 3; ++i) {
        const QByteArray path = "e" + QByteArray::number(i);
        m.loader.results.insert(path, {L, modelfixture::gridPicture(10 + i, 2, 4)});
        earlier.append({path, QString::fromLatin1(path)});
    }
    m.files.takeDrop(earlier);
    m.files.showNextFile();
    m.grid.columnsEdited(u"2"_s);
    m.viewer.nextCell();
    m.files.takeDrop(m.list(later, 2, 4));
    // The earlier drop's search goes on; only the read-ahead it makes useless is cancelled.
    QCOMPARE(m.source.cancelled, QList<quint64> {readAhead});
    answerAll(m);
    QCOMPARE(m.screen(), screen);
    QCOMPARE(m.state().FileMax, fileMax);
    QVERIFY(m.intents.isIdle());
}

void TestReadingOrder::stopBehindAReadingEndsTheTicks()
{
    // Playing a 1 x 1 grid: a tick reads the next file, a stop comes meanwhile and the timer ticks again
    // before the file is there. The tick behind the stop is no tick, and the stop stays a stop.
    HeldModels m;
    m.setGridTexts(u"1"_s, u"1"_s);
    m.drop({L, L, L}, 1, 1);
    m.source.finish();
    m.playback.toggle();
    m.playback.tick(); // reads file 1 (ahead)
    m.playback.toggle();
    m.playback.tick();
    answerAll(m);
    QVERIFY(!m.state().Playing);
    QVERIFY(!m.playback.isTicking());
    QCOMPARE(m.screen(), u"f1c0 1/1 2/3"_s);
}

void TestReadingOrder::ticksWaitingForAFileCollapseIntoOne()
{
    // A timer whose handler is held up fires once when it is free again, not once for each interval.
    HeldModels m;
    m.setGridTexts(u"1"_s, u"1"_s);
    m.drop({L, L, L, L}, 1, 1);
    m.source.finish();
    m.playback.toggle();
    m.playback.tick(); // waits for the file read ahead
    m.playback.tick();
    m.playback.tick();
    m.playback.tick();
    QCOMPARE(m.state().FileNum, 0);
    answerAll(m);
    QCOMPARE(m.screen(), u"f2c0 1/1 3/4"_s);
}

void TestReadingOrder::firstCellShowsUntilTheFileIsTaken()
{
    // A step back that comes while the next file is read ahead, before the previous one is: it searches for
    // itself, with the first cell first.
    HeldModels m;
    m.drop({L, L});
    m.source.finish();
    m.files.showNextFile();
    m.source.finish(); // the read-ahead that serves the step; then the one forward from the file taken
    QCOMPARE(m.state().FileNum, 1);
    QCOMPARE(m.source.held.size(), 1);
    QCOMPARE(m.source.held.first().request.direction, PictureSource::Direction::Forward);
    m.viewer.nextCell();
    m.clearSpies();

    m.files.showPreviousFile();
    QCOMPARE(m.source.held.size(), 1);
    QVERIFY(m.source.held.first().request.firstCell);
    const QImage cell =
        modelfixture::gridPicture(0).copy(0, 0, modelfixture::CellSize, modelfixture::CellSize);
    m.source.held.first().handlers.firstCell(0, cell);
    QCOMPARE(m.screen(), u"f0c0 1/16 1/2"_s);
    QCOMPARE(m.status.last().at(0).toString(), modelfixture::shownPathOf(0));
    // Only shown: the record still holds the file and cell it held.
    QCOMPARE(m.state().FileNum, 1);
    QCOMPARE(m.state().PicNum, 1);
    const QImage small = modelfixture::gridPicture(0).scaled(12, 12);
    m.source.held.first().handlers.smallPicture(0, small);
    QCOMPARE(m.pictures.last().at(0).value<QImage>(), small);

    m.source.finish();
    QCOMPARE(m.screen(), u"f0c0 1/16 1/2"_s);
    QCOMPARE(m.state().FileNum, 0);
    QCOMPARE(m.viewer.picture(), modelfixture::gridPicture(0));
    QCOMPARE(m.pictures.last().at(0).value<QImage>(), modelfixture::gridPicture(0));
}

void TestReadingOrder::firstCellOfAFileRefusedIsWithdrawn_data()
{
    QTest::addColumn<Outcomes>("outcomes");
    QTest::addColumn<bool>("firstDrop");
    QTest::addColumn<QString>("screen"); // once the search has ended

    // The file turned out no picture when read whole: the search went on past it.
    QTest::addRow("refused, the next one taken") << Outcomes {L, I, L} << false << u"f2c0 1/16 3/3"_s;
    QTest::addRow("refused, none after it") << Outcomes {L, I} << false << u"f0c1 2/16 1/2"_s;
    // Taken, but it could not be opened any more: the picture held before is cut again.
    QTest::addRow("taken without a picture") << Outcomes {L, O} << false << u"f0c0 1/16 2/2"_s;
    QTest::addRow("first drop, nothing taken") << Outcomes {I} << true << QString();
}

void TestReadingOrder::firstCellOfAFileRefusedIsWithdrawn()
{
    QFETCH(Outcomes, outcomes);
    QFETCH(bool, firstDrop);
    QFETCH(QString, screen);

    HeldModels m;
    const QList<ListedFile> files = m.list(outcomes);
    if (!firstDrop) {
        m.files.takeDrop(files);
        m.source.finish();
        m.source.finish(); // the read-ahead, held
        m.viewer.nextCell();
        // Changed since it was read ahead: the step searches for itself, first cell first.
        m.loader.stamps.insert(modelfixture::pathOf(1), {true, 1, 1});
        m.files.showNextFile();
        QVERIFY(m.source.held.first().request.firstCell);
    } else {
        m.files.takeDrop(files);
    }
    const int previewed = firstDrop ? 0 : 1;
    // Before the first cut the view is empty, under the captions the window starts with.
    const QString before = firstDrop ? u"empty 1/1 1/1"_s : m.screen();
    const QString statusBefore = m.status.isEmpty() ? QString() : m.status.last().at(0).toString();
    m.clearSpies();

    const QImage look = modelfixture::gridPicture(7).copy(0, 0, 6, 6);
    m.source.held.first().handlers.firstCell(previewed, look);
    m.source.held.first().handlers.smallPicture(previewed, modelfixture::gridPicture(7));
    QCOMPARE(m.lastShown(), u"f7c0"_s);
    if (outcomes.at(previewed) == I) {
        m.source.held.first().handlers.refused(previewed);
        // What the record shows is back at once, before the search ends.
        QCOMPARE(m.screen(), before);
        QCOMPARE(m.status.last().at(0).toString(), statusBefore);
        QCOMPARE(m.pictures.last().at(0).value<QImage>(), m.viewer.picture());
    }
    m.source.finish();
    if (firstDrop) {
        QVERIFY(m.status.last().at(0).toString().isNull()); // the start-up text again
        QCOMPARE(m.shown.last().at(0).value<Cell>().source, QImage());
        QCOMPARE(m.lastCounters(), u"1/1 1/1"_s);
        QCOMPARE(m.pictures.last().at(0).value<QImage>(), modelfixture::startPicture());
        QVERIFY(!m.files.hasFile());
        QCOMPARE(m.notices.count(), 1);
    } else {
        QCOMPARE(m.screen(), screen);
        QCOMPARE(m.pictures.last().at(0).value<QImage>(), m.viewer.picture());
        QCOMPARE(m.status.last().at(0).toString(), modelfixture::shownPathOf(m.state().FileNum));
    }
}

void TestReadingOrder::longSearchShowsTheFileReached()
{
    HeldModels m;
    m.drop({I, I, I, I, I, I, I, L});
    m.source.held.first().handlers.reached(5);
    QCOMPARE(m.notices.count(), 1);
    QVERIFY(m.notices.last().at(0).toString().contains(u"6/8"_s));
    m.source.finish();
    // The notice goes with the search; a taken file says nothing more.
    QCOMPARE(m.notices.count(), 2);
    QVERIFY(m.notices.last().at(0).toString().isEmpty());
    QCOMPARE(m.screen(), u"f7c0 1/16 8/8"_s);
}

void TestReadingOrder::replacedPictureIsLetGoOnceTheNewOneIsShown_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("screen");
    QTest::addRow("next file") << QStringList {} << u"N"_s << u"f1c0 1/1 2/3"_s;
    QTest::addRow("previous file") << QStringList {u"N"_s} << u"P"_s << u"f0c0 1/1 1/3"_s;
    QTest::addRow("first file") << QStringList {u"N"_s, u"N"_s} << u"R"_s << u"f0c0 1/1 1/3"_s;
    QTest::addRow("a tick onto the file read ahead") << QStringList {u"T"_s} << u"t"_s << u"f1c0 1/1 2/3"_s;
}

// A step hands the picture it replaces to the source to be let go as soon as the new one is shown, and
// nothing else holds that picture's data by then: the two are never held together beyond the step.
void TestReadingOrder::replacedPictureIsLetGoOnceTheNewOneIsShown()
{
    QFETCH(QStringList, before);
    QFETCH(QString, step);
    QFETCH(QString, screen);
    Models m;
    m.setGridTexts(u"1"_s, u"1"_s);
    m.drop({L, L, L}, 1, 1);
    give(m, before);
    const qint64 replaced = m.viewer.picture().cacheKey();
    // The loader's table and the spies share the pictures shown so far: they keep copies of their own.
    for (PictureLoader::Result &result : m.loader.results)
        result.picture = result.picture.copy();
    m.clearSpies();
    m.source.released.clear();
    m.source.answers.clear(); // the fake source's record of each search's outcome holds their pictures
    give(m, {step});
    QCOMPARE(m.screen(), screen);
    const auto released = std::find_if(m.source.released.cbegin(), m.source.released.cend(),
        [replaced](const QImage &picture) { return picture.cacheKey() == replaced; });
    QVERIFY2(released != m.source.released.cend(), "the replaced picture was not let go");
    QVERIFY2(released->isDetached(), "the replaced picture is still held beside the one shown");
}

QTEST_GUILESS_MAIN(TestReadingOrder)
#include "tst_readingorder.moc"
