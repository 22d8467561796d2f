#include "threadedsource.h"

#include "viewer/pictureclip.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

using namespace Qt::StringLiterals;
using Status = PictureLoader::Status;

class TestThreadedPictureSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void answersOnTheCallersThreadWhileItWaitsNot();
    void releasedPictureGoesWithoutAReading();
    void pictureOfASearchCancelledLateGoesOffTheCallersThread();
    void pictureItsHandlerLetsGoOfGoesOffTheCallersThread();
    void workBesideTheReadingFitsTheProcessors();
    void cancelledSearchSaysNothingMore();
    void sourceEndsWhileAFileIsRead();
    void checkTellsAFileChangedSinceItWasRead();
    void checkTellsASameSizeRewriteWithItsTimePutBack();
    void longSearchSaysWhereItIs();

private:
    QTemporaryDir m_dir;
    BackgroundWork m_work;
};
void TestThreadedPictureSource::answersOnTheCallersThreadWhileItWaitsNot()
{
    const QByteArray picture = jpegFile(m_dir, u"a.jpg"_s, {64, 48});
    SlowLoad slow;
    slow.until = std::make_shared<std::atomic_bool>(false);
    ThreadedPictureSource source(m_work, slow.load());
    Told told;
    source.search(fromStart({listed("/nowhere/text.txt"), listed(picture)}), told.handlers());
    // The caller goes on while the load waits: had the search waited for it, it would have ended.
    QTRY_COMPARE(slow.running->load(), 1);
    QVERIFY(!told.done);
    slow.until->store(true);
    QTRY_VERIFY(told.done);
    QCOMPARE(told.thread, QThread::currentThread());
    // A file that cannot be opened is taken.
    QCOMPARE(told.result.index, 0);
    QCOMPARE(told.result.loaded.status, Status::OtherFailure);
    QCOMPARE(told.result.reads.size(), 1);
    QVERIFY(!told.result.reads.first().stamp.regular);
}

void TestThreadedPictureSource::releasedPictureGoesWithoutAReading()
{
    // The picture a take replaces is let go of off the caller's thread, and soon, not at the next reading.
    ThreadedPictureSource source(m_work);
    QImage picture(1024, 1024, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QImage kept = picture; // shares its pixels until the source lets go of them
    QVERIFY(!kept.isDetached());
    source.release(std::move(picture));
    QTRY_VERIFY(kept.isDetached());
}

void TestThreadedPictureSource::pictureOfASearchCancelledLateGoesOffTheCallersThread()
{
    // The search has posted its picture when it is cancelled: the picture and its frames are let go of off
    // the caller's thread all the same.
    static std::atomic<QThread *> freedOn {nullptr};
    static std::atomic<QThread *> frameFreedOn {nullptr};
    freedOn = nullptr;
    frameFreedOn = nullptr;
    auto loaded = std::make_shared<std::atomic_bool>(false);
    ThreadedPictureSource source(m_work, [loaded](const QByteArray &, const PictureLoader::Options &) {
        const QImage picture = pictureNotingItsFree(freedOn);
        const QImage frame = pictureNotingItsFree(frameFreedOn);
        loaded->store(true);
        PictureLoader::Result result {Status::Loaded, picture};
        result.frames = Frames {Frame {frame, 100}};
        return result;
    });
    const QByteArray path = jpegFile(m_dir, u"cancelledlate.jpg"_s, {64, 48});
    Told told;
    const quint64 id = source.search(fromStart({listed(path)}), told.handlers());
    // The caller's thread takes no events meanwhile: the search's end waits in its queue.
    QDeadlineTimer limit(10000);
    while (!loaded->load() && !limit.hasExpired())
        QThread::msleep(1);
    QThread::msleep(200);
    source.cancel(id);
    QTRY_VERIFY(freedOn.load() != nullptr && frameFreedOn.load() != nullptr);
    QVERIFY(freedOn.load() != QThread::currentThread());
    QVERIFY(frameFreedOn.load() != QThread::currentThread()); // its frames too
    QVERIFY(!told.done);
}

void TestThreadedPictureSource::pictureItsHandlerLetsGoOfGoesOffTheCallersThread()
{
    // The handler of a search's end lets go of the picture found, as the file list lets go of a neighbour
    // read ahead beyond the budget: once the source's helper has dropped its share, nothing of the picture
    // may be left for the caller's thread to free as the handler returns.
    static std::atomic<QThread *> freedOn {nullptr};
    freedOn = nullptr;
    ThreadedPictureSource source(m_work, [](const QByteArray &, const PictureLoader::Options &) {
        const QImage picture = pictureNotingItsFree(freedOn);
        return PictureLoader::Result {Status::Loaded, picture};
    });
    const QByteArray path = jpegFile(m_dir, u"letgo.jpg"_s, {64, 48});
    bool done = false;
    PictureSource::Handlers handlers;
    handlers.done = [&](const PictureSource::Result &found) {
        done = true;
        source.release(QImage(found.loaded.picture));
        // The helper's share goes while the handler still runs.
        QDeadlineTimer limit(10000);
        while (!found.loaded.picture.isDetached() && !limit.hasExpired())
            QThread::msleep(1);
    };
    source.search(fromStart({listed(path)}), handlers);
    QTRY_VERIFY(done);
    QTRY_VERIFY(freedOn.load() != nullptr);
    QVERIFY(freedOn.load() != QThread::currentThread());
}

// What is decoded beside the whole picture depends on the processors the program may run on: CTest runs
// this once more on one processor and on two (tests/core/on_processors.sh).
void TestThreadedPictureSource::workBesideTheReadingFitsTheProcessors()
{
    const int processors = m_work.processors();
    qInfo("processors: %d", processors);
    const QByteArray picture = jpegFile(m_dir, u"beside.jpg"_s, {2400, 1800});
    SlowLoad slow;
    // The whole picture waits for the last of what is decoded beside it: the first cell, a cell asked for
    // once it came (cell 5, of the second row), and the reduced picture.
    slow.until = std::make_shared<std::atomic_bool>(processors < 2);
    ThreadedPictureSource source(m_work, slow.load());
    Told told;
    QImage asked;
    quint64 id = 0;
    const auto lastBeside = [&told, until = slow.until, processors] {
        if (told.events.contains(u"asked 5"_s) && (processors < 3 || told.events.contains(u"small 0"_s)))
            until->store(true);
    };
    PictureSource::Handlers handlers = told.handlers();
    handlers.firstCell = [&](int index, const QImage &) {
        told.events << u"cell %1"_s.arg(index);
        source.askCell(id, index, {{4, 4}, 5});
    };
    handlers.cell = [&](int index, cellforesight::Target at, const QImage &image) {
        told.events << u"asked %1"_s.arg(at.cell);
        asked = image;
        QCOMPARE(index, 0);
        lastBeside();
    };
    handlers.smallPicture = [&](int index, const QImage &) {
        told.events << u"small %1"_s.arg(index);
        lastBeside();
    };
    id = source.search(fromStart({listed(picture)}, CellGrid {4, 4}), handlers);
    QTRY_VERIFY_WITH_TIMEOUT(told.done, 30000);
    QTRY_VERIFY(!m_work.isBusy());
    QCoreApplication::processEvents(); // whatever the helpers posted last
    QStringList expected = processors < 2 ? QStringList {u"done 0"_s}
        : processors < 3                  ? QStringList {u"cell 0"_s, u"asked 5"_s, u"done 0"_s}
                         : QStringList {u"cell 0"_s, u"asked 5"_s, u"small 0"_s, u"done 0"_s};
    QStringList events = told.events;
    if (processors >= 3)
        std::sort(events.begin() + 1, events.end() - 1); // the two beside the whole come in either order
    QCOMPARE(events, expected);
    QCOMPARE(told.result.loaded.status, Status::Loaded);
    if (processors >= 2)
        QCOMPARE(asked, told.result.loaded.picture.copy(600, 450, 600, 450));
}

void TestThreadedPictureSource::cancelledSearchSaysNothingMore()
{
    const QByteArray picture = jpegFile(m_dir, u"b.jpg"_s, {640, 480});
    SlowLoad slow;
    slow.ms = 400;
    ThreadedPictureSource source(m_work, slow.load());
    Told told;
    const quint64 id = source.search(fromStart({listed(picture)}), told.handlers());
    QTRY_COMPARE(slow.running->load(), 1);
    source.cancel(id);
    QTRY_COMPARE(slow.running->load(), 0);
    QTest::qWait(100);
    QVERIFY(told.events.isEmpty());
}

void TestThreadedPictureSource::sourceEndsWhileAFileIsRead()
{
    const QByteArray picture = jpegFile(m_dir, u"c.jpg"_s, {640, 480});
    SlowLoad slow;
    slow.until = std::make_shared<std::atomic_bool>(false);
    auto source = std::make_unique<ThreadedPictureSource>(m_work, slow.load());
    Told told;
    source->search(fromStart({listed(picture)}, CellGrid {4, 4}), told.handlers());
    QTRY_COMPARE(slow.running->load(), 1);
    source.reset(); // does not wait for the load, which waits until it is let go
    QCOMPARE(slow.running->load(), 1);
    slow.until->store(true);
    QTRY_COMPARE(slow.running->load(), 0);
    QTest::qWait(100);
    QVERIFY(!told.done);
    QVERIFY(QTest::qWaitFor([this] { return !m_work.isBusy(); }));
}

void TestThreadedPictureSource::checkTellsAFileChangedSinceItWasRead()
{
    const QByteArray picture = jpegFile(m_dir, u"d.jpg"_s, {64, 48});
    ThreadedPictureSource source(m_work);
    Told told;
    source.search(fromStart({listed(picture)}), told.handlers());
    QTRY_VERIFY(told.done);
    const auto check = [&source](const QList<PictureSource::Read> &reads) {
        std::optional<bool> unchanged;
        source.check(reads, [&unchanged](bool same) { unchanged = same; });
        if (!QTest::qWaitFor([&unchanged] { return unchanged.has_value(); }))
            qFatal("no answer");
        return *unchanged;
    };
    QVERIFY(check(told.result.reads));
    const FileStamp stamp = told.result.reads.first().stamp;
    QVERIFY(stamp.regular);
    QCOMPARE(stamp.size, QFileInfo(QFile::decodeName(picture)).size());
    QCOMPARE(
        stamp.modifiedNs / 1000000, QFileInfo(QFile::decodeName(picture)).lastModified().toMSecsSinceEpoch());

    // Written again with the same size: only the time of the change tells.
    QFile file(QFile::decodeName(picture));
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.setFileTime(
        QDateTime::fromMSecsSinceEpoch(stamp.modifiedNs / 1000000 - 5000), QFileDevice::FileModificationTime);
    file.close();
    QVERIFY(!check(told.result.reads));
    PictureSource::Read moved = told.result.reads.first();
    moved.stamp = stampOf(picture); // as the file is now
    QVERIFY(check({moved}));
    // Grown.
    QVERIFY(file.open(QIODevice::Append));
    file.write("more");
    file.close();
    QVERIFY(!check({moved}));
}

void TestThreadedPictureSource::checkTellsASameSizeRewriteWithItsTimePutBack()
{
    const QByteArray picture = jpegFile(m_dir, u"p.jpg"_s, {64, 48});
    ThreadedPictureSource source(m_work);
    Told told;
    source.search(fromStart({listed(picture)}), told.handlers());
    QTRY_VERIFY(told.done);
    struct stat before
    { };
    QCOMPARE(::stat(picture.constData(), &before), 0);
    // The change is stamped by a clock that moves every few milliseconds: wait until it has moved on.
    timespec now {};
    do {
        QTest::qSleep(1);
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (now.tv_sec < before.st_ctim.tv_sec
        || (now.tv_sec == before.st_ctim.tv_sec && now.tv_nsec <= before.st_ctim.tv_nsec));

    // As `cp -p` writes another file of the same size over it: in place, the time of the data put back.
    QFile file(QFile::decodeName(picture));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
    QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
    file.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, picture.constData(), times, 0), 0);
    const FileStamp stamp = stampOf(picture);
    QCOMPARE(stamp.size, qint64(before.st_size));
    QCOMPARE(stamp.modifiedNs, told.result.reads.first().stamp.modifiedNs);

    std::optional<bool> unchanged;
    source.check(told.result.reads, [&unchanged](bool same) { unchanged = same; });
    QTRY_VERIFY(unchanged.has_value());
    QVERIFY(!*unchanged);
}

void TestThreadedPictureSource::longSearchSaysWhereItIs()
{
    QList<ListedFile> files;
    for (int i = 0; i < 40; ++i)
        files.append(listed(jpegFile(m_dir, u"e%1.jpg"_s.arg(i), {16, 16})));
    SlowLoad slow;
    slow.ms = 20;
    slow.verdict = Status::InvalidPicture;
    ThreadedPictureSource source(m_work, slow.load());
    Told told;
    source.search(fromStart(files), told.handlers());
    QTRY_VERIFY_WITH_TIMEOUT(told.done, 10000);
    QCOMPARE(told.events.last(), u"done -1"_s);
    // Not at once, then now and then, going forward.
    const QStringList reached = told.events.filter(u"reached"_s);
    QVERIFY(reached.size() >= 2);
    QVERIFY(reached.size() <= 10);
    QVERIFY(reached.first().section(u' ', 1).toInt() >= 10);
    QVERIFY(reached.first().section(u' ', 1).toInt() < reached.last().section(u' ', 1).toInt());
}

QTEST_GUILESS_MAIN(TestThreadedPictureSource)
#include "tst_threadedpicturesource.moc"
