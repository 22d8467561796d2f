// The frames of an animation as a file's cells: how they are read (within the loader's bounds), and how
// the models show, lock, step and time them (tst_framesheet: how they are laid out again as one picture).
#include "animationmaker.h"
#include "modelfixture.h"
#include "reading/animationframes.h"
#include "reading/pictureloader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace modelfixture;

namespace {

QByteArray written(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
    return QFile::encodeName(file.fileName());
}

PictureLoader::Result loadFrames(const QByteArray &path, PictureLoader::Options options = {})
{
    options.frames = true;
    return PictureLoader::load(path, options);
}

// A GIF of many 1 x 1 images on a screen of side x side pixels: little to read, but on a large screen
// every frame composed on the whole of it takes its size (16 MiB for 2048 x 2048: 33 of them pass 512 MiB).
QByteArray hostileGif(int images, quint16 side = 4096)
{
    const QByteArray size = QByteArray(1, char(side & 0xff)) + QByteArray(1, char(side >> 8));
    QByteArray gif = QByteArray::fromHex("474946383961") + size + size + QByteArray::fromHex("800000")
        + QByteArray::fromHex("000000ffffff");
    for (int i = 0; i < images; ++i) {
        gif += QByteArray::fromHex("21f904000a000000"); // a delay of 10 cs
        gif += QByteArray::fromHex("2c000000000100010000") + QByteArray::fromHex("02024401") + '\0';
    }
    return gif + ';';
}

// Frame n of file f, as describe() names it: "f<f>c<n>".
Frames framesOf(int file, int count, int delayMs = 40)
{
    Frames frames;
    for (int n = 0; n < count; ++n) {
        QImage picture(2 * CellSize, CellSize, QImage::Format_RGB32);
        picture.fill(qRgb(file + 1, n, 255));
        frames.append({picture, delayMs + 10 * n});
    }
    return frames;
}

} // namespace

class TestFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loaderReadsEveryFrameAsTheReaderGivesIt_data();
    void loaderReadsEveryFrameAsTheReaderGivesIt();
    void loaderKeepsToItsBounds_data();
    void loaderKeepsToItsBounds();
    void cancelledFramesAreNoPicture();
    void playedDelays_data();
    void playedDelays();
    void framesBecomeTheCellsAndLockTheGrid();
    void toggleReadsTheFileAgainOnlyWhenNeeded();
    void playbackKeepsEachFramesTime();
    void fileReadAheadWithoutFramesIsReadAgain();
};

void TestFrames::loaderReadsEveryFrameAsTheReaderGivesIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("gif") << animationmaker::gif(12);
    QTest::addRow("webp") << animationmaker::webp(12);
}

void TestFrames::loaderReadsEveryFrameAsTheReaderGivesIt()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QByteArray path = written(dir, u"a"_s, bytes);
    const animationmaker::Decoded decoded = animationmaker::decode(bytes);
    QCOMPARE(decoded.frames.size(), 12);

    const PictureLoader::Result loaded = loadFrames(path);
    QCOMPARE(loaded.status, PictureLoader::Status::Loaded);
    QVERIFY(loaded.frames);
    QCOMPARE(loaded.frames->size(), 12);
    for (int n = 0; n < 12; ++n) {
        QCOMPARE(loaded.frames->at(n).picture, decoded.frames.at(n));
        QCOMPARE(loaded.frames->at(n).picture.format(), decoded.frames.at(n).format());
        QCOMPARE(loaded.frames->at(n).delayMs, animationmaker::delayOf(n) * 10);
    }
    // The picture is the first frame, as without the frames.
    const PictureLoader::Result plain = PictureLoader::load(path);
    QVERIFY(!plain.frames);
    QCOMPARE(loaded.picture, plain.picture);

    // A picture of its own has no frames to show.
    QImage still(8, 8, QImage::Format_RGB32);
    still.fill(Qt::red);
    const QString png = dir.filePath(u"still.png"_s);
    QVERIFY(still.save(png));
    const PictureLoader::Result single = loadFrames(QFile::encodeName(png));
    QCOMPARE(single.status, PictureLoader::Status::Loaded);
    QVERIFY(single.frames && single.frames->isEmpty());
}

void TestFrames::loaderKeepsToItsBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("loaded"); // the frames the loader keeps, within its own bounds

    QTest::addRow("within the bounds")
        << animationmaker::gif(12) << animationframes::MaxBytes << int(animationframes::Outcome::Read) << 12;
    QTest::addRow("12 frames of 24 x 16 in the room of 11")
        << animationmaker::gif(12) << qint64(11 * 24 * 16 * 4) << int(animationframes::Outcome::TooMany)
        << 12;
    QTest::addRow("12 frames of 24 x 16 in the room of 12")
        << animationmaker::gif(12) << qint64(12 * 24 * 16 * 4) << int(animationframes::Outcome::Read) << 12;
    QTest::addRow("a large screen of many tiny images")
        << hostileGif(33, 2048) << animationframes::MaxBytes << int(animationframes::Outcome::TooMany) << 0;
    QTest::addRow("a large screen of few tiny images")
        << hostileGif(3, 2048) << animationframes::MaxBytes << int(animationframes::Outcome::Read) << 3;
    QTest::addRow("more frames than cells can count")
        << hostileGif(32768, 1) << animationframes::MaxBytes << int(animationframes::Outcome::TooMany) << 0;
    QTest::addRow("one image") << hostileGif(1) << animationframes::MaxBytes
                               << int(animationframes::Outcome::Single) << 0;
}

void TestFrames::loaderKeepsToItsBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, maxBytes);
    QFETCH(int, outcome);
    QFETCH(int, loaded);

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage first;
    QVERIFY(reader.read(&first));
    const animationframes::Reading reading =
        animationframes::readRest(reader, first, QDeadlineTimer(QDeadlineTimer::Forever), nullptr, maxBytes);
    QCOMPARE(int(reading.outcome), outcome);
    QCOMPARE(reading.frames.isEmpty(), outcome != int(animationframes::Outcome::Read));

    // Out of time: no frame after the first is read. Too many frames are told from the count and the size
    // of the first, before any other frame is decoded.
    QBuffer again(&bytes);
    again.open(QIODevice::ReadOnly);
    QImageReader late(&again, "gif");
    QVERIFY(late.read(&first));
    const animationframes::Reading timedOut =
        animationframes::readRest(late, first, QDeadlineTimer(0), nullptr, maxBytes);
    QCOMPARE(int(timedOut.outcome),
        outcome == int(animationframes::Outcome::Read) ? int(animationframes::Outcome::OutOfTime) : outcome);

    // The loader takes a file whose frames it does not keep by its first picture.
    QTemporaryDir dir;
    const PictureLoader::Result read = loadFrames(written(dir, u"b.gif"_s, bytes));
    QCOMPARE(read.status, PictureLoader::Status::Loaded);
    QVERIFY(read.frames);
    QCOMPARE(read.frames->size(), loaded);
}

void TestFrames::cancelledFramesAreNoPicture()
{
    QByteArray bytes = animationmaker::gif(12);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage first;
    QVERIFY(reader.read(&first));
    const std::atomic_bool cancelled = true;
    const animationframes::Reading reading =
        animationframes::readRest(reader, first, QDeadlineTimer(QDeadlineTimer::Forever), &cancelled);
    QCOMPARE(reading.outcome, animationframes::Outcome::Cancelled);
    QVERIFY(reading.frames.isEmpty());

    // A cancelled load of the frames is no picture, and has no frames.
    QTemporaryDir dir;
    PictureLoader::Options options;
    options.cancelled = std::make_shared<std::atomic_bool>(true);
    const PictureLoader::Result loaded = loadFrames(written(dir, u"c.gif"_s, bytes), options);
    QCOMPARE(loaded.status, PictureLoader::Status::InvalidPicture);
    QVERIFY(!loaded.frames);
}

void TestFrames::playedDelays_data()
{
    QTest::addColumn<int>("fileMs");
    QTest::addColumn<int>("playedMs");
    QTest::addRow("none") << 0 << 100;
    QTest::addRow("10 ms") << 10 << 100;
    QTest::addRow("19 ms") << 19 << 100;
    QTest::addRow("20 ms") << 20 << 20;
    QTest::addRow("70 ms") << 70 << 70;
}

void TestFrames::playedDelays()
{
    QFETCH(int, fileMs);
    QFETCH(int, playedMs);
    QCOMPARE(FileCells::playedDelayMs(fileMs), playedMs);
    const FileCells cells(Frames {{QImage(2, 2, QImage::Format_RGB32), fileMs}});
    QCOMPARE(cells.delayMs(0), std::optional<int>(playedMs));
    QCOMPARE(cells.delayMs(1), std::nullopt);
    QCOMPARE(FileCells(PictureClip()).delayMs(0), std::nullopt);
}

void TestFrames::framesBecomeTheCellsAndLockTheGrid()
{
    Models m;
    QList<ListedFile> entries = m.list({L, L, L});
    m.loader.results[pathOf(0)].frames = framesOf(0, 5);
    m.loader.results[pathOf(1)].frames = Frames(); // one picture
    m.loader.results[pathOf(2)].frames = framesOf(2, 3);
    m.files.showFramesAsCells(true);
    m.files.takeDrop(entries);
    QCOMPARE(m.screen(), u"f0c0 1/5 1/3"_s);
    QVERIFY(m.viewer.showsFrames());
    QVERIFY(m.grid.isLocked());
    // The boxes play no part: a count typed meanwhile does not cut the frames.
    m.grid.columnsEdited(u"2"_s);
    QCOMPARE(m.state().MaxNum, 5);
    m.viewer.previousCell();
    QCOMPARE(m.screen(), u"f0c4 5/5 1/3"_s);
    m.viewer.nextCell();
    QCOMPARE(m.screen(), u"f0c0 1/5 1/3"_s);

    // A file of one picture is cut by the boxes' grid, which unlocks.
    m.files.showNextFile();
    QCOMPARE(m.screen(), u"f1c0 1/8 2/3"_s);
    QVERIFY(!m.viewer.showsFrames());
    QVERIFY(!m.grid.isLocked());
    m.files.showNextFile();
    QCOMPARE(m.screen(), u"f2c0 1/3 3/3"_s);
    QVERIFY(m.grid.isLocked());

    // Off, the animation is its first picture cut by the grid, at once.
    m.clearSpies();
    m.files.showFramesAsCells(false);
    QCOMPARE(m.screen(), u"f2c0 1/8 3/3"_s);
    QVERIFY(m.loader.loads.isEmpty());
    QVERIFY(!m.grid.isLocked());
    // Playback's lock stays while the frames' goes.
    m.files.showFramesAsCells(true);
    m.playback.toggle();
    m.files.showFramesAsCells(false);
    QVERIFY(m.grid.isLocked());
    m.playback.toggle();
    QVERIFY(!m.grid.isLocked());
}

void TestFrames::toggleReadsTheFileAgainOnlyWhenNeeded()
{
    Models m;
    QList<ListedFile> entries = m.list({I, L, L});
    m.loader.results[pathOf(1)].frames = framesOf(1, 4);
    m.files.takeDrop(entries);
    m.viewer.nextCell();
    m.viewer.nextCell();
    QCOMPARE(m.screen(), u"f1c2 3/16 2/3"_s);
    QVERIFY(!m.source.searches.last().frames);
    // Read without its frames: the file shown is read again, alone, and keeps its cell index.
    m.clearSpies();
    const qsizetype before = m.source.searches.size();
    m.files.showFramesAsCells(true);
    // Then the read-ahead from it, both ways, with the frames too.
    QCOMPARE(m.source.searches.size(), before + 3);
    const PictureSource::Request &again = m.source.searches.at(before);
    QVERIFY(again.frames);
    QCOMPARE(again.direction, PictureSource::Direction::Current);
    QCOMPARE(m.source.answers.at(before).reads.size(), 1);
    QCOMPARE(m.source.answers.at(before).reads.first().nativePath, pathOf(1));
    QCOMPARE(m.loader.loads, (QList<QByteArray> {pathOf(1), pathOf(2), pathOf(0)}));
    QVERIFY(m.source.searches.at(before + 1).frames);
    QVERIFY(m.source.searches.last().frames);
    QCOMPARE(m.screen(), u"f1c2 3/4 2/3"_s);
    // Read with them: off and on again cut what is held.
    m.clearSpies();
    m.files.showFramesAsCells(false);
    m.files.showFramesAsCells(true);
    QVERIFY(m.loader.loads.isEmpty());
    QCOMPARE(m.screen(), u"f1c2 3/4 2/3"_s);
    // Every file read from now on comes with its frames.
    m.files.showNextFile();
    QVERIFY(m.source.searches.last().frames);
}

void TestFrames::playbackKeepsEachFramesTime()
{
    Models m;
    QList<ListedFile> entries = m.list({L, L});
    m.loader.results[pathOf(0)].frames = framesOf(0, 3, 40); // 40, 50, 60 ms
    m.files.showFramesAsCells(true);
    m.files.takeDrop(entries);
    m.playback.setFrameDelays(true);
    m.playback.toggle();
    QCOMPARE(m.playback.intervalMs(), 40);
    const QList<int> expected {50, 60, 500, 500}; // the next file is cut by the grid: the box's interval
    const QStringList screens {u"f0c1 2/3 1/2"_s, u"f0c2 3/3 1/2"_s, u"f1c0 1/16 2/2"_s, u"f1c1 2/16 2/2"_s};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        m.playback.tick();
        QCOMPARE(m.screen(), screens.at(i));
        QCOMPARE(m.playback.intervalMs(), expected.at(i));
    }
    // The box's interval again once the frames' own are off, and a typed one while they are on.
    m.files.firstFile();
    QCOMPARE(m.playback.intervalMs(), 500);
    m.playback.tick();
    QCOMPARE(m.playback.intervalMs(), 50);
    m.playback.intervalEdited(u"2"_s);
    QCOMPARE(m.playback.intervalMs(), 50);
    m.playback.setFrameDelays(false);
    QCOMPARE(m.playback.intervalMs(), 2000);
    m.playback.tick();
    QCOMPARE(m.playback.intervalMs(), 2000);
}

void TestFrames::fileReadAheadWithoutFramesIsReadAgain()
{
    Models m;
    QList<ListedFile> entries = m.list({L, L});
    m.loader.results[pathOf(0)].frames = framesOf(0, 2);
    m.loader.results[pathOf(1)].frames = framesOf(1, 3);
    m.files.takeDrop(entries); // the next file read ahead, without its frames
    QVERIFY(!m.source.searches.last().frames);
    const qsizetype released = m.source.released.size();
    // The file shown is read again with its frames, and the file read ahead without them let go of.
    m.files.showFramesAsCells(true);
    QVERIFY(m.source.released.mid(released).contains(modelfixture::gridPicture(1)));
    const PictureSource::Request &ahead = m.source.searches.at(m.source.searches.size() - 2);
    QVERIFY(ahead.frames);
    QCOMPARE(ahead.direction, PictureSource::Direction::Forward);
    QCOMPARE(m.screen(), u"f0c0 1/2 1/2"_s);
    m.playback.toggle();
    m.playback.tick();
    m.playback.tick();
    QCOMPARE(m.screen(), u"f1c0 1/3 2/2"_s);
    QVERIFY(m.grid.isLocked());
}

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
