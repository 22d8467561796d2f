/*
 * Puts the window through files and numbers that are broken, huge or impossible to open, and
 * checks that it stays usable, quick and modest in memory. The small builders at the top make the
 * damaged pictures, and a table of functions creates each bad file in the directory of the running
 * test. Each is dropped ahead of a good picture, so the current file afterwards tells whether the
 * bad one was passed over or taken. The remaining tests cover a file that vanishes, a drop of
 * 40000 paths, extreme grids and an interval no timer can hold.
 */
#include "windowtesting.h"

#include "procstatus.h"
#include "unprivileged.h"

#include "main_window/simplestatusbar.h"
#include "playback/playbackmodel.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace {

QByteArray encoded(const QImage &picture, const char *format)
{
    return gridpicture::encoded(picture, format, 90);
}

// A JPEG whose frame header claims 65535 x 65535 pixels.
QByteArray jpegClaimingHuge()
{
    QByteArray jpeg = encoded(burst(2, 2, QSize(8, 8)), "JPEG");
    // Finds the marker of a baseline frame header, past the two bytes that open the file. After
    // the marker come two bytes of length and one of precision, so the height and width are the
    // four bytes from offset 5 to 8; all set to 0xff they read 65535 each.
    const qsizetype sof = jpeg.indexOf("\xff\xc0", 2);
    for (qsizetype i = sof + 5; i < sof + 9; ++i)
        jpeg[i] = char(0xff);
    return jpeg;
}

// A PNG whose header claims 65535 x 65535 pixels: the real header of a small PNG, patched. The header's
// checksum no longer matches, which the reader tolerates; the size is refused first either way.
QByteArray pngClaimingHuge()
{
    QByteArray png = encoded(burst(2, 2, QSize(8, 8)), "PNG");
    // The signature takes 8 bytes and the first chunk's length and name 4 each, so the width is at
    // offset 16 and the height at 20, both big-endian.
    qToBigEndian<quint32>(65535, png.data() + 16);
    qToBigEndian<quint32>(65535, png.data() + 20);
    return png;
}

// One pixel, white.
const QByteArray tinyGif =
    QByteArray::fromHex("474946383961010001008000"
                        "00ffffff00000021f90401000000002c00000000010001000002024401003b");

// Repeats one 23-byte frame between the start of the small GIF and the semicolon that ends the
// format. 5000 frames make a file of only about 115 kB, so the load lies in their number, not in
// the bytes.
QByteArray gifWithFrames(int frames)
{
    QByteArray gif = tinyGif.first(13 + 6); // header, screen descriptor and palette
    const QByteArray frame = QByteArray::fromHex("21f904000a000000"
                                                 "2c00000000010001000002024401"
                                                 "00");
    for (int i = 0; i < frames; ++i)
        gif += frame;
    return gif + ";";
}

// A fixed start value gives the same bytes in every run, so a failure can be repeated. The
// unsigned arithmetic wraps at 32 bits by definition, and the top byte is taken because the low
// bits of such a generator repeat after short periods.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char &byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = char(state >> 24);
    }
    return bytes;
}

} // namespace

class TestHostileInputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void dropped_data();
    void dropped();
    void fileDeletedAfterTheDrop();
    void fortyThousandEntries();
    void extremeGrids_data();
    void extremeGrids();
    void hugeIntervalThenPlay();

private:
    // The directory comes before the window, so that it is destroyed after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
};

using Maker = std::function<QString(const QTemporaryDir &)>;
// Needed for a std::function to be the type of a column in a test table.
Q_DECLARE_METATYPE(Maker)

void TestHostileInputs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = showWindow();
}

// The rows hold functions, not paths, because the table is built before init has made the
// directory for a row. A function returns the path to drop, or an empty string when it could not
// make the file.
void TestHostileInputs::dropped_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<bool>("skipped"); // passed over (no picture) rather than taken (could not be opened)

    // Captures by value, as the function made here is called long after these arguments are gone.
    auto bytes = [](const QString &name, const QByteArray &content) {
        return Maker([=](const QTemporaryDir &dir) { return writeFile(dir, name, content); });
    };
    const QByteArray jpeg = encoded(burst(4, 4, QSize(16, 12)), "JPEG");
    const QByteArray png = encoded(burst(4, 4, QSize(16, 12)), "PNG");

    QTest::addRow("empty file") << bytes(u"empty.jpg"_s, {}) << true;
    QTest::addRow("truncated JPEG") << bytes(u"cut.jpg"_s, jpeg.first(jpeg.size() * 3 / 4)) << true;
    QTest::addRow("truncated PNG") << bytes(u"cut.png"_s, png.first(png.size() * 3 / 4)) << true;
    QTest::addRow("truncated GIF") << bytes(u"cut.gif"_s, tinyGif.first(tinyGif.size() - 8)) << true;
    QTest::addRow("random bytes named .jpg") << bytes(u"noise.jpg"_s, randomBytes(50000)) << true;
    QTest::addRow("PNG claiming 65535 x 65535") << bytes(u"huge.png"_s, pngClaimingHuge()) << true;
    QTest::addRow("JPEG claiming 65535 x 65535") << bytes(u"huge.jpg"_s, jpegClaimingHuge()) << true;
    QTest::addRow("GIF with 5000 frames") << bytes(u"frames.gif"_s, gifWithFrames(5000)) << false;
    // Opening a pipe for reading normally waits until someone opens it for writing, which nobody
    // does here, so an ordinary open would hang.
    QTest::addRow("FIFO") << Maker([](const QTemporaryDir &dir) {
        const QString path = dir.filePath(u"pipe.jpg"_s);
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
    }) << false;
    // Lies outside the directory and never comes to an end, so reading it whole would not finish.
    QTest::addRow("device node") << Maker([](const QTemporaryDir &) { return u"/dev/zero"_s; }) << false;
    // The target is never created, so the path is in the directory but cannot be opened.
    QTest::addRow("broken symbolic link") << Maker([](const QTemporaryDir &dir) {
        const QString path = dir.filePath(u"link.jpg"_s);
        return QFile::link(dir.filePath(u"nowhere.jpg"_s), path) ? path : QString();
    }) << false;
    // Permissions do not hold root back, so in that case no path is returned and dropped() runs
    // the row again without the privileges.
    QTest::addRow("no read permission") << Maker([=](const QTemporaryDir &dir) {
        const QString path = writeFile(dir, u"locked.png"_s, png);
        return !unprivileged::needed() && QFile::setPermissions(path, QFileDevice::WriteOwner) ? path
                                                                                               : QString();
    }) << false;
}

void TestHostileInputs::dropped()
{
    QFETCH(Maker, make);
    QFETCH(bool, skipped);
    const QString hostile = make(*m_dir);
    if (hostile.isEmpty()) {
        // A file without read permission, when running as root: the case runs as nobody instead.
        QVERIFY(unprivileged::needed());
        QByteArray said;
        QVERIFY2(unprivileged::rerunCurrentTest(&said), said.constData());
        return;
    }
    // The colours start at 20, which tells this picture from whatever the view held before.
    const QString good = save(*m_dir, u"good.png"_s, burst(4, 4, QSize(5, 5), 20));

    // The memory held now, in KiB, against which the memory kept after the drop is measured.
    const qint64 rssBefore = procStatusKiB("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    dropFiles(thumbnail(*m_window), {hostile, good});
    QVERIFY2(clock.elapsed() < 10000, "the drop took too long"); // a hang shows up here, not as a time-out
    QVERIFY2(procStatusKiB("VmRSS:") - rssBefore < 256 * 1024, "the drop kept a lot of memory");
    // This is the peak of the whole process, earlier rows included. A picture of 65535 x 65535 at
    // 4 bytes a pixel would need about 16 GiB and go far past the limit.
    QVERIFY2(procStatusKiB("VmHWM:") < 2 * 1024 * 1024, "the drop took a lot of memory");

    if (skipped) {
        // FileNum counts from 0: the bad file keeps its place in the list and the good one after
        // it is current.
        QCOMPARE(m_window->state().FileNum, qint16(1));
        QCOMPARE(statusBar(*m_window)->simpleText(), good);
        QCOMPARE(shownColour(*m_window), cellColour(20));
    } else {
        // Taken: the path becomes current; the picture shown is the one the thumbnail still held (the
        // start-up black, or the GIF's first frame), cut from its first cell.
        QCOMPARE(m_window->state().FileNum, qint16(0));
        QCOMPARE(statusBar(*m_window)->simpleText(), hostile);
        QCOMPARE(control<QLabel>(*m_window, "labelFileNum")->text(), u"1/2"_s);
        QVERIFY(control<QPushButton>(*m_window, "BtnNextFile")->isEnabled());
        // A file that could not be opened must not block the way to the next one.
        QTest::mouseClick(control<QPushButton>(*m_window, "BtnNextFile"), Qt::LeftButton);
        QVERIFY(settle(*m_window));
        QCOMPARE(shownColour(*m_window), cellColour(20));
    }
}

// The list is not checked again after the drop: the deleted file still becomes current and its
// path is shown, while the picture stays that of the first file, whose colours start at 1.
void TestHostileInputs::fileDeletedAfterTheDrop()
{
    const QString first = save(*m_dir, u"a.png"_s, burst(4, 4, QSize(5, 5), 1));
    const QString second = save(*m_dir, u"b.png"_s, burst(4, 4, QSize(5, 5), 2));
    dropFiles(thumbnail(*m_window), {first, second});
    QVERIFY(QFile::remove(second));
    QTest::mouseClick(control<QPushButton>(*m_window, "BtnNextFile"), Qt::LeftButton);
    QVERIFY(settle(*m_window));
    QCOMPARE(statusBar(*m_window)->simpleText(), second);
    QCOMPARE(shownColour(*m_window), cellColour(1));
}

void TestHostileInputs::fortyThousandEntries()
{
    QStringList paths;
    // None of these files exists. As with the broken link, a path that cannot be opened is taken,
    // so the first one stays current.
    for (int i = 0; i < 40000; ++i)
        paths.append(m_dir->filePath(u"absent %1.jpg"_s.arg(i)));
    QElapsedTimer clock;
    clock.start();
    dropFiles(thumbnail(*m_window), paths);
    QVERIFY(clock.elapsed() < 10000);
    // The number of files is a signed 16-bit value, so the list is cut at 32767 instead of
    // wrapping to a negative count.
    QCOMPARE(m_window->state().FileMax, qint16(32767));
    QCOMPARE(control<QLabel>(*m_window, "labelFileNum")->text(), u"1/32767"_s);
}

void TestHostileInputs::extremeGrids_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("cells");
    QTest::addRow("1 x 1 picture cut 30 x 20") << QSize(1, 1) << u"30"_s << u"20"_s << u"600"_s;
    // The columns are typed first, so the window meets 30000 x 4 = 120000 cells on the way, far
    // more than the 40000 refused in the next row, and has to reach 30000 once the rows are 1.
    QTest::addRow("100 pixels wide cut 30000 x 1") << QSize(100, 10) << u"30000"_s << u"1"_s << u"30000"_s;
    // 200 columns by the 4 rows of the start make 800 cells. The 200 rows typed next would make
    // 40000, which is refused, so the 800 stay.
    QTest::addRow("200 x 200 is refused") << QSize(40, 40) << u"200"_s << u"200"_s << u"800"_s;
}

void TestHostileInputs::extremeGrids()
{
    QFETCH(QSize, picture);
    QFETCH(QString, columns);
    QFETCH(QString, rows);
    QFETCH(QString, cells);
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    dropFiles(thumbnail(*m_window), {save(*m_dir, u"p.png"_s, image)});
    control<QLineEdit>(*m_window, "TextTate")->setText(columns);
    control<QLineEdit>(*m_window, "TextYoko")->setText(rows);
    QCOMPARE(control<QLabel>(*m_window, "labelMaxNum")->text(), cells);
    // Step round the end of the grid both ways, and play through it.
    QTest::mouseClick(control<QPushButton>(*m_window, "BtnPRE"), Qt::LeftButton);
    // Going back from the first cell wraps to the last, so the highest cell number of the grid is
    // used too.
    QCOMPARE(control<QLabel>(*m_window, "labelPicNum")->text(), cells % u'/' % cells);
    QTest::mouseClick(control<QPushButton>(*m_window, "BtnNEXT"), Qt::LeftButton);
    QCOMPARE(control<QLabel>(*m_window, "labelPicNum")->text(), u"1/"_s % cells);
    // Makes the view paint itself even if nothing else has asked for it, so that drawing a cell
    // smaller than a pixel is really tried.
    cellView(*m_window)->grab();
    m_window->playback().toggle();
    for (int i = 0; i < 5; ++i) {
        m_window->playback().tick();
        QVERIFY(settle(*m_window));
    }
    // Five ticks from cell 1 lead to cell 6, whatever the size of the grid.
    QCOMPARE(control<QLabel>(*m_window, "labelPicNum")->text(), u"6/"_s % cells);
}

void TestHostileInputs::hugeIntervalThenPlay()
{
    dropFiles(thumbnail(*m_window), {save(*m_dir, u"p.png"_s, burst(4, 4, QSize(3, 3)))});
    control<QLineEdit>(*m_window, "textInterval")->setText(u"1e30"_s);
    QTest::mouseClick(control<QPushButton>(*m_window, "koma"), Qt::LeftButton);
    QVERIFY(m_window->state().Playing);
    // The number is refused by the timer, which keeps the 500 ms it started with.
    QCOMPARE(timer(*m_window)->interval(), 500);
    // Waits for a tick of the real timer, which shows that playback moves and is not merely marked
    // as playing.
    QTRY_COMPARE(control<QLabel>(*m_window, "labelPicNum")->text(), u"2/16"_s);
}

QTEST_MAIN(TestHostileInputs)
#include "tst_hostileinputs.moc"
