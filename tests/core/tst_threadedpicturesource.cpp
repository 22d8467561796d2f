#include "files/threadedpicturesource.h"

#include "reading/firstcell.h"
#include "viewer/pictureclip.h"

#include "exifjpeg.h"
#include "gridpicture.h"

#include <QBuffer>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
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

namespace {

QByteArray jpegFile(const QTemporaryDir &dir, const QString &name, QSize size)
{
    const QSize cell = size / 4;
    const QImage picture = gridpicture::draw(
        {.cell = cell, .remainder = size - cell * 4}, [](QPainter &painter, int n, const QRect &frame) {
            painter.fillRect(frame, QColor::fromHsv(n * 22, 200, 200));
        });
    return QFile::encodeName(gridpicture::save(dir, name, picture, 90));
}

ListedFile listed(const QByteArray &path)
{
    return {path, QString::fromUtf8(path)};
}

// A loader that takes its time, as a large decode does, and counts the loads under way.
struct SlowLoad
{
    int ms = 300;
    // Once set, the load waits until it is true (20 s at most) instead of for `ms`.
    std::shared_ptr<std::atomic_bool> until;
    std::shared_ptr<std::atomic_int> running = std::make_shared<std::atomic_int>(0);
    Status verdict = Status::Loaded; // InvalidPicture: refuses every file after reading it whole

    ThreadedPictureSource::CancellableLoad load() const
    {
        return [*this](const QByteArray &path, const PictureLoader::Options &) {
            ++*running;
            if (until) {
                QDeadlineTimer limit(20000);
                while (!until->load() && !limit.hasExpired())
                    QThread::msleep(1);
            } else {
                QThread::msleep(ulong(ms));
            }
            PictureLoader::Result result = PictureLoader::load(path);
            if (verdict == Status::InvalidPicture)
                result = {Status::InvalidPicture, {}};
            --*running;
            return result;
        };
    }
};

// What the handlers of one search were told, in order.
struct Told
{
    QStringList events;
    PictureSource::Result result;
    QImage cell;
    QThread *thread = nullptr;
    bool done = false;

    PictureSource::Handlers handlers()
    {
        PictureSource::Handlers h;
        h.reached = [this](int index) {
            events << u"reached %1"_s.arg(index);
        };
        h.firstCell = [this](int index, const QImage &image) {
            events << u"cell %1"_s.arg(index);
            cell = image;
        };
        h.smallPicture = [this](int index, const QImage &) {
            events << u"small %1"_s.arg(index);
        };
        h.refused = [this](int index) {
            events << u"refused %1"_s.arg(index);
        };
        h.done = [this](const PictureSource::Result &found) {
            events << u"done %1"_s.arg(found.index);
            result = found;
            thread = QThread::currentThread();
            done = true;
        };
        return h;
    }
};

PictureSource::Request fromStart(const QList<ListedFile> &files, std::optional<CellGrid> grid = {})
{
    return {PictureSource::Direction::FromStart, files, qint16(files.size()), 0, grid};
}

// A 64 x 64 picture that notes the thread its pixels are freed on.
QImage pictureNotingItsFree(std::atomic<QThread *> &freedOn)
{
    struct Pixels
    {
        std::atomic<QThread *> *freedOn;
        uchar data[64 * 64 * 4] {};
    };
    auto *pixels = new Pixels {&freedOn};
    return QImage(
        pixels->data, 64, 64, QImage::Format_RGB32,
        [](void *info) {
            auto *owned = static_cast<Pixels *>(info);
            *owned->freedOn = QThread::currentThread();
            delete owned;
        },
        pixels);
}

} // namespace

class TestThreadedPictureSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void answersOnTheCallersThreadWhileItWaitsNot();
    void firstCellComesBeforeTheWholePicture();
    void cellsApartAreToldAgainFromTheWholePicture_data();
    void cellsApartAreToldAgainFromTheWholePicture();
    void cellAskedApartIsToldAgainOnceTheDecodePassesIt();
    void firstCellOfAFileRefusedComesWithItsRefusal();
    void firstCellTooLateForItsFileIsNeverTold();
    void releasedPictureGoesWithoutAReading();
    void refusalComesOnlyAfterAFirstCell();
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

void TestThreadedPictureSource::firstCellComesBeforeTheWholePicture()
{
    const QByteArray picture = jpegFile(m_dir, u"large.jpg"_s, {2400, 1800});
    SlowLoad slow;
    slow.until = std::make_shared<std::atomic_bool>(false); // the whole picture after the first look
    ThreadedPictureSource source(m_work, slow.load());
    Told told;
    PictureSource::Handlers handlers = told.handlers();
    handlers.smallPicture = [&told, until = slow.until](int index, const QImage &) {
        told.events << u"small %1"_s.arg(index);
        until->store(true);
    };
    source.search(fromStart({listed(picture)}, CellGrid {4, 4}), handlers);
    QTRY_VERIFY(told.done);
    QCOMPARE(told.events, (QStringList {u"cell 0"_s, u"small 0"_s, u"done 0"_s}));
    QCOMPARE(told.result.loaded.status, Status::Loaded);
    QCOMPARE(told.cell, told.result.loaded.picture.copy(0, 0, 600, 450));

    // With the frames of an animation asked for, no first look at a cell of the grid: the frames may be
    // the cells.
    Told withFrames;
    slow.until->store(true);
    PictureSource::Request request = fromStart({listed(picture)}, CellGrid {4, 4});
    request.frames = true;
    source.search(request, withFrames.handlers());
    QTRY_VERIFY(withFrames.done);
    QCOMPARE(withFrames.events, QStringList {u"done 0"_s});
}

void TestThreadedPictureSource::cellsApartAreToldAgainFromTheWholePicture_data()
{
    QTest::addColumn<int>("orientation"); // the file's Exif orientation, 0 for none
    QTest::addColumn<bool>("fromLines");
    QTest::newRow("upright") << 0 << true;
    // Turned once decoded (in place upside down, into a copy a quarter turned): the cells stay apart.
    QTest::newRow("stored upside down") << 3 << false;
    QTest::newRow("stored turned a quarter") << 6 << false;
}

// As the whole picture's decode passes the lines of a cell told apart (the first, or one asked for), the
// cell is told again from them: the pixels of the whole picture, in its memory, before it is there.
void TestThreadedPictureSource::cellsApartAreToldAgainFromTheWholePicture()
{
    QFETCH(int, orientation);
    QFETCH(bool, fromLines);
    QByteArray path = jpegFile(m_dir, u"lines.jpg"_s, {2400, 1800});
    if (orientation != 0) {
        QFile file(QFile::decodeName(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray turned = exifjpeg::withOrientation(file.readAll(), orientation);
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(turned), turned.size());
    }
    ThreadedPictureSource source(m_work);
    Told told;
    QList<std::pair<int, Cell>> inPicture;
    quint64 id = 0;
    PictureSource::Handlers handlers = told.handlers();
    handlers.firstCell = [&](int index, const QImage &) {
        told.events << u"cell %1"_s.arg(index);
        source.askCell(id, index, {{4, 4}, 5}); // of the second row
    };
    handlers.cell = [&](int, cellforesight::Target at, const QImage &) {
        told.events << u"asked %1"_s.arg(at.cell);
    };
    handlers.cellInPicture = [&](int, cellforesight::Target at, const Cell &cell) {
        told.events << u"in picture %1"_s.arg(at.cell);
        inPicture.append({at.cell, cell});
    };
    id = source.search(fromStart({listed(path)}, CellGrid {4, 4}), handlers);
    QTRY_VERIFY_WITH_TIMEOUT(told.done, 30000);
    QCOMPARE(told.result.loaded.status, Status::Loaded);
    QCOMPARE(told.events.last(), u"done 0"_s);
    if (m_work.processors() < 2) {
        QCOMPARE(told.events, QStringList {u"done 0"_s}); // no cell apart, nothing again
        return;
    }
    QCOMPARE(told.events.first(), u"cell 0"_s);
    if (!fromLines) {
        QVERIFY(inPicture.isEmpty());
        return;
    }
    // Every cell told apart is told again after it; the one asked for may come from the lines at once.
    QVERIFY(told.events.indexOf(u"in picture 0"_s) > 0);
    QCOMPARE(told.events.count(u"in picture 0"_s), 1);
    if (told.events.contains(u"asked 5"_s))
        QVERIFY(told.events.indexOf(u"in picture 5"_s) > told.events.indexOf(u"asked 5"_s));
    QVERIFY(told.events.count(u"in picture 5"_s) <= 1);
    const QImage &whole = told.result.loaded.picture;
    const uchar *begin = whole.constBits();
    for (const auto &[n, cell] : std::as_const(inPicture)) {
        const QRect rect((n % 4) * 600, (n / 4) * 450, 600, 450);
        QCOMPARE(cell.toImage(), whole.copy(rect));
        QVERIFY(cell.source.constBits() >= begin && cell.source.constBits() < begin + whole.sizeInBytes());
        QCOMPARE(cell.source.constScanLine(0), whole.constScanLine(rect.y()));
    }
}

void TestThreadedPictureSource::cellAskedApartIsToldAgainOnceTheDecodePassesIt()
{
    if (m_work.processors() < 2)
        QSKIP("on one processor no cell is decoded apart");
    const QByteArray path = jpegFile(m_dir, u"askedapart.jpg"_s, {2400, 1800});
    // The whole picture's decode starts once the cell asked for has come, decoded apart.
    const auto asked = std::make_shared<std::atomic_bool>(false);
    ThreadedPictureSource source(
        m_work, [asked](const QByteArray &file, const PictureLoader::Options &options) {
            QDeadlineTimer limit(20000);
            while (!asked->load() && !limit.hasExpired())
                QThread::msleep(1);
            return PictureLoader::load(file, options);
        });
    Told told;
    quint64 id = 0;
    PictureSource::Handlers handlers = told.handlers();
    handlers.firstCell = [&](int index, const QImage &) {
        told.events << u"cell %1"_s.arg(index);
        source.askCell(id, index, {{4, 4}, 5});
    };
    handlers.cell = [&](int, cellforesight::Target at, const QImage &) {
        told.events << u"asked %1"_s.arg(at.cell);
        asked->store(true);
    };
    handlers.cellInPicture = [&](int, cellforesight::Target at, const Cell &) {
        told.events << u"in picture %1"_s.arg(at.cell);
    };
    handlers.smallPicture = nullptr; // beside the rest, on a third processor
    id = source.search(fromStart({listed(path)}, CellGrid {4, 4}), handlers);
    QTRY_VERIFY_WITH_TIMEOUT(told.done, 30000);
    // The first cell is no longer shown: only the one asked for comes again.
    QCOMPARE(told.events, (QStringList {u"cell 0"_s, u"asked 5"_s, u"in picture 5"_s, u"done 0"_s}));
}

void TestThreadedPictureSource::firstCellOfAFileRefusedComesWithItsRefusal()
{
    // The decode of the whole fails after the first cell was shown: the search goes on past the file.
    const QByteArray refused = jpegFile(m_dir, u"refused.jpg"_s, {640, 480});
    SlowLoad slow;
    slow.ms = 800;
    slow.verdict = Status::InvalidPicture;
    ThreadedPictureSource source(m_work, slow.load());
    Told told;
    source.search(fromStart({listed(refused), listed(refused)}, CellGrid {4, 4}), told.handlers());
    QTRY_VERIFY_WITH_TIMEOUT(told.done, 10000);
    QCOMPARE(told.events,
        (QStringList {
            u"cell 0"_s, u"refused 0"_s, u"reached 1"_s, u"cell 1"_s, u"refused 1"_s, u"done -1"_s}));
}

void TestThreadedPictureSource::firstCellTooLateForItsFileIsNeverTold()
{
    // A large picture's first cell is decoded beside the load, and here the load refuses the file at once
    // while the search goes on to a file that takes its time: a cell that is not out before the refusal
    // never comes, or it would stay shown meanwhile with nothing to withdraw it.
    const QByteArray large = jpegFile(m_dir, u"refusedlarge.jpg"_s, {2400, 1800});
    QImage next(64, 48, QImage::Format_RGB32);
    next.fill(Qt::blue);
    const QString nextPath = m_dir.filePath(u"next.png"_s);
    QVERIFY(next.save(nextPath));
    ThreadedPictureSource source(m_work, [large](const QByteArray &path, const PictureLoader::Options &) {
        if (path == large)
            return PictureLoader::Result {Status::InvalidPicture, {}};
        QThread::msleep(500);
        return PictureLoader::load(path);
    });
    Told told;
    source.search(
        fromStart({listed(large), listed(QFile::encodeName(nextPath))}, CellGrid {4, 4}), told.handlers());
    QTRY_VERIFY(told.done);
    const qsizetype lastLook =
        std::max(told.events.lastIndexOf(u"cell 0"_s), told.events.lastIndexOf(u"small 0"_s));
    const qsizetype refusal = told.events.indexOf(u"refused 0"_s);
    QVERIFY2(lastLook < 0 || refusal > lastLook, qPrintable(told.events.join(u", "_s)));
    QCOMPARE(told.events.last(), u"done 1"_s);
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

void TestThreadedPictureSource::refusalComesOnlyAfterAFirstCell()
{
    // A JPEG cut short: its header plans a first cell, which cannot be decoded without the picture's end.
    // Its refusal is told only of a file whose first cell was.
    const QByteArray whole = jpegFile(m_dir, u"whole.jpg"_s, {640, 480});
    QFile file(QFile::decodeName(whole));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const QString cutPath = m_dir.filePath(u"cutshort.jpg"_s);
    QFile cut(cutPath);
    QVERIFY(cut.open(QIODevice::WriteOnly) && cut.write(bytes.first(bytes.size() / 2)) == bytes.size() / 2);
    cut.close();
    QVERIFY(firstcell::plan(QFile::encodeName(cutPath), CellGrid {4, 4}));

    ThreadedPictureSource source(m_work);
    Told told;
    source.search(
        fromStart({listed(QFile::encodeName(cutPath)), listed(whole)}, CellGrid {4, 4}), told.handlers());
    QTRY_VERIFY(told.done);
    QCOMPARE(told.events, (QStringList {u"cell 1"_s, u"done 1"_s}));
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
