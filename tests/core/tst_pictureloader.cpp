#include "reading/pictureloader.h"

#include "filebytes.h"

#include "unprivileged.h"

#include <atomic>
#include <thread>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <QtEndian>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace Qt::StringLiterals;
using Status = PictureLoader::Status;

Q_DECLARE_METATYPE(PictureLoader::Status)

namespace {

QImage sample()
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            picture.setPixelColor(x, y, QColor(20, 40, 220));
    return picture;
}

QByteArray encoded(const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!sample().save(&buffer, format, 90))
        qFatal("cannot encode %s", format);
    return bytes;
}

// The smallest GIF there is: one white pixel. Qt reads GIF but cannot write it.
QByteArray gif()
{
    return QByteArray::fromHex("474946383961010001008000"
                               "00ffffff00000021f90401000000002c00000000010001000002024401003b");
}

QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type) + data;
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc.data());
    return out + crc;
}

const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

QByteArray pngHeader(quint32 width, quint32 height, char colourType, char depth = 8)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = depth;
    header[9] = colourType;
    return chunk("IHDR", header);
}

// A PNG whose header claims width x height and that holds no picture data.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    return PngSignature + pngHeader(width, height, 6) + chunk("IEND", {});
}

// The zlib stream of rows of zero bytes, each row rowBytes long, as a PNG's IDAT holds it. Deflating
// hundreds of megabytes takes seconds, so one group of rows is deflated and ended with a full flush, after
// which the compressed group refers to nothing before it and can be repeated as it is.
QByteArray zeroRows(qsizetype rowBytes, int rows)
{
    constexpr int GroupRows = 64;
    const QByteArray group(rowBytes * GroupRows, '\0');
    z_stream stream {};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    QByteArray out(deflateBound(&stream, uLong(group.size())) + 64, '\0');
    auto deflated = [&](int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(group.constData()));
        stream.avail_in = flush == Z_FINISH ? 0 : uInt(group.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, flush);
        return out.first(out.size() - stream.avail_out);
    };
    QByteArray data = deflated(Z_FULL_FLUSH); // the zlib header and the first group
    const QByteArray repeated = deflated(Z_FULL_FLUSH);
    const uLong groupChecksum =
        adler32(1, reinterpret_cast<const Bytef *>(group.constData()), uInt(group.size()));
    uLong checksum = groupChecksum;
    for (int n = 1; n < rows / GroupRows; ++n) {
        data += repeated;
        checksum = adler32_combine(checksum, groupChecksum, z_off_t(group.size()));
    }
    data += deflated(Z_FINISH).chopped(4); // the last block, then the checksum of all the rows
    deflateEnd(&stream);
    QByteArray end(4, '\0');
    qToBigEndian<quint32>(quint32(checksum), end.data());
    return data + end;
}

// A real PNG of 16385 x 16384 RGB pixels, one column more than the largest accepted picture: under 1 MB
// on disk, 1 GiB once decoded.
QByteArray oversizePng()
{
    constexpr quint32 Width = 16385, Height = 16384;
    return PngSignature + pngHeader(Width, Height, 2) + chunk("IDAT", zeroRows(1 + 3 * Width, Height))
        + chunk("IEND", {});
}

// A real PNG of 16384 x 16384 RGB pixels of 16 bits a channel: 2 MB on disk, 2 GiB once decoded.
QByteArray deepPng()
{
    constexpr quint32 Side = 16384;
    return PngSignature + pngHeader(Side, Side, 2, 16) + chunk("IDAT", zeroRows(1 + 6 * Side, Side))
        + chunk("IEND", {});
}

// A GIF of one pixel whose image follows extensions of the given label (0xfe: a comment) holding
// `bytes` in all, in sub-blocks of 255 bytes; or, with no label, whose one image's coded data holds them.
QByteArray gifPadded(int label, qint64 bytes)
{
    const QByteArray subBlocks =
        QByteArray(QByteArray(1, char(255)) + QByteArray(255, 'c')).repeated(bytes / 256);
    const QByteArray screen = QByteArray::fromHex("47494638396101000100800000000000ffffff");
    const QByteArray image = QByteArray::fromHex("2c00000000010001000002"
                                                 "024401"); // then its sub-blocks
    if (label >= 0)
        return screen + '\x21' + char(label) + subBlocks + '\0' + image + "\x00\x3b"_ba;
    return screen + image + subBlocks + "\x00\x3b"_ba;
}

// An MNG of a 16 x 16 frame whose one embedded PNG (its chunks after the signature) may be any size.
QByteArray mngHolding(const QByteArray &png)
{
    QByteArray header(28, '\0');
    qToBigEndian<quint32>(16, header.data());
    qToBigEndian<quint32>(16, header.data() + 4);
    qToBigEndian<quint32>(1, header.data() + 8); // ticks per second
    qToBigEndian<quint32>(1, header.data() + 24); // simplicity profile: valid
    return QByteArray("\x8aMNG\r\n\x1a\n", 8) + chunk("MHDR", header) + png.sliced(PngSignature.size())
        + chunk("MEND", {});
}

// An icon whose directory names one 16 x 16 picture of 32 bits a pixel, held as the given PNG or BMP data.
QByteArray iconHolding(const QByteArray &data)
{
    const QByteArray directory = littleEndian(0, 2) + littleEndian(1, 2) + littleEndian(1, 2);
    const QByteArray entry = QByteArray::fromHex("10100000") + littleEndian(1, 2) + littleEndian(32, 2)
        + littleEndian(quint32(data.size()), 4) + littleEndian(6 + 16, 4);
    return directory + entry + data;
}

// The info header of a BMP of width x height pixels, uncoded and of 32 bits a pixel unless given.
QByteArray bmpInfo(qint32 width, qint32 height, int bits = 32, quint32 compression = 0, quint32 dataSize = 0)
{
    return littleEndian(40, 4) + littleEndian(quint32(width), 4) + littleEndian(quint32(height), 4)
        + littleEndian(1, 2) + littleEndian(quint32(bits), 2) + littleEndian(compression, 4)
        + littleEndian(dataSize, 4) + QByteArray(16, '\0');
}

// A BMP of 4 x 2 pixels, 8 bits a pixel, coded in runs: three pixels as they are (padded to 16 bits), a
// run of one, the end of the line; a run of four, the end of the bitmap.
QByteArray runLengthBmp()
{
    const QByteArray runs = QByteArray::fromHex("0003010001000100000004010001");
    QByteArray info = bmpInfo(4, 2, 8, 1, quint32(runs.size()));
    info[32] = 2; // colours used
    const QByteArray palette = QByteArray::fromHex("00000000ffffff00");
    const quint32 offset = quint32(14 + info.size() + palette.size());
    return "BM"_ba + littleEndian(offset + quint32(runs.size()), 4) + littleEndian(0, 4)
        + littleEndian(offset, 4) + info + palette + runs;
}

QByteArray fixture(const QString &path)
{
    QFile file(QStringLiteral(SORVANE_SOURCE_DIR "/") + path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

// A progressive JPEG of the given size that holds the given number of scans. Qt's writer gives ten; its
// last scan (a refinement of the brightness) is repeated for the rest. The decoder takes each repeat with
// a warning and goes over the whole picture again for it.
QByteArray progressiveJpeg(QSize size, int scans)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(picture))
        qFatal("cannot encode a progressive JPEG");
    const qsizetype last = bytes.lastIndexOf("\xff\xda");
    const QByteArray scan = bytes.sliced(last, bytes.size() - 2 - last);
    QByteArray out = bytes.chopped(2);
    for (qsizetype written = bytes.count("\xff\xda"); written < scans; ++written)
        out += scan;
    return out + "\xff\xd9";
}

// The JPEG with its frame header claiming width x height.
QByteArray jpegClaiming(QByteArray jpeg, quint16 width, quint16 height)
{
    const qsizetype sof = jpeg.indexOf("\xff\xc0", 2);
    qToBigEndian<quint16>(height, jpeg.data() + sof + 5);
    qToBigEndian<quint16>(width, jpeg.data() + sof + 7);
    return jpeg;
}

// A grey JPEG whose frame claims five components, the four added ones in no scan.
QByteArray jpegOfFiveComponents()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    sample().convertToFormat(QImage::Format_Grayscale8).save(&buffer, "JPEG", 90);
    const qsizetype sof = bytes.indexOf("\xff\xc0", 2);
    if (sof < 0 || bytes.at(sof + 9) != 1)
        qFatal("no grey baseline frame");
    bytes[sof + 9] = 5;
    qToBigEndian<quint16>(quint16(8 + 3 * 5), bytes.data() + sof + 2);
    bytes.insert(sof + 13, QByteArray::fromHex("021100031100041100051100"));
    return bytes;
}

// The JPEG with the given number of 64 KiB application segments after its start-of-image marker.
QByteArray behindSegments(const QByteArray &jpeg, int segments)
{
    const QByteArray segment = QByteArray::fromHex("ffeffffe") + QByteArray(0xfffe - 2, 'x');
    return jpeg.first(2) + segment.repeated(segments) + jpeg.sliced(2);
}

// Whether this process has the file open, through any descriptor but the one given.
bool openHere(const QString &path, int except)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(u"/proc/self/fd"_s);
    for (const QString &fd : descriptors.entryList(QDir::Files | QDir::System)) {
        if (fd.toInt() != except && QFile::symLinkTarget(descriptors.filePath(fd)) == target)
            return true;
    }
    return false;
}

struct BoundedLoad
{
    int status = -1; // -1: the process did not end normally
    qint64 peakKiB = 0;
    qint64 milliseconds = 0; // of processor time, which a loaded machine does not stretch
};

// Loads the file in a process of its own, its address space bounded or not (see loadonce.cpp).
BoundedLoad loadAlone(const QString &path, bool bounded)
{
    QProcess child;
    child.start(
        QStringLiteral(SORVANE_LOADONCE), bounded ? QStringList {path, u"bounded"_s} : QStringList {path});
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit)
        return {};
    const QList<QByteArray> printed = child.readAllStandardOutput().trimmed().split(' ');
    if (printed.size() != 2)
        return {};
    return {child.exitCode(), printed[0].toLongLong(), printed[1].toLongLong()};
}

} // namespace

class TestPictureLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void outcomes_data();
    void outcomes();
    void notRegularFiles_data();
    void notRegularFiles();
    void everyFormat_data();
    void everyFormat();
    void fuzzFindings_data();
    void fuzzFindings();
    void oversizeWithPixelData_data();
    void oversizeWithPixelData();
    void jpegBounds_data();
    void jpegBounds();
    void boundedWork_data();
    void boundedWork();
    void fileGrowingWhileRead();
    void nativePaths_data();
    void nativePaths();
    void unreadableFileIsTaken();
    void loadedPictureIsHeld_data();
    void loadedPictureIsHeld();

private:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Loads the file in a process of its own: where memory is short, the load neither aborts nor gives
    // another outcome, and where it is not, it takes no more memory or time than a small picture needs.
    static void verifyLoadedAlone(const QString &path, Status status)
    {
        QCOMPARE(loadAlone(path, true).status, int(status));
        const BoundedLoad load = loadAlone(path, false);
        QCOMPARE(load.status, int(status));
        QVERIFY2(load.peakKiB < 200 * 1024, qPrintable(u"peak of %1 KiB"_s.arg(load.peakKiB)));
        QVERIFY2(load.milliseconds < 5000, qPrintable(u"%1 ms"_s.arg(load.milliseconds)));
    }

    QTemporaryDir m_dir;
};

void TestPictureLoader::outcomes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QSize>("size");

    const QByteArray jpeg = encoded("JPEG");
    const QByteArray png = encoded("PNG");
    QTest::addRow("PNG") << u"a.png"_s << png << Status::Loaded << QSize(64, 48);
    QTest::addRow("JPEG") << u"a.jpg"_s << jpeg << Status::Loaded << QSize(64, 48);
    QTest::addRow("BMP") << u"a.bmp"_s << encoded("BMP") << Status::Loaded << QSize(64, 48);
    QTest::addRow("GIF") << u"a.gif"_s << gif() << Status::Loaded << QSize(1, 1);
    // The format comes from the content, never from the name.
    QTest::addRow("PNG named .jpg") << u"png.jpg"_s << png << Status::Loaded << QSize(64, 48);
    QTest::addRow("JPEG followed by other data")
        << u"motion.jpg"_s << jpeg + QByteArray(5000, 'v') << Status::Loaded << QSize(64, 48);
    QTest::addRow("text file") << u"notes.txt"_s << "burst pictures\n"_ba << Status::InvalidPicture
                               << QSize(0, 0);
    QTest::addRow("empty file") << u"empty.jpg"_s << QByteArray() << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("random bytes named .jpg") << u"random.jpg"_s << QByteArray::fromHex("00ff13ab77c0de42")
                                             << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("truncated JPEG, cut late")
        << u"late.jpg"_s << jpeg.first(jpeg.size() * 9 / 10) << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("truncated JPEG, cut early")
        << u"early.jpg"_s << jpeg.first(jpeg.size() / 3) << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("JPEG of five components")
        << u"five.jpg"_s << jpegOfFiveComponents() << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("JPEG without its end marker")
        << u"noeoi.jpg"_s << jpeg.first(jpeg.size() - 2) << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("truncated PNG") << u"cut.png"_s << png.first(png.size() / 2) << Status::InvalidPicture
                                   << QSize(0, 0);
    QTest::addRow("truncated GIF") << u"cut.gif"_s << gif().first(30) << Status::InvalidPicture
                                   << QSize(0, 0);
    // Every format is judged by the end its own structure declares; data after that end is not read.
    const QByteArray bmp = encoded("BMP");
    QTest::addRow("BMP cut to 64 bytes")
        << u"cut.bmp"_s << bmp.first(64) << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("BMP without its last byte")
        << u"short.bmp"_s << bmp.chopped(1) << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("BMP followed by other data")
        << u"more.bmp"_s << bmp + QByteArray(300, 'v') << Status::Loaded << QSize(64, 48);
    QTest::addRow("BMP coded in runs") << u"runs.bmp"_s << runLengthBmp() << Status::Loaded << QSize(4, 2);
    QTest::addRow("BMP coded in runs, without its end-of-bitmap code")
        << u"runs-cut.bmp"_s << runLengthBmp().chopped(2) << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("PNG without the end of its IEND chunk")
        << u"noiend.png"_s << png.chopped(1) << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("PNG followed by other data")
        << u"more.png"_s << png + QByteArray(300, 'v') << Status::Loaded << QSize(64, 48);
    QTest::addRow("GIF without its trailer")
        << u"notrailer.gif"_s << gif().chopped(1) << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("GIF followed by other data")
        << u"more.gif"_s << gif() + QByteArray(300, 'v') << Status::Loaded << QSize(1, 1);
    QByteArray noImage = gif().first(13); // the header and the screen, without a colour table
    noImage[10] = 0;
    QTest::addRow("GIF without an image")
        << u"noimage.gif"_s << noImage + "\x3b"_ba << Status::InvalidPicture << QSize(0, 0);
    const QByteArray webp = encoded("WEBP");
    QTest::addRow("WebP without its last byte")
        << u"short.webp"_s << webp.chopped(1) << Status::InvalidPicture << QSize(0, 0);
    QByteArray longer = webp;
    qToLittleEndian<quint32>(qFromLittleEndian<quint32>(webp.constData() + 4) + 64, longer.data() + 4);
    QTest::addRow("WebP whose RIFF size is past the end of the file")
        << u"longer.webp"_s << longer << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("WebP followed by other data")
        << u"more.webp"_s << webp + QByteArray(300, 'v') << Status::Loaded << QSize(64, 48);
    // Made with cjpeg -restart 1B: a restart marker after each of the 12 blocks, RST0 to RST7 and on.
    const QByteArray restarts = fixture(u"tests/core/fixtures/restart_interval_1.jpg"_s);
    QTest::addRow("JPEG with a restart marker after every block")
        << u"restarts.jpg"_s << restarts << Status::Loaded << QSize(64, 48);
    const qsizetype restart5 = restarts.indexOf("\xff\xd5");
    QVERIFY(restart5 > restarts.indexOf("\xff\xda")); // in the scan
    QTest::addRow("JPEG with restart markers, cut after one")
        << u"restarts-cut.jpg"_s << restarts.first(restart5 + 2) << Status::InvalidPicture << QSize(0, 0);
    // An icon is judged by the pictures it holds, whatever its directory says.
    QBuffer small;
    small.open(QIODevice::WriteOnly);
    sample().scaled(16, 16).save(&small, "PNG");
    QTest::addRow("icon holding a PNG")
        << u"a.ico"_s << iconHolding(small.data()) << Status::Loaded << QSize(16, 16);
    QByteArray cursor = iconHolding(small.data());
    cursor[2] = 2; // the type: a cursor
    QTest::addRow("cursor holding a PNG") << u"a.cur"_s << cursor << Status::Loaded << QSize(16, 16);
    QTest::addRow("icon whose PNG reaches past the end of the file")
        << u"cut.ico"_s << iconHolding(small.data()).chopped(1) << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("icon whose 16 x 16 entry holds a BMP of 16385 x 16384")
        << u"wide.ico"_s << iconHolding(bmpInfo(16385, 2 * 16384)) << Status::InvalidPicture << QSize(0, 0);
    // Refused from the header, before any memory is taken for the picture.
    QTest::addRow("PNG claiming 65535 x 65535")
        << u"huge.png"_s << pngClaiming(65535, 65535) << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("PNG claiming 16385 x 16384")
        << u"over.png"_s << pngClaiming(16385, 16384) << Status::InvalidPicture << QSize(0, 0);
}

void TestPictureLoader::outcomes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    QFETCH(QSize, size);
    const PictureLoader::Result result = PictureLoader::load(write(name, bytes));
    QCOMPARE(result.status, status);
    QCOMPARE(result.picture.size(), size);
}

void TestPictureLoader::notRegularFiles_data()
{
    QTest::addColumn<QString>("path");
    QVERIFY(m_dir.isValid());
    const QString fifo = m_dir.filePath(u"pipe"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString dangling = m_dir.filePath(u"dangling.jpg"_s);
    QVERIFY(QFile::link(m_dir.filePath(u"gone.jpg"_s), dangling));

    QTest::addRow("missing file") << m_dir.filePath(u"missing.png"_s);
    QTest::addRow("directory") << m_dir.path();
    QTest::addRow("FIFO") << fifo; // must neither block nor be read
    QTest::addRow("device node") << u"/dev/zero"_s; // must not be read without end
    QTest::addRow("broken symbolic link") << dangling;
    QTest::addRow("empty path") << QString();
}

void TestPictureLoader::notRegularFiles()
{
    QFETCH(QString, path);
    const PictureLoader::Result result = PictureLoader::load(path);
    QCOMPARE(result.status, Status::OtherFailure);
    QVERIFY(result.picture.isNull());
}

void TestPictureLoader::everyFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    // The seed corpus of the fuzz target holds a sound burst picture in every format the readers know,
    // and a few damaged files. Each sound one loads whole and is refused when cut in half or cut before
    // its end: its last byte, or for C source formats the brace that closes the picture's array.
    const QDir corpus(QStringLiteral(SORVANE_SOURCE_DIR "/fuzz/corpus"));
    const QStringList names = corpus.entryList(QDir::Files);
    QVERIFY(names.size() > 20);
    for (const QString &name : names) {
        const QByteArray bytes = fixture(u"fuzz/corpus/"_s + name);
        const bool sound = name.startsWith(u"burst_"_s);
        QTest::addRow("%s", qPrintable(name))
            << name << bytes << (sound ? Status::Loaded : Status::InvalidPicture);
        if (!sound)
            continue;
        const bool source = name.endsWith(u".xbm"_s) || name.endsWith(u".xpm"_s);
        QTest::addRow("%s cut in half", qPrintable(name))
            << name << bytes.first(bytes.size() / 2) << Status::InvalidPicture;
        QTest::addRow("%s cut before its end", qPrintable(name))
            << name << bytes.first(source ? bytes.lastIndexOf('}') : bytes.size() - 1)
            << Status::InvalidPicture;
    }
}

void TestPictureLoader::everyFormat()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    const PictureLoader::Result result = PictureLoader::load(write(name, bytes));
    QCOMPARE(result.status, status);
    QCOMPARE(result.picture.isNull(), status != Status::Loaded);
}

void TestPictureLoader::fuzzFindings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Status>("status");
    // Readers that announce no size before decoding: sound files of their formats still load...
    QTest::addRow("MNG") << u"corpus/burst_4x4.mng"_s << Status::Loaded;
    QTest::addRow("ICNS") << u"corpus/burst_4x4.icns"_s << Status::Loaded;
    // ...while claims their decoders would reserve gigabytes for are refused before decoding.
    QTest::addRow("MNG header claiming 24 x 3573547024")
        << u"crashes/mng-ihdr-height-3573547024-reserves-3.6gib.mng"_s << Status::InvalidPicture;
    QTest::addRow("MNG frame claiming 24 x 16797252")
        << u"crashes/mng-mhdr-24x16797252-fills-1.5gib.mng"_s << Status::InvalidPicture;
    QTest::addRow("MNG frame whose pixel count overflows 64 bits signed")
        << u"crashes/mng-mhdr-4026531839x4293394431-overflows-the-pixel-count.mng"_s
        << Status::InvalidPicture;
    QTest::addRow("ICNS entry longer than the file")
        << u"crashes/icns-toc-entry-length-4278190431-reserves-4gib.icns"_s << Status::InvalidPicture;
    QTest::addRow("ICNS entry longer than the file, as found")
        << u"crashes/icns-toc-entry-length-4278190431-reserves-4gib-as-found.icns"_s
        << Status::InvalidPicture;
}

void TestPictureLoader::fuzzFindings()
{
    QFETCH(QString, file);
    QFETCH(Status, status);
    const QString path = QStringLiteral(SORVANE_SOURCE_DIR "/fuzz/") + file;
    QVERIFY2(QFile::exists(path), qPrintable(path));
    verifyLoadedAlone(path, status);
}

void TestPictureLoader::oversizeWithPixelData_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // Files whose pixels are there to decode: without the size checks, each would take a gigabyte.
    const QByteArray png = oversizePng();
    QVERIFY(png.size() < 1024 * 1024);
    QTest::addRow("PNG of 16385 x 16384") << u"over.png"_s << png;
    QTest::addRow("MNG of a 16 x 16 frame holding a PNG of 16385 x 16384")
        << u"over.mng"_s << mngHolding(png);
    QTest::addRow("icon whose 16 x 16 entry holds a PNG of 16385 x 16384")
        << u"over.ico"_s << iconHolding(png);
    // Within the pixel limit, but its 16-bit channels decode to 8 bytes a pixel: refused from its header.
    const QByteArray deep = deepPng();
    QVERIFY(deep.size() < 4 * 1024 * 1024);
    QTest::addRow("PNG of 16384 x 16384 at 16 bits a channel") << u"deep.png"_s << deep;
}

void TestPictureLoader::oversizeWithPixelData()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    verifyLoadedAlone(write(name, bytes), Status::InvalidPicture);
}

void TestPictureLoader::jpegBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    // What the walk before decoding admits: what encoders write, and not one scan more.
    QTest::addRow("100 scans") << progressiveJpeg(QSize(64, 48), 100) << Status::Loaded;
    QTest::addRow("101 scans") << progressiveJpeg(QSize(64, 48), 101) << Status::InvalidPicture;
    QImage noise(512, 512, QImage::Format_Grayscale8);
    quint32 state = 1;
    for (int y = 0; y < noise.height(); ++y) {
        for (uchar *pixel = noise.scanLine(y); pixel != noise.scanLine(y) + noise.width(); ++pixel) {
            state = state * 1103515245 + 12345;
            *pixel = uchar(state >> 24);
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(noise.save(&buffer, "JPEG", 100));
    QVERIFY(buffer.size() > 512 * 512 * 3 / 2); // over 1.5 bytes a sample, as dense as encoders write
    QTest::addRow("grey noise at quality 100") << buffer.data() << Status::Loaded;
    // Its scan data goes past the 64 MiB that marker segments may take before the end-of-image marker.
    QTest::addRow("grey noise at quality 100 behind 64 MiB less 64 KiB of application segments")
        << behindSegments(buffer.data(), 1023) << Status::Loaded;
}

void TestPictureLoader::jpegBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    const PictureLoader::Result result = PictureLoader::load(write(u"bounds.jpg"_s, bytes));
    QCOMPARE(result.status, status);
    QCOMPARE(result.picture.isNull(), status != Status::Loaded);
}

void TestPictureLoader::boundedWork_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("fileSize"); // the file is extended to this size by a hole, taking no disk
    QTest::addColumn<QByteArray>("tail"); // then ends with these bytes
    QTest::addColumn<Status>("status");
    // Each is refused, or taken, before the decoder gets it: decoding any of the refused ones would take
    // from seconds to minutes. Loaded alone, each ends within 5 s.
    constexpr qint64 GiB = qint64(1) << 30;
    const QByteArray jpeg = encoded("JPEG");
    QTest::addRow("progressive JPEG of 2048 x 2048 in 2000 scans")
        << u"scans.jpg"_s << progressiveJpeg(QSize(2048, 2048), 2000) << qint64(0) << QByteArray()
        << Status::InvalidPicture;
    QTest::addRow("JPEG without its end marker, 3 GiB long")
        << u"noeoi.jpg"_s << jpeg.chopped(2) << 3 * GiB << QByteArray() << Status::InvalidPicture;
    QTest::addRow("JPEG of 4096 x 4096 without its end marker, 50 GiB long")
        << u"large.jpg"_s << jpegClaiming(jpeg.chopped(2), 4096, 4096) << 50 * GiB << QByteArray()
        << Status::InvalidPicture;
    QTest::addRow("start of a JPEG, 3 GiB long")
        << u"start.jpg"_s << jpeg.first(2) << 3 * GiB << QByteArray() << Status::InvalidPicture;
    // A motion photo holds its video after the picture's end marker, which is not read.
    QTest::addRow("JPEG followed by 3 GiB")
        << u"motion.jpg"_s << jpeg << 3 * GiB << QByteArray() << Status::Loaded;
    // Nor is anything after the end of the other formats that declare one; the WebP reader reads all it is
    // given.
    QTest::addRow("PNG followed by 3 GiB")
        << u"trailing.png"_s << encoded("PNG") << 3 * GiB << QByteArray() << Status::Loaded;
    QTest::addRow("WebP followed by 3 GiB")
        << u"trailing.webp"_s << encoded("WEBP") << 3 * GiB << QByteArray() << Status::Loaded;
    QTest::addRow("GIF followed by 3 GiB")
        << u"trailing.gif"_s << gif() << 3 * GiB << QByteArray() << Status::Loaded;
    // The text formats' readers look for their next token however far it is; Qt's XBM reader even parses
    // the whole file to say whether it can read it, holding the lock every image reader waits on.
    QTest::addRow("XBM of 8 x 8 pixels, 1 GiB long")
        << u"long.xbm"_s << "#define x_width 8\n#define x_height 8\nstatic char x_bits[] = {\n"_ba << GiB
        << "};\n"_ba << Status::InvalidPicture;
    QTest::addRow("XPM of 8 x 8 pixels, 4 GiB long")
        << u"long.xpm"_s << "/* XPM */\nstatic char *x[] = {\n\"8 8 2 1\",\n"_ba << 4 * GiB << "\"};\n"_ba
        << Status::InvalidPicture;
    QTest::addRow("XPM whose values come after 4 GiB")
        << u"late.xpm"_s << "/* XPM */\nstatic char *x[] = {\n"_ba << 4 * GiB << "\"8 8 2 1\"};\n"_ba
        << Status::InvalidPicture;
    // 20 MiB is far more than a picture of one pixel can need; its reader would read all of it.
    QTest::addRow("GIF of one pixel behind 20 MiB of comments")
        << u"comments.gif"_s << gifPadded(0xfe, 20 << 20) << qint64(0) << QByteArray()
        << Status::InvalidPicture;
    QTest::addRow("GIF of one pixel whose image data takes 20 MiB")
        << u"coded.gif"_s << gifPadded(-1, 20 << 20) << qint64(0) << QByteArray() << Status::InvalidPicture;
    QTest::addRow("GIF of one pixel behind a comment of 64 KiB")
        << u"comment.gif"_s << gifPadded(0xfe, 64 << 10) << qint64(0) << QByteArray() << Status::Loaded;
}

void TestPictureLoader::boundedWork()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, fileSize);
    QFETCH(QByteArray, tail);
    QFETCH(Status, status);
    const QString path = write(name, bytes);
    if (fileSize > 0) {
        QFile file(path);
        QVERIFY(file.resize(fileSize - tail.size()) && file.open(QIODevice::Append));
        QCOMPARE(file.write(tail), tail.size());
    }
    verifyLoadedAlone(path, status);
}

void TestPictureLoader::fileGrowingWhileRead()
{
    // A JPEG without its end marker, behind 48 MiB of application segments that take the readers a
    // moment. The end marker is appended as soon as the loader opens the file, then data on and on. The
    // scene is set again where the appender's thread comes too late (the load is over) or too early (on a
    // busy machine, before the loader has taken the file's size, so that the marker is the file's).
    constexpr int Attempts = 8;
    bool judgedAtOpen = false;
    for (int attempt = 0; attempt < Attempts && !judgedAtOpen; ++attempt) {
        const QString path =
            write(u"growing%1.jpg"_s.arg(attempt), behindSegments(encoded("JPEG").chopped(2), 768));
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append | QIODevice::Unbuffered));
        const int watch = ::inotify_init1(IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_OPEN) >= 0);

        constexpr qint64 MaxAppended = qint64(64) << 20;
        std::atomic<bool> loaded = false;
        bool appendedWhileOpen = false;
        std::thread appender([&] {
            pollfd opened {watch, POLLIN, 0};
            if (::poll(&opened, 1, 10000) != 1)
                return;
            file.write("\xff\xd9");
            appendedWhileOpen = openHere(path, int(file.handle()));
            const QByteArray more(1 << 20, '\0');
            while (!loaded && file.size() < MaxAppended)
                file.write(more);
        });
        // The processor time of this thread, which does the load: a loaded machine does not stretch it.
        const auto threadMilliseconds = [] {
            timespec now {};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
        };
        const qint64 started = threadMilliseconds();
        const PictureLoader::Result result = PictureLoader::load(path);
        const qint64 milliseconds = threadMilliseconds() - started;
        loaded = true;
        appender.join();
        QVERIFY2(milliseconds < 5000, qPrintable(u"%1 ms"_s.arg(milliseconds)));
        QVERIFY(result.status == Status::InvalidPicture || result.status == Status::Loaded);
        // Judged by the bytes there when the file was opened: no end marker.
        judgedAtOpen = appendedWhileOpen && result.status == Status::InvalidPicture;
    }
    QVERIFY2(judgedAtOpen, "never judged by the bytes there when the loader opened the file");
}

void TestPictureLoader::nativePaths_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<Status>("status");
    // Names that are no UTF-8 text are opened by their bytes.
    QTest::addRow("Latin-1 name") << "caf\xe9.png"_ba << Status::Loaded;
    QTest::addRow("Shift_JIS name") << "\x83\x65\x83\x58\x83\x67.png"_ba << Status::Loaded;
    // A NUL byte would cut the path short, at the name of a picture there.
    QTest::addRow("NUL byte after the name of a picture")
        << QByteArray("nul.png\0.txt", 12) << Status::OtherFailure;
}

void TestPictureLoader::nativePaths()
{
    QFETCH(QByteArray, name);
    QFETCH(Status, status);
    const QByteArray path = QFile::encodeName(m_dir.path()) + '/' + name;
    const QByteArray png = encoded("PNG");
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    // The temporary folder lists its files by name as text, and cannot remove these.
    const auto remove = qScopeGuard([&path] { ::unlink(path.constData()); });
    const bool written = ::write(fd, png.constData(), size_t(png.size())) == png.size();
    ::close(fd);
    QVERIFY(written);
    const PictureLoader::Result result = PictureLoader::load(path);
    QCOMPARE(result.status, status);
    QCOMPARE(result.picture.isNull(), status != Status::Loaded);
}

void TestPictureLoader::unreadableFileIsTaken()
{
    if (unprivileged::needed()) {
        // Root reads every file: the case runs in this program as nobody instead.
        QByteArray said;
        QVERIFY2(unprivileged::rerunCurrentTest(&said), said.constData());
        return;
    }
    const QString path = write(u"locked.png"_s, encoded("PNG"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QCOMPARE(PictureLoader::load(path).status, Status::OtherFailure);
}

void TestPictureLoader::loadedPictureIsHeld_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage::Format>("held");
    const auto saved = [](const QImage &picture, const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format, 90);
        return bytes;
    };
    QImage alpha(8, 8, QImage::Format_ARGB32);
    alpha.fill(QColor(10, 20, 30, 128));
    alpha.setPixelColor(3, 4, QColor(200, 100, 50, 7));
    QImage grey(40, 24, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.setPixelColor(x, y, QColor::fromHsv(0, 0, (x * 6 + y * 3) % 256));
    // Opaque pictures at three bytes a pixel, whatever their file decodes to; JPEGs come that way from
    // their decoder.
    QTest::addRow("JPEG") << saved(sample(), "JPEG") << QImage::Format_RGB888;
    QTest::addRow("grey JPEG") << saved(grey, "JPEG") << QImage::Format_RGB888;
    QTest::addRow("RGB PNG") << saved(sample(), "PNG") << QImage::Format_RGB888;
    QTest::addRow("indexed PNG") << saved(sample().convertToFormat(QImage::Format_Indexed8), "PNG")
                                 << QImage::Format_RGB888;
    QTest::addRow("BMP") << saved(sample(), "BMP") << QImage::Format_RGB888;
    // Alpha ones unpremultiplied, which keeps their colours as the file has them.
    QTest::addRow("alpha PNG") << saved(alpha, "PNG") << QImage::Format_ARGB32;
}

// Every picture is converted once, at load, into the format it is held in, with the pixels Qt's own reader
// gives the file.
void TestPictureLoader::loadedPictureIsHeld()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage::Format, held);
    QVERIFY(!bytes.isEmpty());
    const PictureLoader::Result result = PictureLoader::load(write(u"held.pic"_s, bytes));
    QCOMPARE(result.status, Status::Loaded);
    QCOMPARE(result.picture.format(), held);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(result.picture, QImageReader(&buffer).read().convertToFormat(held));
}

QTEST_GUILESS_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
