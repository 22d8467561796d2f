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
// shown; short of it, the neighbour farther from the user's way goes first.
class TestAheadBudget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void picturesBeyondTheBudgetAreNotReadAhead_data();
    void picturesBeyondTheBudgetAreNotReadAhead();
    void framesCountInTheBudget_data();
    void framesCountInTheBudget();
    void theNeighbourFartherFromTheUserGoesFirst_data();
    void theNeighbourFartherFromTheUserGoesFirst();
};

void TestAheadBudget::picturesBeyondTheBudgetAreNotReadAhead_data()
{
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("next");
    QTest::addColumn<bool>("searched"); // the next file is read ahead
    QTest::addColumn<bool>("held"); // and kept for the step forward
    // The read-ahead's searches: forward, then back (where there is nothing to read) while what is shown
    // and held leaves room for one more picture of the size shown.
    QTest::addColumn<int>("searches");

    static_assert(FileListModel::AheadBudget == qint64(512) << 20);
    // Pictures of 4 bytes a pixel: 8192 x 8192 take half the budget.
    QTest::addRow("both small") << QSize(24, 24) << QSize(24, 24) << true << true << 2;
    QTest::addRow("half shown, the rest next") << QSize(8192, 8192) << QSize(8192, 8192) << true << true << 1;
    QTest::addRow("more than half shown") << QSize(8192, 8193) << QSize(24, 24) << false << false << 0;
    QTest::addRow("the largest shown") << QSize(16384, 16384) << QSize(24, 24) << false << false << 0;
    QTest::addRow("next one line over") << QSize(8192, 8192) << QSize(8192, 8193) << true << false << 2;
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
    QTest::addRow("next beyond beside the shown") << 1 << 3 << true << false << 2;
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

void TestAheadBudget::theNeighbourFartherFromTheUserGoesFirst_data()
{
    // The lines of 8192 pixels (4 bytes each, 32 KiB a line) of the previous, shown and next file.
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<bool>("back"); // the user came onto the file shown with a step back
    QTest::addColumn<bool>("previousHeld");
    QTest::addColumn<bool>("nextHeld");

    static_assert(FileListModel::AheadBudget == qint64(8192) * 16384 * 4);
    const QList<int> small {1, 1, 1};
    // 128 MiB each: the three together are within the budget.
    const QList<int> quarters {4096, 4096, 4096};
    // Shown and next take more than half of it: one the size shown would not fit beside them.
    const QList<int> nextLarge {4096, 4096, 6144};
    // The previous one does not fit beside the other two, but does beside the one shown.
    const QList<int> previousLarge {12288, 2048, 4096};
    for (const bool back : {false, true}) {
        const char *way = back ? "back" : "forward";
        QTest::addRow("small, %s", way) << small << back << true << true;
        QTest::addRow("within, %s", way) << quarters << back << true << true;
        QTest::addRow("next large, %s", way) << nextLarge << back << back << !back;
        QTest::addRow("previous large, %s", way) << previousLarge << back << back << !back;
    }
}

// Short of the budget, the neighbour on the side the user comes from goes first: a step forward keeps the
// next file, a step back the previous one.
void TestAheadBudget::theNeighbourFartherFromTheUserGoesFirst()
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

QTEST_GUILESS_MAIN(TestAheadBudget)
#include "tst_aheadbudget.moc"
