#include "files/filelistmodel.h"

#include <QTest>

#include "modelfixture.h"

using namespace Qt::StringLiterals;

namespace {

// A picture of the given size whose pixels are never written: the memory is only reserved, and the
// model only counts its bytes.
QImage largePicture(int width, int height)
{
    return QImage(width, height, QImage::Format_RGB32);
}

bool isReadAhead(const PictureSource::Request &request, qint16 from)
{
    return request.direction == PictureSource::Direction::Forward && request.fileNum == from
        && !request.firstCell;
}

} // namespace

// What the file list reads ahead and holds stays within FileListModel::AheadBudget beside the picture
// shown; short of it, the neighbour farther from the user's way goes first. That one is held only while the
// picture shown and both neighbours stay within Neighbours::BothSidesLimit.
class TestAheadBudget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void picturesBeyondTheBudgetAreNotReadAhead_data();
    void picturesBeyondTheBudgetAreNotReadAhead();
    void framesCountInTheBudget_data();
    void framesCountInTheBudget();
    void theNeighbourAheadComesFirst_data();
    void theNeighbourAheadComesFirst();
    void aStepBackReadsNoNextFileThatCouldNotStay();
};

void TestAheadBudget::picturesBeyondTheBudgetAreNotReadAhead_data()
{
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("next");
    QTest::addColumn<bool>("searched"); // the next file is read ahead
    QTest::addColumn<bool>("held"); // and kept for the step forward
    // The read-ahead's searches: forward, then back (where there is nothing to read) while what is shown
    // and held leaves room for one more picture of the size shown within Neighbours::BothSidesLimit.
    QTest::addColumn<int>("searches");

    static_assert(FileListModel::AheadBudget == qint64(512) << 20);
    // Pictures of 4 bytes a pixel: 8192 x 8192 take half the budget.
    QTest::addRow("both small") << QSize(24, 24) << QSize(24, 24) << true << true << 2;
    QTest::addRow("half shown, the rest next") << QSize(8192, 8192) << QSize(8192, 8192) << true << true << 1;
    QTest::addRow("more than half shown") << QSize(8192, 8193) << QSize(24, 24) << false << false << 0;
    QTest::addRow("the largest shown") << QSize(16384, 16384) << QSize(24, 24) << false << false << 0;
    QTest::addRow("next one line over") << QSize(8192, 8192) << QSize(8192, 8193) << true << false << 1;
    QTest::addRow("the largest next") << QSize(24, 24) << QSize(16384, 16384) << true << false << 2;
}

void TestAheadBudget::picturesBeyondTheBudgetAreNotReadAhead()
{
    QFETCH(QSize, shown);
    QFETCH(QSize, next);
    QFETCH(bool, searched);
    QFETCH(bool, held);
    QFETCH(int, searches);

    Models m;
    const QList<ListedFile> files = m.list({L, L});
    const QImage nextPicture = largePicture(next.width(), next.height());
    m.loader.results.insert("f0", {L, largePicture(shown.width(), shown.height())});
    m.loader.results.insert("f1", {L, nextPicture});
    m.files.takeDrop(files);
    QCOMPARE(m.source.searches.size(), 1 + searches);
    if (searched)
        QVERIFY(isReadAhead(m.source.searches.at(1), 0));
    // One too large to be held beside the picture shown is let go of at once.
    QCOMPARE(!m.source.released.isEmpty() && m.source.released.last() == nextPicture, searched && !held);

    m.loader.loads.clear();
    m.files.showNextFile();
    QCOMPARE(m.state().FileNum, 1);
    QCOMPARE(m.viewer.picture(), nextPicture);
    // Read again by the step, with its first cell, unless it was held (the read-ahead from it reads back).
    QCOMPARE(m.loader.loads.contains("f1"), !held);
    QCOMPARE(m.source.searches.at(1 + searches).firstCell.has_value(), !held);
}

void TestAheadBudget::framesCountInTheBudget_data()
{
    QTest::addColumn<int>("shownFrames"); // frames of 8192 x 4096 (128 MiB each) beside a small picture
    QTest::addColumn<int>("nextFrames");
    QTest::addColumn<bool>("searched");
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("searches"); // as above
    QTest::addRow("within") << 1 << 2 << true << true << 1;
    QTest::addRow("more than half shown") << 3 << 0 << false << false << 0;
    QTest::addRow("next beyond beside the shown") << 1 << 3 << true << false << 1;
}

void TestAheadBudget::framesCountInTheBudget()
{
    QFETCH(int, shownFrames);
    QFETCH(int, nextFrames);
    QFETCH(bool, searched);
    QFETCH(bool, held);
    QFETCH(int, searches);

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
    QCOMPARE(m.source.searches.size(), 1 + searches);
    QCOMPARE(searches > 0, searched);
    m.loader.loads.clear();
    m.files.showNextFile();
    QCOMPARE(m.state().FileNum, 1);
    QCOMPARE(m.loader.loads.contains("f1"), !held);
}

void TestAheadBudget::theNeighbourAheadComesFirst_data()
{
    // The lines of 8192 pixels (4 bytes each, 32 KiB a line) of the previous, shown and next file.
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<bool>("back"); // the user came onto the file shown with a step back
    QTest::addColumn<bool>("previousHeld");
    QTest::addColumn<bool>("nextHeld");

    static_assert(FileListModel::AheadBudget == qint64(8192) * 16384 * 4);
    static_assert(Neighbours::BothSidesLimit == qint64(8192) * 4096 * 4);
    const QList<int> small {1, 1, 1};
    // 42 MiB each: the three together are within the limit of both sides; 43 MiB each are not.
    const QList<int> thirds {1344, 1344, 1344};
    const QList<int> overThirds {1376, 1376, 1376};
    // 69 MiB each, as 24 MP photographs: the one ahead beside the one shown goes beyond that limit.
    const QList<int> photographs {2208, 2208, 2208};
    // 128 MiB each: the three together are within the budget.
    const QList<int> quarters {4096, 4096, 4096};
    // The two neighbours take 127 MiB together, 129 MiB with the one shown.
    const QList<int> neighboursWithin {3104, 64, 960};
    // After a step back the next file, 40 MiB, fits within the limit beside the one shown, 2 MiB, but not
    // within the budget beside the previous one, 500 MiB; after a step forward the previous one does not.
    const QList<int> behindOverBudget {16000, 64, 1280};
    // Shown and next take more than half of it: one the size shown would not fit beside them.
    const QList<int> nextLarge {4096, 4096, 6144};
    // The previous one does not fit beside the other two, but does beside the one shown.
    const QList<int> previousLarge {12288, 2048, 4096};
    for (const bool back : {false, true}) {
        const char *way = back ? "back" : "forward";
        QTest::addRow("small, %s", way) << small << back << true << true;
        QTest::addRow("three within the limit, %s", way) << thirds << back << true << true;
        QTest::addRow("three over the limit, %s", way) << overThirds << back << back << !back;
        QTest::addRow("photographs, %s", way) << photographs << back << back << !back;
        QTest::addRow("within the budget, %s", way) << quarters << back << back << !back;
        QTest::addRow("the neighbours within, %s", way) << neighboursWithin << back << back << !back;
        QTest::addRow("behind over the budget, %s", way) << behindOverBudget << back << back << !back;
        QTest::addRow("next large, %s", way) << nextLarge << back << back << !back;
        QTest::addRow("previous large, %s", way) << previousLarge << back << back << !back;
    }
}

// The neighbour on the side the user comes from is held beside small pictures only, and short of the
// budget it goes first: a step forward keeps the next file, a step back the previous one.
void TestAheadBudget::theNeighbourAheadComesFirst()
{
    QFETCH(QList<int>, lines);
    QFETCH(bool, back);
    QFETCH(bool, previousHeld);
    QFETCH(bool, nextHeld);

    for (const bool stepBack : {false, true}) {
        Models m;
        const QList<ListedFile> files = m.list({L, L, L, L});
        for (int i = 0; i < 3; ++i)
            m.loader.results.insert(modelfixture::pathOf(i + 1), {L, largePicture(8192, lines.at(i))});
        m.files.takeDrop(files);
        m.files.showNextFile();
        m.files.showNextFile();
        if (back) {
            m.files.showNextFile();
            m.files.showPreviousFile();
        }
        QCOMPARE(m.state().FileNum, 2);
        m.loader.loads.clear();
        stepBack ? m.files.showPreviousFile() : m.files.showNextFile();
        QCOMPARE(m.state().FileNum, stepBack ? 1 : 3);
        // The file stepped onto is read by the step itself unless it was held.
        const QByteArray onto = modelfixture::pathOf(stepBack ? 1 : 3);
        QVERIFY2(m.loader.loads.contains(onto) != (stepBack ? previousHeld : nextHeld), onto.constData());
    }
}

// After a step back the next file is searched first, the previous one after it: the next one is not read
// where the two beside the picture shown, each of its size, would go beyond the limit of both sides.
void TestAheadBudget::aStepBackReadsNoNextFileThatCouldNotStay()
{
    for (const int lines : {1344, 1376}) { // 42 MiB each: three fit within the limit; 43 MiB: they do not
        Models m;
        const QList<ListedFile> files = m.list({L, L, L});
        for (int i = 0; i < 3; ++i)
            m.loader.results.insert(modelfixture::pathOf(i), {L, largePicture(8192, lines)});
        m.files.takeDrop(files);
        m.files.showNextFile();
        m.files.showNextFile();
        m.source.searches.clear();
        m.loader.loads.clear();
        m.files.showPreviousFile();
        QCOMPARE(m.state().FileNum, 1);
        const bool both = lines == 1344;
        QCOMPARE(m.source.searches.size(), both ? 2 : 1);
        QCOMPARE(m.source.searches.last().direction, PictureSource::Direction::Backward);
        QCOMPARE(m.loader.loads, both ? (QList<QByteArray> {"f2", "f0"}) : (QList<QByteArray> {"f0"}));
    }
}

QTEST_GUILESS_MAIN(TestAheadBudget)
#include "tst_aheadbudget.moc"
