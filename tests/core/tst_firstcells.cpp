#include "threadedsource.h"

#include "reading/firstcell.h"
#include "viewer/pictureclip.h"

#include "exifjpeg.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using Status = PictureLoader::Status;

// The cells a search tells before the whole picture: the first, one asked for, and again from the whole
// picture's lines; and where they come among its other news.
class TestFirstCells : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void firstCellComesBeforeTheWholePicture();
    void cellsApartAreToldAgainFromTheWholePicture_data();
    void cellsApartAreToldAgainFromTheWholePicture();
    void cellAskedApartIsToldAgainOnceTheDecodePassesIt();
    void firstCellOfAFileRefusedComesWithItsRefusal();
    void firstCellTooLateForItsFileIsNeverTold();
    void refusalComesOnlyAfterAFirstCell();

private:
    QTemporaryDir m_dir;
    BackgroundWork m_work;
};
void TestFirstCells::firstCellComesBeforeTheWholePicture()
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

void TestFirstCells::cellsApartAreToldAgainFromTheWholePicture_data()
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
void TestFirstCells::cellsApartAreToldAgainFromTheWholePicture()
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

void TestFirstCells::cellAskedApartIsToldAgainOnceTheDecodePassesIt()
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

void TestFirstCells::firstCellOfAFileRefusedComesWithItsRefusal()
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

void TestFirstCells::firstCellTooLateForItsFileIsNeverTold()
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

void TestFirstCells::refusalComesOnlyAfterAFirstCell()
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

QTEST_GUILESS_MAIN(TestFirstCells)
#include "tst_firstcells.moc"
