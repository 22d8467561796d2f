#include "viewer/pictureloader.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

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

// A PNG whose header claims width x height and that holds no picture data.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IEND", {});
}

struct BoundedLoad
{
    int status = -1; // -1: the process did not end normally
    qint64 peakKiB = 0;
};

// Loads the file in a process of its own, its address space bounded or not (see loadonce.cpp).
BoundedLoad loadAlone(const QString &path, bool bounded)
{
    QProcess child;
    child.start(
        QStringLiteral(SORVANE_LOADONCE), bounded ? QStringList {path, u"bounded"_s} : QStringList {path});
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit)
        return {};
    return {child.exitCode(), child.readAllStandardOutput().trimmed().toLongLong()};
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
    void fuzzFindings_data();
    void fuzzFindings();
    void unreadableFileIsTaken();
    void loadedPictureIsPaintable();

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
    QTest::addRow("JPEG without its end marker")
        << u"noeoi.jpg"_s << jpeg.first(jpeg.size() - 2) << Status::InvalidPicture << QSize(0, 0);
    QTest::addRow("truncated PNG") << u"cut.png"_s << png.first(png.size() / 2) << Status::InvalidPicture
                                   << QSize(0, 0);
    QTest::addRow("truncated GIF") << u"cut.gif"_s << gif().first(30) << Status::InvalidPicture
                                   << QSize(0, 0);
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
    // Where memory is short, the load neither aborts nor gives another outcome...
    QCOMPARE(loadAlone(path, true).status, int(status));
    // ...and where it is not, the load takes no more than a small picture needs.
    const BoundedLoad load = loadAlone(path, false);
    QCOMPARE(load.status, int(status));
    QVERIFY2(load.peakKiB < 400 * 1024, qPrintable(u"peak of %1 KiB"_s.arg(load.peakKiB)));
}

void TestPictureLoader::unreadableFileIsTaken()
{
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    const QString path = write(u"locked.png"_s, encoded("PNG"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QCOMPARE(PictureLoader::load(path).status, Status::OtherFailure);
}

void TestPictureLoader::loadedPictureIsPaintable()
{
    // Indexed and alpha pictures are converted once, at load, into formats that paint without conversion.
    QImage indexed = sample().convertToFormat(QImage::Format_Indexed8);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(indexed.save(&buffer, "PNG"));
    QCOMPARE(
        PictureLoader::load(write(u"indexed.png"_s, buffer.data())).picture.format(), QImage::Format_RGB32);

    QImage alpha(8, 8, QImage::Format_ARGB32);
    alpha.fill(QColor(10, 20, 30, 128));
    QBuffer alphaBuffer;
    alphaBuffer.open(QIODevice::WriteOnly);
    QVERIFY(alpha.save(&alphaBuffer, "PNG"));
    QCOMPARE(PictureLoader::load(write(u"alpha.png"_s, alphaBuffer.data())).picture.format(),
        QImage::Format_ARGB32_Premultiplied);
}

QTEST_GUILESS_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
