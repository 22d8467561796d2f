/*
 * Checks how a list of files takes a drop, steps to the next or previous readable entry and goes
 * back to its start. Each test builds its own Models fixture, gives it entries with chosen load
 * outcomes and drives it through the file and viewer calls. The results are read from four sides:
 * the state fields, a short string for what is on screen, the counts of recorded signals, and the
 * log of searches the picture source was asked for. Tests with a _data partner run once per row of
 * it. Signal counts cover everything since the fixture was built or clearSpies was last called, so
 * the place of that call decides what a count means.
 */
#include "files/filelistmodel.h"

#include <QSignalSpy>
#include <QTest>

#include "modelfixture.h"

using namespace Qt::StringLiterals;
using modelfixture::pathOf;
using modelfixture::shownPathOf;

using Outcomes = QList<Status>;
using Paths = QList<QByteArray>;

namespace {

Paths paths(std::initializer_list<int> indices)
{
    Paths result;
    for (const int i : indices)
        result.append(pathOf(i));
    return result;
}

// The entries read by the last search of the direction from `from` (any file for a search from the start):
// a step's own, or the read-ahead that served it.
Paths readBy(const Models &m, PictureSource::Direction direction, int from = 0)
{
    // Goes from the newest search back, because the same direction can be searched from the same
    // file more than once: a step that fails starts the read-ahead from its file again, and the
    // latest one is wanted.
    for (qsizetype i = m.source.searches.size() - 1; i >= 0; --i) {
        // Searches and answers are parallel lists: the answer at i belongs to the request at i.
        const PictureSource::Request &request = m.source.searches.at(i);
        if (request.direction != direction
            || (direction != PictureSource::Direction::FromStart && request.fileNum != from))
            continue;
        Paths read;
        for (const PictureSource::Read &entry : m.source.answers.at(i).reads)
            read.append(entry.nativePath);
        return read;
    }
    // No matching search gives the same empty list as a search that read nothing, and rows that
    // expect no loads compare with that.
    return {};
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs a slot with the one of the same
// name ending in _data. Column names and types there must match the QFETCH calls of the test.
class TestFileListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dropTakesTheFirstReadableFile_data();
    void dropTakesTheFirstReadableFile();
    void fileButtons_data();
    void fileButtons();
    void dropOfNothingReadableChangesNothing();
    void dropReplacesTheList();
    void dropOfTooManyEntries_data();
    void dropOfTooManyEntries();
    void entriesBeyondTheKeptOnesAreNeverRead();
    void resetIsAFreshDropOfTheSameList();
    void firstFileUnlocksTheGrid();
};

void TestFileListModel::dropTakesTheFirstReadableFile_data()
{
    QTest::addColumn<Outcomes>("outcomes");
    QTest::addColumn<int>("taken");
    QTest::addColumn<Paths>("loads");
    // The string gives the file and cell counted from 0, then the cell and file counters counted
    // from 1. So f1c0 1/16 2/3 is file index 1 at cell 0, shown as the first of 16 cells and the
    // second of 3 files.
    QTest::addColumn<QString>("screen");

    QTest::addRow("one picture") << Outcomes {L} << 0 << paths({0}) << u"f0c0 1/16 1/1"_s;
    // The search stops at the first entry it can take: index 0 is read and passed over, 1 is
    // taken, and the third entry is not part of this search even though it would load.
    QTest::addRow("text file then two pictures")
        << Outcomes {I, L, L} << 1 << paths({0, 1}) << u"f1c0 1/16 2/3"_s;
    QTest::addRow("several passed over")
        << Outcomes {I, I, I, L} << 3 << paths({0, 1, 2, 3}) << u"f3c0 1/16 4/4"_s;
    // A file that cannot be opened is taken; the picture held before is cut again.
    QTest::addRow("unopenable file taken") << Outcomes {I, O, L} << 1 << paths({0, 1}) << u"start 1/16 2/3"_s;
}

void TestFileListModel::dropTakesTheFirstReadableFile()
{
    QFETCH(Outcomes, outcomes);
    QFETCH(int, taken);
    QFETCH(Paths, loads);
    QFETCH(QString, screen);

    Models m;
    // Must be connected before the drop, or the one change from no file to a file would be missed.
    QSignalSpy hasFile(&m.files, &FileListModel::hasFileChanged);
    const QList<ListedFile> list = m.list(outcomes);
    m.files.takeDrop(list);

    QCOMPARE(m.state().FileList, list);
    QCOMPARE(m.state().FileMax, outcomes.size());
    QCOMPARE(m.state().FileNum, taken);
    QCOMPARE(m.state().PicNum, 0);
    QCOMPARE(m.source.searches.first().direction, PictureSource::Direction::FromStart);
    // The reads run from entry 0 up to and including the one taken, so a file taken at index 3
    // means four reads.
    QCOMPARE(readBy(m, PictureSource::Direction::FromStart), loads);
    // Then only the read-ahead from the file taken: the next file, then the previous one.
    QCOMPARE(m.source.searches.size(), 3);
    QCOMPARE(m.source.searches.at(1).direction, PictureSource::Direction::Forward);
    QCOMPARE(m.source.searches.at(2).direction, PictureSource::Direction::Backward);
    // Skips the search from the start at index 0. The read-ahead begins at the file taken, not at
    // the first entry of the list, and asks for no first cell since its pictures are not shown
    // yet.
    for (const PictureSource::Request &ahead : m.source.searches.mid(1)) {
        QCOMPARE(ahead.fileNum, taken);
        QVERIFY(!ahead.firstCell);
    }
    QCOMPARE(m.screen(), screen);
    QCOMPARE(m.status.count(), 1);
    // The status names the file taken even when it could not be opened and the screen still holds
    // another picture.
    QCOMPARE(m.status.at(0).at(0).toString(), shownPathOf(taken));
    QCOMPARE(m.notices.count(), 0);
    QVERIFY(m.files.hasFile());
    QCOMPARE(hasFile.count(), 1);
}

void TestFileListModel::fileButtons_data()
{
    QTest::addColumn<Outcomes>("outcomes");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("taken"); // -1: the step fails
    QTest::addColumn<Paths>("loads");
    QTest::addColumn<QString>("screen"); // after a step that takes a file

    QTest::addRow("next") << Outcomes {L, L, L} << 0 << true << 1 << paths({1}) << u"f1c0 1/16 2/3"_s;
    QTest::addRow("next passes over no pictures")
        << Outcomes {L, I, I, L} << 0 << true << 3 << paths({1, 2, 3}) << u"f3c0 1/16 4/4"_s;
    // The counters move to the file taken, 2/3, while the picture stays that of file 0 and goes
    // back to its first cell.
    QTest::addRow("next takes an unopenable file")
        << Outcomes {L, O, L} << 0 << true << 1 << paths({1}) << u"f0c0 1/16 2/3"_s;
    QTest::addRow("next on the last file") << Outcomes {L, L} << 1 << true << -1 << Paths() << QString();
    QTest::addRow("next with no picture after")
        << Outcomes {L, L, I, I} << 1 << true << -1 << paths({2, 3}) << QString();
    QTest::addRow("previous") << Outcomes {L, L, L} << 2 << false << 1 << paths({1}) << u"f1c0 1/16 2/3"_s;
    // Backward reads come nearest first: from index 2, entry 1 is read and passed over, then entry
    // 0 is taken, hence the order 1, 0.
    QTest::addRow("previous passes over no pictures")
        << Outcomes {L, I, L} << 2 << false << 0 << paths({1, 0}) << u"f0c0 1/16 1/3"_s;
    QTest::addRow("previous takes an unopenable file")
        << Outcomes {L, O, L} << 2 << false << 1 << paths({1}) << u"f2c0 1/16 2/3"_s;
    QTest::addRow("previous on the first file")
        << Outcomes {L, L} << 0 << false << -1 << Paths() << QString();
    // Both entries before are tried and neither can be taken, so the step fails after two reads
    // and the file stays at index 2.
    QTest::addRow("previous with no picture before")
        << Outcomes {I, I, L} << 2 << false << -1 << paths({1, 0}) << QString();
}

void TestFileListModel::fileButtons()
{
    QFETCH(Outcomes, outcomes);
    QFETCH(int, from);
    QFETCH(bool, forward);
    QFETCH(int, taken);
    QFETCH(Paths, loads);
    QFETCH(QString, screen);

    Models m;
    m.drop(outcomes);
    // Steps up to the starting file. The drop may already have landed there, as with two
    // unreadable entries before index 2, and a step may jump over entries. The loop also ends when
    // a step fails, so the comparison of FileNum below confirms the arrival.
    while (m.state().FileNum < from && m.nextFile()) { }
    m.viewer.split();
    QCOMPARE(m.state().FileNum, from);
    // Moves off the first cell, so that a step that takes a file can be seen to return to cell 0
    // and a failed one to leave cell 5 alone.
    for (int i = 0; i < 5; ++i)
        m.viewer.nextCell();
    const QString before = m.screen();
    QCOMPARE(before, u"f%1c5 6/16 %2/%3"_s.arg(from).arg(from + 1).arg(outcomes.size()));
    m.clearSpies();
    // The search log is kept across clearSpies, since readBy below needs the read-ahead made
    // before the step. Remembering its length separates what the step itself adds.
    const qsizetype searchesBefore = m.source.searches.size();

    forward ? m.files.showNextFile() : m.files.showPreviousFile();
    using enum PictureSource::Direction;
    QCOMPARE(readBy(m, forward ? Forward : Backward, from), loads);
    // A step either way is served by the read-ahead from the file it starts from: no search of its own.
    // Then the read-ahead from the file shown starts, forward and then backward, without a first cell.
    const QList<PictureSource::Request> since = m.source.searches.mid(searchesBefore);
    QCOMPARE(
        std::count_if(since.begin(), since.end(), [](const auto &r) { return r.firstCell.has_value(); }), 0);
    QCOMPARE(since.size(), 2);
    QCOMPARE(since.first().direction, Forward);
    QCOMPARE(since.last().direction, Backward);
    // A step that fails still renews the read-ahead, from the file it stayed on.
    for (const PictureSource::Request &ahead : since)
        QCOMPARE(ahead.fileNum, taken >= 0 ? taken : from);
    if (taken >= 0) {
        QCOMPARE(m.state().FileNum, taken);
        QCOMPARE(m.state().PicNum, 0);
        QCOMPARE(m.screen(), screen);
        QCOMPARE(m.status.count(), 1);
        QCOMPARE(m.status.at(0).at(0).toString(), shownPathOf(taken));
    } else {
        // Nothing moves: the file and the cell on screen stay current, and cell steps go on from there.
        QCOMPARE(m.state().FileNum, from);
        QCOMPARE(m.state().PicNum, 5);
        QCOMPARE(m.shown.count(), 0);
        QCOMPARE(m.counters.count(), 0);
        QCOMPARE(m.pictures.count(), 0);
        QCOMPARE(m.status.count(), 0);
        m.viewer.nextCell();
        QCOMPARE(m.screen(), u"f%1c6 7/16 %2/%3"_s.arg(from).arg(from + 1).arg(outcomes.size()));
    }
}

void TestFileListModel::dropOfNothingReadableChangesNothing()
{
    Models m;
    QSignalSpy hasFile(&m.files, &FileListModel::hasFileChanged);
    // First case: nothing was shown before, so the fixture must stay without a file and give just
    // the notice.
    m.drop({I, I});
    QCOMPARE(m.notices.count(), 1);
    QVERIFY(!m.notices.at(0).at(0).toString().isEmpty());
    QVERIFY(!m.files.hasFile());
    QCOMPARE(hasFile.count(), 0);
    QCOMPARE(m.state().FileMax, 0);
    QVERIFY(m.state().FileList.isEmpty());
    QCOMPARE(m.shown.count(), 0);
    QCOMPARE(m.status.count(), 0);

    // Second case: a list is in use, at file 1 and cell 2, so that a reset of the file, the cell
    // or the list would show.
    const QList<ListedFile> kept = m.list({L, L, L});
    m.files.takeDrop(kept);
    m.files.showNextFile();
    m.viewer.nextCell();
    m.viewer.nextCell();
    const QString before = m.screen();
    QCOMPARE(before, u"f1c2 3/16 2/3"_s);
    m.clearSpies();

    // These paths were given no result in the loader, and such entries are read and passed over.
    // They all share one shown path, so only the native paths tell them apart.
    QList<ListedFile> nothing;
    for (int i = 0; i < 4; ++i)
        nothing.append({"text" + QByteArray::number(i), u"/drop/text.txt"_s});
    m.files.takeDrop(nothing);
    // All four entries are tried before the drop is given up.
    QCOMPARE(readBy(m, PictureSource::Direction::FromStart).size(), 4);
    QCOMPARE(m.notices.count(), 1);
    QCOMPARE(m.state().FileList, kept);
    QCOMPARE(m.state().FileMax, 3);
    QCOMPARE(m.state().FileNum, 1);
    QCOMPARE(m.state().PicNum, 2);
    QCOMPARE(m.pictures.count(), 0);
    QCOMPARE(m.shown.count(), 0);
    QCOMPARE(m.counters.count(), 0);
    QCOMPARE(m.status.count(), 0);
    // The old list goes on as before.
    m.files.showNextFile();
    QCOMPARE(m.screen(), u"f2c0 1/16 3/3"_s);
}

void TestFileListModel::dropReplacesTheList()
{
    Models m;
    m.drop({L, L, L});
    m.files.showNextFile();
    m.files.showNextFile();
    const QList<ListedFile> second = m.list({I, L});
    m.files.takeDrop(second);
    QCOMPARE(m.state().FileList, second);
    QCOMPARE(m.state().FileMax, 2);
    QCOMPARE(m.screen(), u"f1c0 1/16 2/2"_s);
    // File 1 is now the last of two, so the step goes nowhere. Had the old list of three still
    // counted, it would have moved on to index 2.
    m.files.showNextFile();
    QCOMPARE(m.state().FileNum, 1);
}

void TestFileListModel::dropOfTooManyEntries_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("notice");

    // 32767 is the largest qint16, the type the file number is set with below. This row fills the
    // limit exactly and gives no notice; the next is one entry over, so a single entry is dropped
    // and the notice appears.
    QTest::addRow("32767 fit") << 32767 << 32767 << false;
    QTest::addRow("32768") << 32768 << 32767 << true;
    QTest::addRow("40000") << 40000 << 32767 << true;
}

void TestFileListModel::dropOfTooManyEntries()
{
    QFETCH(int, entries);
    QFETCH(int, kept);
    QFETCH(bool, notice);

    Models m;
    QList<ListedFile> list;
    for (int i = 0; i < entries; ++i)
        list.append({pathOf(i), shownPathOf(i)});
    m.loader.results.insert(pathOf(0), {Status::Loaded, modelfixture::gridPicture(0)});
    // The first entry loads, so the drop ends there. The others fail in a way that still lets a
    // step take them, which the steps at the end of the list depend on.
    for (int i = 1; i < entries; ++i)
        m.loader.results.insert(pathOf(i), {Status::OtherFailure, {}});
    m.files.takeDrop(list);

    QCOMPARE(m.state().FileMax, kept);
    QCOMPARE(m.state().FileList, list.first(kept));
    QCOMPARE(m.screen(), u"f0c0 1/16 1/%1"_s.arg(kept));
    QCOMPARE(m.notices.count(), notice ? 1 : 0);
    if (notice)
        QVERIFY(m.notices.at(0).at(0).toString().contains(u"32767"_s));

    // The last entry kept is the end of the list.
    m.viewer.state().FileNum = qint16(kept - 2);
    // The file number was set directly to the last entry but one, index 32765, to spare thousands
    // of steps. Clearing the log here makes its first entry the read of the step that follows.
    m.loader.loads.clear();
    QVERIFY(m.nextFile());
    // The first step reached index 32766, the last one kept, and there is nothing after it to
    // take.
    QVERIFY(!m.nextFile());
    // Read once by the step; the read-ahead from it reads back, never past it.
    QCOMPARE(m.loader.loads.first(), pathOf(kept - 1));
    QCOMPARE(m.loader.loads.count(pathOf(kept - 1)), 1);
    QVERIFY(!m.loader.loads.contains(pathOf(kept)));
    QCOMPARE(m.state().FileNum, kept - 1);
}

void TestFileListModel::entriesBeyondTheKeptOnesAreNeverRead()
{
    Models m;
    QList<ListedFile> list;
    for (int i = 0; i < 32800; ++i)
        list.append({pathOf(i), shownPathOf(i)});
    // The only entry that would load is the first one past the limit, at index 32767. If the cut
    // to 32767 entries came after the search, this picture would be found and shown.
    m.loader.results.insert(pathOf(32767), {Status::Loaded, modelfixture::gridPicture(0)});
    m.files.takeDrop(list);

    // Indices 0 to 32766 are all read without success, which makes 32767 loads ending at 32766.
    QCOMPARE(m.loader.loads.size(), 32767);
    QCOMPARE(m.loader.loads.last(), pathOf(32766));
    // Only the notice that nothing could be shown.
    Models unreadable;
    unreadable.drop({I});
    QCOMPARE(m.notices.count(), 1);
    // The text equals that of a drop of one unreadable file, so the notice about too many entries
    // does not appear when nothing is taken.
    QCOMPARE(m.notices.at(0), unreadable.notices.at(0));
    QVERIFY(!m.files.hasFile());
    QCOMPARE(m.state().FileMax, 0);
}

void TestFileListModel::resetIsAFreshDropOfTheSameList()
{
    // The first entry is passed over, so a reset has to land on index 1, not 0. The two steps then
    // go to index 2, which is taken although it cannot be opened, and to 3.
    const Outcomes outcomes {I, L, O, L};
    Models fresh;
    fresh.drop(outcomes);

    Models m;
    m.drop(outcomes);
    m.files.showNextFile();
    m.files.showNextFile();
    m.viewer.nextCell();
    QCOMPARE(m.screen(), u"f3c1 2/16 4/4"_s);
    const QList<ListedFile> list = m.state().FileList;
    m.clearSpies();

    m.files.firstFile();
    QCOMPARE(m.state().FileList, list);
    // Compared with a second fixture that only had the drop, so the expected values follow
    // whatever a drop does.
    QCOMPARE(m.state().FileNum, fresh.state().FileNum);
    QCOMPARE(m.state().PicNum, fresh.state().PicNum);
    QCOMPARE(m.state().MaxNum, fresh.state().MaxNum);
    QCOMPARE(m.screen(), fresh.screen());
    QCOMPARE(m.status.last(), fresh.status.last());
    // The search starts over at entry 0, reading the unreadable one again before it takes entry 1.
    QCOMPARE(readBy(m, PictureSource::Direction::FromStart), paths({0, 1}));
}

void TestFileListModel::firstFileUnlocksTheGrid()
{
    Models m;
    m.drop({L, L});
    m.grid.setLocked(true);
    m.files.showNextFile();
    // A step to another file keeps the lock, so it is the return to the first file that releases
    // it.
    QVERIFY(m.grid.isLocked());
    m.files.firstFile();
    QVERIFY(!m.grid.isLocked());
}

// Runs on a QCoreApplication without a GUI application, so the tests here must not need windows.
// The moc file is included after it because the class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestFileListModel)
#include "tst_filelistmodel.moc"
