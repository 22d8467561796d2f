// Files that take the reader long, dropped on the window: it answers throughout, and the drop ends in
// bounded time with a state the counters and the status bar agree on.
#include "hostilefiles.h"
#include "timergap.h"
#include "windowtesting.h"

#include "files/filelistmodel.h"
#include "main_window/simplestatusbar.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace {

// The window is answering when a timer of this interval keeps firing with no more than MaxGapMs of the
// window thread's own processor time between two of its beats (a loaded machine stretches the gaps, never
// that).
constexpr int TimerMs = 20;
constexpr qint64 MaxGapMs = 100;
constexpr int DropBoundMs = 60000;

// Appends to a file while it is being read, until stopped or until it has written `limit` bytes.
class Grower
{
public:
    Grower(const QString &path, qint64 limit)
        : m_thread([this, path, limit] {
            QFile file(path);
            if (!file.open(QIODevice::Append))
                return;
            const QByteArray chunk(1024 * 1024, '\0');
            for (qint64 written = 0; written < limit && !m_stop; written += chunk.size()) {
                file.write(chunk);
                file.flush();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        })
    { }
    ~Grower()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic_bool m_stop = false;
    std::thread m_thread;
};

struct Hostile
{
    QStringList paths; // dropped in this order
    std::shared_ptr<Grower> grower;
};

using Maker = std::function<Hostile(const QTemporaryDir &dir)>;

} // namespace

Q_DECLARE_METATYPE(Maker)

class TestHostileReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowAnswersWhileTheDropIsRead_data();
    void windowAnswersWhileTheDropIsRead();
    void firstCellOfAFileRefusedIsWithdrawn();
    void longSearchShowsTheFileReached();
};

// A window takes one good drop first: what a process does once, at its first drop (fonts of the balloon,
// the drag's classes), is no reading, and under the sanitizers it takes longer than a reading may hold the
// window.
void TestHostileReading::initTestCase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto window = showWindow();
    dragAndDrop(thumbnail(*window), fileUrls({save(dir, u"first.png"_s, burst(4, 4, QSize(5, 5), 20))}),
        Qt::CopyAction);
    QVERIFY(settle(*window, DropBoundMs));
}

void TestHostileReading::windowAnswersWhileTheDropIsRead_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<bool>("taken"); // the first file must be the one shown

    const auto good = [](const QTemporaryDir &dir) {
        return save(dir, u"good.png"_s, burst(4, 4, QSize(5, 5), 20));
    };
    QTest::addRow("progressive JPEG of 2000 scans") << Maker([=](const QTemporaryDir &dir) {
        return Hostile {
            {writeFile(dir, u"scans.jpg"_s, hostilefiles::manyScansJpeg({2048, 2048}, 2000)), good(dir)}, {}};
    }) << false;
    QTest::addRow("JPEG without its end, 2 GiB after it") << Maker([=](const QTemporaryDir &dir) {
        QByteArray jpeg = hostilefiles::flatBaselineJpeg({640, 480});
        jpeg.chop(2);
        const QString path = writeFile(dir, u"endless.jpg"_s, jpeg);
        QFile file(path);
        if (!file.resize(qint64(2) * 1024 * 1024 * 1024)) // sparse: nothing is written
            qFatal("could not make %s large", qPrintable(path));
        return Hostile {{path, good(dir)}, {}};
    }) << false;
    QTest::addRow("JPEG that grows while it is read") << Maker([=](const QTemporaryDir &dir) {
        QByteArray jpeg = hostilefiles::flatBaselineJpeg({640, 480});
        jpeg.chop(2);
        const QString path = writeFile(dir, u"growing.jpg"_s, jpeg);
        return Hostile {{path, good(dir)}, std::make_shared<Grower>(path, qint64(3) * 1024 * 1024 * 1024)};
    }) << false;
    QTest::addRow("largest picture admitted, 16384 x 16384") << Maker([=](const QTemporaryDir &dir) {
        return Hostile {
            {writeFile(dir, u"largest.jpg"_s, hostilefiles::flatBaselineJpeg({16384, 16384}))}, {}};
    }) << true;
    // Text formats and GIF, whose readers Qt would let parse gigabytes: a sparse hole after a small header.
    const auto sparse = [=](const QTemporaryDir &dir, const QString &name, const QByteArray &head,
                            qint64 size) {
        const QString path = writeFile(dir, name, head);
        QFile file(path);
        if (!file.resize(size)) // sparse: nothing is written
            qFatal("could not make %s large", qPrintable(path));
        return Hostile {{path, good(dir)}, {}};
    };
    QTest::addRow("XBM with 1 GiB after its header") << Maker([=](const QTemporaryDir &dir) {
        return sparse(dir, u"hole.xbm"_s,
            "#define a_width 8\n#define a_height 8\nstatic char a_bits[] = {\n"_ba, qint64(1) << 30);
    }) << false;
    QTest::addRow("XPM with 4 GiB after its header") << Maker([=](const QTemporaryDir &dir) {
        return sparse(dir, u"hole.xpm"_s,
            "/* XPM */\nstatic char *a[] = {\n\"8 8 1 1\",\n\"  c #000000\",\n"_ba, qint64(4) << 30);
    }) << false;
    QTest::addRow("GIF with 1 GiB of comment blocks") << Maker([=](const QTemporaryDir &dir) {
        QByteArray gif("GIF89a\x08\x00\x08\x00\x00\x00\x00", 13);
        QByteArray comments;
        for (int block = 0; block < 40000; ++block) // 10 MB of 255-byte sub-blocks, one comment after another
            comments += QByteArray("\x21\xfe\xff", 3) + QByteArray(255, 'c') + QByteArray(1, '\0');
        return sparse(dir, u"comments.gif"_s, gif + comments, qint64(1) << 30);
    }) << false;
    QTest::addRow("50 cut-off 24 MP JPEGs") << Maker([=](const QTemporaryDir &dir) {
        const QByteArray whole = gridpicture::encoded(burst(4, 4, QSize(1500, 1000), 3), "JPEG", 90);
        const QByteArray cut = whole.first(whole.size() * 3 / 5);
        Hostile hostile;
        for (int i = 0; i < 50; ++i)
            hostile.paths.append(writeFile(dir, u"cut%1.jpg"_s.arg(i, 2, 10, QChar(u'0')), cut));
        hostile.paths.append(good(dir));
        return hostile;
    }) << false;
}

void TestHostileReading::windowAnswersWhileTheDropIsRead()
{
    QFETCH(Maker, make);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Hostile hostile = make(dir);
    const auto window = showWindow();

    bool busySeen = false;
    TimerGap beat(TimerMs, [&] { busySeen = busySeen || window->cursor().shape() == Qt::BusyCursor; });
    beat.start();
    dragAndDrop(thumbnail(*window), fileUrls(hostile.paths), Qt::CopyAction);
    const bool ended = settle(*window, DropBoundMs);
    const qint64 took = beat.elapsedMs();
    beat.stop();
    const qint64 largestGap = beat.largestBusyMs();
    qInfo("the drop took %lld ms; the window's longest silence was %lld ms, its longest work %lld ms", took,
        beat.largestMs(), largestGap);
    QVERIFY2(ended, "the drop did not end in bounded time");
    QVERIFY2(largestGap <= MaxGapMs,
        qPrintable(u"the window's thread was busy for %1 ms at once"_s.arg(largestGap)));
    if (took > 10 * TimerMs)
        QVERIFY2(busySeen, "no busy pointer while the drop was read");
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);

    // What the counters and the status bar say is what the record holds.
    const ViewerState &state = window->state();
    QCOMPARE(state.FileMax, qint16(hostile.paths.size()));
    QCOMPARE(statusBar(*window)->simpleText(), hostile.paths.at(state.FileNum));
    QCOMPARE(control<QLabel>(*window, "labelFileNum")->text(),
        u"%1/%2"_s.arg(state.FileNum + 1).arg(state.FileMax));
    QCOMPARE(control<QLabel>(*window, "labelPicNum")->text(), u"1/16"_s);
    if (taken) {
        QCOMPARE(state.FileNum, qint16(0));
        QCOMPARE(thumbnail(*window)->picture().size(), QSize(16384, 16384));
        QCOMPARE(cellView(*window)->cell().size(), QSize(4096, 4096));
    } else if (state.FileNum == state.FileMax - 1) {
        QCOMPARE(shownColour(*window), cellColour(20));
    }
}

void TestHostileReading::firstCellOfAFileRefusedIsWithdrawn()
{
    // Its first cell decodes, then the decode of the whole fails at the picture's end: the file is no
    // picture, and the first drop changes nothing after all.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString refused =
        writeFile(dir, u"refused.jpg"_s, hostilefiles::flatJpegFailingAtItsEnd({6000, 4000}));
    bool previewSeen = false;
    for (int attempt = 0; attempt < 5 && !previewSeen; ++attempt) {
        const auto window = showWindow();
        const QRect box = cellView(*window)->geometry();
        const QImage start = thumbnail(*window)->picture();
        QTimer watch;
        // Steps made meanwhile show their cells alone too, until the refusal withdraws them: the buttons
        // then ignore them, as no file was taken.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (previewSeen || !cellView(*window)->hasCell())
                return;
            previewSeen = true;
            for (int i = 0; i < 5; ++i)
                QTest::mouseClick(control<QWidget>(*window, "BtnNEXT"), Qt::LeftButton, {}, QPoint(), 0);
        });
        watch.start(0);
        dragAndDrop(thumbnail(*window), fileUrls({refused}), Qt::CopyAction);
        QVERIFY(settle(*window));
        watch.stop();

        QVERIFY(!cellView(*window)->hasCell());
        QCOMPARE(cellView(*window)->geometry(), box);
        QCOMPARE(thumbnail(*window)->picture(), start);
        QCOMPARE(control<QLabel>(*window, "labelPicNum")->text(), u"1/1"_s);
        QCOMPARE(control<QLabel>(*window, "labelFileNum")->text(), u"1/1"_s);
        QCOMPARE(control<QLabel>(*window, "labelMaxNum")->text(), u"16"_s);
        QCOMPARE(statusBar(*window)->simpleText(), u"●上の黒いｳｲﾝﾄﾞｳにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい｡"_s);
        QCOMPARE(window->state().FileMax, qint16(0));
        QVERIFY(!control<QWidget>(*window, "koma")->isEnabled());
        QCOMPARE(control<QLabel>(*window, "dropBalloon")->text(),
            u"ﾄﾞﾛｯﾌﾟしたﾌｧｲﾙには表示できる画像がありません｡"_s);
    }
    QVERIFY2(previewSeen, "the first cell never showed before the whole picture");
}

void TestHostileReading::longSearchShowsTheFileReached()
{
    // First the most work a file may cost the decoder before it fails: 99 passes over the blocks of a
    // 128 MP picture, seconds here and some times the first notice's delay on the fastest machine, and only
    // longer under load; so the first notice comes when the search reaches the second entry. Then ten files
    // that each take the decoder a while before they fail, and a picture.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList paths {writeFile(dir, u"longest.jpg"_s, hostilefiles::lateFailingJpeg({16384, 8192}, 98))};
    const QByteArray slow = hostilefiles::lateFailingJpeg({2048, 2048}, 98);
    for (int i = 0; i < 10; ++i)
        paths.append(writeFile(dir, u"slow%1.jpg"_s.arg(i), slow));
    paths.append(save(dir, u"good.png"_s, burst(4, 4, QSize(5, 5), 20)));
    const auto window = showWindow();
    auto *balloon = control<QLabel>(*window, "dropBalloon");
    auto *files = window->findChild<FileListModel *>();
    QVERIFY(files);
    // Every notice as the balloon shows it, taken when the window has handled it: none goes unseen however
    // late the window's thread runs.
    QStringList said;
    bool allShown = true;
    connect(files, &FileListModel::dropNotice, this, [&](const QString &text) {
        if (text.isEmpty())
            return;
        allShown = allShown && balloon->isVisible() && balloon->text() == text;
        said.append(text);
    });
    dragAndDrop(thumbnail(*window), fileUrls(paths), Qt::CopyAction);
    QVERIFY(settle(*window, 120000));

    // The first notice names the entry reached after the longest file, the next ones entries further on.
    QVERIFY2(!said.isEmpty(), "no notice during the search");
    QCOMPARE(said.first(), u"表示できる画像を探しています｡ ﾌｧｲﾙNo. 2/12"_s);
    QVERIFY(allShown);
    int last = 1;
    for (const QString &text : std::as_const(said)) {
        QVERIFY2(text.contains(u"ﾌｧｲﾙNo. "_s) && text.endsWith(u"/12"_s), qPrintable(text));
        const int reached = text.section(u' ', -1).section(u'/', 0, 0).toInt();
        QVERIFY2(reached > last && reached <= 12, qPrintable(text));
        last = reached;
    }
    // The notice goes with the search.
    QVERIFY(!balloon->isVisible());
    QCOMPARE(window->state().FileNum, qint16(11));
}

QTEST_MAIN(TestHostileReading)
#include "tst_hostilereading.moc"
