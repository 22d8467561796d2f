// The loader while a file is read: a file that changes or shrinks under the decoder, a reading cancelled or
// out of time, and the memory a picture's announced size and depth will take.
#include "formats/formatcheck.h"
#include "reading/filestamp.h"
#include "reading/fixedsizedevice.h"
#include "reading/pictureloader.h"

#include "filebytes.h"

#include <atomic>
#include <optional>
#include <thread>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Status = PictureLoader::Status;

Q_DECLARE_METATYPE(PictureLoader::Status)

namespace {

// A PNG whose header claims width x height at the given depth and colour type, and that holds no pixels.
QByteArray pngClaiming(quint32 width, quint32 height, char depth, char colourType)
{
    auto chunk = [](const char *type, const QByteArray &data) -> QByteArray {
        return bigEndian32(quint32(data.size())) + type + data + QByteArray(4, '\0'); // checksums unread
    };
    const QByteArray header =
        bigEndian32(width) + bigEndian32(height) + depth + colourType + QByteArray(3, '\0');
    return "\x89PNG\r\n\x1a\n"_ba + chunk("IHDR", header) + chunk("IEND", {});
}

// A little-endian TIFF whose one directory claims width x height of `samples` samples of `bits` bits, in
// one strip of 16 bytes.
QByteArray tiffClaiming(quint32 width, quint32 height, quint16 bits, quint16 samples)
{
    constexpr quint32 Entries = 6, DirectoryEnd = 8 + 2 + Entries * 12 + 4;
    auto entry = [](quint16 tag, quint16 type, quint32 count, quint32 value) -> QByteArray {
        return littleEndian(tag, 2) + littleEndian(type, 2) + littleEndian(count, 4) + littleEndian(value, 4);
    };
    const QByteArray bitsValues = littleEndian(bits, 2).repeated(samples);
    const quint32 bitsAt = samples > 2 ? DirectoryEnd : 0; // values of over 4 bytes lie outside the entry
    const quint32 stripAt = DirectoryEnd + quint32(bitsValues.size());
    const quint32 bitsField =
        samples > 2 ? bitsAt : qFromLittleEndian<quint32>(bitsValues.leftJustified(4, '\0'));
    return "II*\0"_ba + littleEndian(8, 4) + littleEndian(Entries, 2) + entry(256, 4, 1, width)
        + entry(257, 4, 1, height) + entry(258, 3, samples, bitsField) + entry(273, 4, 1, stripAt)
        + entry(277, 3, 1, samples) + entry(279, 4, 1, 16) + littleEndian(0, 4) + bitsValues
        + QByteArray(16, '\0');
}

QByteArray jpeg(QColor colour, const QByteArray &comment)
{
    // Noise over the colour, so that most of the file is scan data.
    QImage picture(320, 240, QImage::Format_RGB32);
    quint32 state = 1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            state = state * 1103515245 + 12345;
            picture.setPixelColor(x, y, QColor(colour).lighter(100 + int(state >> 26)));
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    // A comment segment after the start-of-image marker: the same length gives a file of the same size.
    QByteArray segment = "\xff\xfe"_ba + char(0) + char(comment.size() + 2) + comment;
    return QByteArray(buffer.data()).insert(2, segment);
}

// A plain grey map: every sample is text, which its reader takes a character at a time.
QByteArray plainGreyMap(int side, char grey = '7')
{
    QByteArray value(2, ' ');
    value[0] = grey;
    const QByteArray row = value.repeated(side) + '\n';
    return "P2\n"_ba + QByteArray::number(side) + ' ' + QByteArray::number(side) + "\n255\n"
        + row.repeated(side);
}

// Tells when a file is first read (inotify), by anyone: the loader, in these tests.
class FileReads
{
public:
    explicit FileReads(const QString &path)
        : m_watch(::inotify_init1(IN_CLOEXEC))
    {
        if (m_watch >= 0
            && ::inotify_add_watch(m_watch, QFile::encodeName(path).constData(), IN_ACCESS) < 0) {
            ::close(m_watch);
            m_watch = -1;
        }
    }
    ~FileReads()
    {
        if (m_watch >= 0)
            ::close(m_watch);
    }
    FileReads(const FileReads &) = delete;
    FileReads &operator=(const FileReads &) = delete;

    [[nodiscard]] bool watching() const { return m_watch >= 0; }
    // Whether the file was read within 10 s.
    [[nodiscard]] bool waitForRead() const
    {
        pollfd read {m_watch, POLLIN, 0};
        return ::poll(&read, 1, 10000) == 1;
    }

private:
    int m_watch = -1;
};

// Waits until the clock that stamps a file's changes has moved past the file's last change, so that the
// next change is told by its time.
void waitForChangeClock(const QString &path)
{
    struct stat info
    { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        qFatal("cannot stat %s", qPrintable(path));
    for (;;) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > info.st_ctim.tv_sec
            || (now.tv_sec == info.st_ctim.tv_sec && now.tv_nsec > info.st_ctim.tv_nsec))
            return;
        QTest::qSleep(1);
    }
}

// Writes `bytes` over the file in place, its size and its time of last change as they were.
void rewriteKeepingTime(const QString &path, const QByteArray &bytes)
{
    struct stat before
    { };
    const QByteArray native = QFile::encodeName(path);
    ::stat(native.constData(), &before);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.write(bytes) != bytes.size())
        qFatal("cannot rewrite %s", qPrintable(path));
    file.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, native.constData(), times, 0);
}

using Change = std::function<void(const QString &path)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestLoaderReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void memoryOfAnnouncedPicture_data();
    void memoryOfAnnouncedPicture();
    void changeDuringDecode_data();
    void changeDuringDecode();
    void viewOfShrinkingFileFails();
    void stampTellsSameSizeRewrite();
    void overBudgetLoadEnds_data();
    void overBudgetLoadEnds();
    void cancelledLoadEnds();

private:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QTemporaryDir m_dir;
};

void TestLoaderReading::memoryOfAnnouncedPicture_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("bytesPerPixel"); // 0: refused
    // 1 GiB decoded at most: 2^28 pixels of 4 bytes, 2^27 of 8 (16 bits a colour channel), 2^26 of 16.
    QTest::addRow("PNG, RGB, 8 bits, 16384 x 16384") << "png"_ba << pngClaiming(16384, 16384, 8, 2) << 4;
    QTest::addRow("PNG, grey, 16 bits, 16384 x 16384") << "png"_ba << pngClaiming(16384, 16384, 16, 0) << 4;
    QTest::addRow("PNG, RGB, 16 bits, 11585 x 11585") << "png"_ba << pngClaiming(11585, 11585, 16, 2) << 8;
    QTest::addRow("PNG, RGB, 16 bits, 11586 x 11585") << "png"_ba << pngClaiming(11586, 11585, 16, 2) << 0;
    QTest::addRow("PNG, RGBA, 16 bits, 16384 x 16384") << "png"_ba << pngClaiming(16384, 16384, 16, 6) << 0;
    QTest::addRow("PNG, grey and alpha, 16 bits, 16384 x 8193")
        << "png"_ba << pngClaiming(16384, 8193, 16, 4) << 0;
    QTest::addRow("TIFF, RGB, 8 bits, 16384 x 16384") << "tiff"_ba << tiffClaiming(16384, 16384, 8, 3) << 4;
    QTest::addRow("TIFF, grey, 16 bits, 16384 x 16384")
        << "tiff"_ba << tiffClaiming(16384, 16384, 16, 1) << 4;
    QTest::addRow("TIFF, RGB, 16 bits, 16384 x 8192") << "tiff"_ba << tiffClaiming(16384, 8192, 16, 3) << 8;
    QTest::addRow("TIFF, RGB, 16 bits, 16384 x 8193") << "tiff"_ba << tiffClaiming(16384, 8193, 16, 3) << 0;
    QTest::addRow("TIFF, RGBA, 32 bits, 8192 x 8192") << "tiff"_ba << tiffClaiming(8192, 8192, 32, 4) << 16;
    QTest::addRow("TIFF, RGBA, 32 bits, 8192 x 8193") << "tiff"_ba << tiffClaiming(8192, 8193, 32, 4) << 0;
}

void TestLoaderReading::memoryOfAnnouncedPicture()
{
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, bytes);
    QFETCH(int, bytesPerPixel);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const std::optional<PictureBounds> bounds = boundedPicture(buffer, format, PictureLoader::MaxPixels);
    QCOMPARE(bounds.has_value(), bytesPerPixel != 0);
    if (bounds)
        QCOMPARE(bounds->bytesPerPixel, bytesPerPixel);
}

// The changes are made while the loader reads the file: a grey map in text of 1024 x 1024, whose reader takes
// a quarter of a second over it a character at a time, and the change made as soon as the loader's first
// read of it is seen (inotify).
void TestLoaderReading::changeDuringDecode_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("throughLink"); // the file is loaded by a symbolic link to it
    QTest::addColumn<Status>("status");
    const QByteArray original = plainGreyMap(1024);
    QTest::addRow("unchanged") << Change([](const QString &) {}) << false << Status::Loaded;
    QTest::addRow("unchanged, through a link") << Change([](const QString &) {}) << true << Status::Loaded;
    // As `cp` over a file does first.
    QTest::addRow("cut to half its size")
        << Change([original](const QString &path) { QVERIFY(QFile::resize(path, original.size() / 2)); })
        << false << Status::InvalidPicture;
    // Other bytes of the same size written over it as `cp -p` does: the time of the data put back.
    QTest::addRow("written again, same size, same time")
        << Change([](const QString &path) { rewriteKeepingTime(path, plainGreyMap(1024, '8')); }) << false
        << Status::InvalidPicture;
    // The open file reads on as it was; the path names another file now.
    QTest::addRow("another file renamed over it") << Change([this](const QString &path) {
        const QString other = write(u"other.pgm"_s, plainGreyMap(1024, '9'));
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    }) << false << Status::InvalidPicture;
    // As `ln -sf` does: the file read is as it was, but the link names another by the end of the decode.
    QTest::addRow("the link pointed at another file") << Change([this](const QString &link) {
        const QString other = write(u"other.pgm"_s, plainGreyMap(1024, '9'));
        const QString newLink = m_dir.filePath(u"new-link.pgm"_s);
        QVERIFY(QFile::link(other, newLink));
        QVERIFY(::rename(QFile::encodeName(newLink).constData(), QFile::encodeName(link).constData()) == 0);
    }) << true << Status::InvalidPicture;
}

void TestLoaderReading::changeDuringDecode()
{
    QFETCH(Change, change);
    QFETCH(bool, throughLink);
    QFETCH(Status, status);
    const QString file = write(u"changing.pgm"_s, plainGreyMap(1024));
    const QString path = throughLink ? m_dir.filePath(u"link.pgm"_s) : file;
    QFile::remove(m_dir.filePath(u"link.pgm"_s));
    QVERIFY(!throughLink || QFile::link(file, path));
    waitForChangeClock(file);
    const FileReads reads(file);
    QVERIFY(reads.watching());
    std::atomic_bool returned = false;
    PictureLoader::Result result;
    std::thread loading([&] {
        result = PictureLoader::load(QFile::encodeName(path));
        returned = true;
    });
    const bool read = reads.waitForRead();
    change(path);
    const bool changedWhileRead = !returned;
    loading.join();
    QVERIFY(read);
    QVERIFY2(changedWhileRead, "the load ended before the file was changed");
    QCOMPARE(result.status, status);
    QCOMPARE(result.picture.isNull(), status != Status::Loaded);
}

void TestLoaderReading::viewOfShrinkingFileFails()
{
    const QByteArray bytes(100000, 'x');
    const QString path = write(u"shrinking.bin"_s, bytes);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    FixedSizeDevice view(file, bytes.size());
    QCOMPARE(view.read(1000).size(), 1000);
    QVERIFY(QFile::resize(path, 50000));
    // What is left before the cut still reads, the read across it fails, and every read after it.
    QCOMPARE(view.read(40000).size(), 40000);
    char buffer[20000];
    QCOMPARE(view.read(buffer, sizeof buffer), -1);
    QVERIFY(view.failed());
    QVERIFY(view.seek(0));
    QCOMPARE(view.read(buffer, 10), -1);
    QVERIFY(!view.getChar(buffer));
    QCOMPARE(view.readLine(buffer, sizeof buffer), -1);
}

void TestLoaderReading::stampTellsSameSizeRewrite()
{
    const QString path = write(u"stamped.jpg"_s, jpeg(Qt::red, "aaaa"));
    const QByteArray native = QFile::encodeName(path);
    const FileStamp before = stampOf(native);
    QVERIFY(before.regular);
    waitForChangeClock(path);
    rewriteKeepingTime(path, jpeg(Qt::red, "bbbb"));
    const FileStamp after = stampOf(native);
    QCOMPARE(after.size, before.size);
    QCOMPARE(after.modifiedNs, before.modifiedNs);
    QVERIFY(after != before);
}

void TestLoaderReading::overBudgetLoadEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("fileSize"); // extended to this size by a hole, taking no disk
    QTest::addColumn<qint64>("earliest"); // when the load may end, in milliseconds
    QTest::addColumn<qint64>("latest"); // or, at 0, a third of the time the whole read takes
    // Its reader takes about a second over it without a budget (more under the sanitizers), a character at a
    // time: measured in the same test, as a loaded machine stretches both.
    QTest::addRow("PGM of 4096 x 4096 in text") << plainGreyMap(4096) << qint64(0) << qint64(50) << qint64(0);
    // The largest picture there is, 1 GiB once decoded, gets four times the budget: its reader looks for
    // the second byte through a hole of 500 MiB, which takes it seconds.
    QTest::addRow("XBM of 16384 x 16384, one byte, then a hole")
        << "#define x_width 16384\n#define x_height 16384\nstatic char x_bits[] = { 0x00 };\n"_ba
        << (qint64(500) << 20) << qint64(200) << qint64(1500);
}

void TestLoaderReading::overBudgetLoadEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, fileSize);
    QFETCH(qint64, earliest);
    QFETCH(qint64, latest);
    const QString path = write(u"slow"_s, bytes);
    if (fileSize > 0)
        QVERIFY(QFile::resize(path, fileSize));
    PictureLoader::Options options;
    options.budget = 50ms;
    QElapsedTimer clock;
    clock.start();
    const PictureLoader::Result result = PictureLoader::load(QFile::encodeName(path), options);
    const qint64 milliseconds = clock.elapsed();
    qInfo("over its budget, the load ended after %lld ms", milliseconds);
    QCOMPARE(result.status, Status::InvalidPicture);
    if (latest == 0) {
        // Without the budget the reader reads on to the end and makes a picture of it.
        clock.restart();
        QCOMPARE(PictureLoader::load(path).status, Status::Loaded);
        latest = clock.elapsed() / 3;
        qInfo("the whole read took %lld ms", 3 * latest);
    }
    QVERIFY2(milliseconds >= earliest && milliseconds < latest, qPrintable(u"%1 ms"_s.arg(milliseconds)));
}

void TestLoaderReading::cancelledLoadEnds()
{
    // A read of about a second: a cancel that did not reach it would let it end with a picture.
    const QString path = write(u"cancelled.pgm"_s, plainGreyMap(4096));
    const auto cancelled = std::make_shared<std::atomic_bool>(false);
    using Clock = std::chrono::steady_clock;
    std::atomic<Clock::time_point> cancelledAt {};
    PictureLoader::Options options;
    options.cancelled = cancelled;
    // Cancelled once the load has been reading the file for 30 ms.
    const FileReads reads(path);
    QVERIFY(reads.watching());
    std::thread canceller([&] {
        if (!reads.waitForRead())
            return;
        std::this_thread::sleep_for(30ms);
        cancelledAt = Clock::now();
        cancelled->store(true);
    });
    const PictureLoader::Result result = PictureLoader::load(QFile::encodeName(path), options);
    const Clock::time_point returned = Clock::now();
    canceller.join();
    QVERIFY2(cancelled->load(), "the load's read of the file was not seen");
    QCOMPARE(result.status, Status::InvalidPicture);
    const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(returned - cancelledAt.load());
    qInfo("the load ended %lld ms after the cancel", qint64(late.count()));
    QVERIFY2(late < 250ms, qPrintable(u"%1 ms after the cancel"_s.arg(late.count())));
}

QTEST_GUILESS_MAIN(TestLoaderReading)
#include "tst_loaderreading.moc"
