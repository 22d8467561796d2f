// Where an export's files land while the names and the folder around them change under it, and what is
// left when the disk takes no more: the races a save must win whatever the timing.
#include "export/animationwriter.h"
#include "export/cellexport.h"
#include "export/exportfolder.h"

#include "dirlisting.h"
#include "folderexchange.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Format = CellExport::Format;

namespace {

QImage noise(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    quint32 state = 2024;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            picture.setPixel(x, y, state >> 8);
        }
    }
    return picture;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool put(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The largest file this process may write, for as long as it lives, and SIGXFSZ ignored so that a write
// past it fails with EFBIG ("File too large") as a full disk fails with ENOSPC.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    [[nodiscard]] bool isSet() const { return m_set; }

private:
    rlimit m_before {};
    bool m_set = false;
    void (*m_handler)(int) = nullptr;
};

} // namespace

class TestExportFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathsSplitIntoFolderAndName_data();
    void pathsSplitIntoFolderAndName();
    void namesOfNoFileWriteNothing_data();
    void namesOfNoFileWriteNothing();
    void replacedNameNeverLeadsOutside();
    void nameTakenMeanwhileIsNeverReplaced();
    void folderExchangedDuringAnExport();
    void fullDiskNamesItsCauseAndLeavesNothing_data();
    void fullDiskNamesItsCauseAndLeavesNothing();
    void danglingLinkIsATakenName_data();
    void danglingLinkIsATakenName();
};

void TestExportFolder::pathsSplitIntoFolderAndName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");

    QTest::addRow("in a folder") << u"dir/a.png"_s << u"dir/"_s << u"a.png"_s;
    QTest::addRow("in the working directory") << u"a.png"_s << QString() << u"a.png"_s;
    QTest::addRow("at the root") << u"/a.png"_s << u"/"_s << u"a.png"_s;
    QTest::addRow("a folder only") << u"dir/"_s << u"dir/"_s << QString();
}

void TestExportFolder::pathsSplitIntoFolderAndName()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QCOMPARE(ExportFolder::folderOf(path), folder);
    QCOMPARE(ExportFolder::nameOf(path), name);
    // The messages name the file by the path it was given as.
    const ExportFolder opened(ExportFolder::folderOf(path));
    QCOMPARE(opened.filePath(ExportFolder::nameOf(path)), path);
}

void TestExportFolder::namesOfNoFileWriteNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Overwrite>("overwrite");

    for (const Overwrite overwrite : {Overwrite::Refuse, Overwrite::Replace}) {
        const char *how = overwrite == Overwrite::Refuse ? "" : ", replacing";
        QTest::addRow("empty%s", how) << QString() << overwrite;
        QTest::addRow("dot%s", how) << u"."_s << overwrite;
        QTest::addRow("dot dot%s", how) << u".."_s << overwrite;
        QTest::addRow("a path%s", how) << u"sub/a.png"_s << overwrite;
    }
}

void TestExportFolder::namesOfNoFileWriteNothing()
{
    QFETCH(QString, name);
    QFETCH(Overwrite, overwrite);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
    const ExportFolder folder(dir.path());
    const ExportResult result = folder.write(name, "data", overwrite);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(u"names no file; nothing was written"_s), qPrintable(result.error));
    QCOMPARE(listing(dir.path()), QStringList {u"sub"_s});
}

void TestExportFolder::replacedNameNeverLeadsOutside()
{
    // The name the user confirmed is turned into a link to a file outside the folder and back into a file,
    // over and over, while the cell is saved to it: what stands at the name may be replaced, never what a
    // link leads to.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString outside = dir.filePath(u"outside.png"_s);
    QVERIFY(put(outside, "keep"));
    const QString folder = dir.filePath(u"out"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(u"cell.png"_s);
    QVERIFY(put(target, "mine"));

    const QByteArray outsideName = QFile::encodeName(outside);
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray linkName = QFile::encodeName(QDir(folder).filePath(u".link"_s));
    const QByteArray fileName = QFile::encodeName(QDir(folder).filePath(u".file"_s));
    std::atomic<bool> stop = false;
    std::atomic<int> swaps = 0;
    std::thread swapper([&] {
        while (!stop) {
            if (::symlink(outsideName.constData(), linkName.constData()) == 0)
                ::rename(linkName.constData(), targetName.constData());
            const int fd = ::open(fileName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ::close(fd);
                ::rename(fileName.constData(), targetName.constData());
            }
            ++swaps;
        }
    });
    const QImage cell = noise({4, 4});
    int saved = 0;
    int attempts = 0;
    QElapsedTimer clock;
    clock.start();
    // At least 300 saves and up to 2 000 in a second (a replacement waits for the disk): a writer that
    // follows the link once in a hundred saves is caught in nearly every run.
    while (attempts < 2000 && (attempts < 300 || clock.elapsed() < 1000) && contents(outside) == "keep") {
        saved += CellExport::saveCell(cell, target, Format::Png, Overwrite::Replace).ok();
        ++attempts;
    }
    stop = true;
    swapper.join();

    QCOMPARE(contents(outside), "keep"_ba);
    QVERIFY2(saved > 0 && saved < attempts, qPrintable(u"%1 of %2 saved"_s.arg(saved).arg(attempts)));
    QVERIFY(swaps > 0);
    QStringList left = listing(folder);
    for (const QString &name : {u"cell.png"_s, u".link"_s, u".file"_s})
        left.removeAll(name);
    QCOMPARE(left, QStringList());
    qInfo("%d of %d saves done, %d swaps", saved, attempts, int(swaps));
}

void TestExportFolder::nameTakenMeanwhileIsNeverReplaced()
{
    // Another program takes the name, checks its file and removes it, over and over, while the cell is
    // saved there without leave to replace: a save may find the name taken, never take it from the file
    // there.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(u"cell.png"_s);
    const QByteArray targetName = QFile::encodeName(target);
    std::atomic<bool> stop = false;
    std::atomic<int> rounds = 0;
    std::atomic<int> replaced = 0;
    std::thread other([&] {
        while (!stop) {
            const int fd = ::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                const bool written = ::write(fd, "theirs", 6) == 6;
                ::close(fd);
                replaced += written && contents(target) != "theirs";
                ++rounds;
            }
            ::unlink(targetName.constData());
        }
    });
    const QImage cell = noise({4, 4});
    int saved = 0;
    int attempts = 0;
    QElapsedTimer clock;
    clock.start();
    while (attempts < 2000 && (attempts < 300 || clock.elapsed() < 500) && replaced == 0) {
        saved += CellExport::saveCell(cell, target, Format::Png, Overwrite::Refuse).ok();
        ++attempts;
    }
    stop = true;
    other.join();

    QCOMPARE(int(replaced), 0);
    QVERIFY2(saved > 0 && saved < attempts, qPrintable(u"%1 of %2 saved"_s.arg(saved).arg(attempts)));
    QVERIFY(rounds > 0);
    QStringList left = listing(dir.path());
    left.removeAll(u"cell.png"_s);
    QCOMPARE(left, QStringList());
}

void TestExportFolder::folderExchangedDuringAnExport()
{
    // Once the first cell is written, the folder and a link to another folder exchange their names over and
    // over: every cell must still land in the folder the export started in.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(u"out"_s);
    const QString other = dir.filePath(u"other"_s);
    const QString link = dir.filePath(u"link"_s);
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(other));
    QVERIFY(QFile::link(other, link));
    const QImage picture = noise({96, 96});
    const int count = 16 * 16;
    QStringList names;
    for (int n = 0; n < count; ++n)
        names.append(CellExport::numberedName(u"shot"_s, n, count, Format::Png));

    int exchanges = 0;
    for (int round = 0; round < 3; ++round) {
        ExportResult result;
        {
            FolderExchange exchange(folder, link, QDir(folder).filePath(names.constFirst()));
            result = CellExport::saveCells(picture, 16, 16, folder, u"shot"_s);
            exchange.stop();
            QVERIFY(exchange.started());
            exchanges += exchange.exchanges();
        }
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(listing(other), QStringList());
        QCOMPARE(listing(folder), names);
        for (const QString &name : names)
            QVERIFY(QFile::remove(QDir(folder).filePath(name)));
    }
    QVERIFY(exchanges > 0);
    qInfo("%d exchanges", exchanges);
}

void TestExportFolder::fullDiskNamesItsCauseAndLeavesNothing_data()
{
    QTest::addColumn<Overwrite>("overwrite");
    QTest::addColumn<int>("limit"); // bytes a file may reach; the cell takes about 200 KiB

    QTest::addRow("new name, nothing fits") << Overwrite::Refuse << 0;
    QTest::addRow("new name, short write") << Overwrite::Refuse << 65536;
    QTest::addRow("replaced name, nothing fits") << Overwrite::Replace << 0;
    QTest::addRow("replaced name, short write") << Overwrite::Replace << 65536;
}

void TestExportFolder::fullDiskNamesItsCauseAndLeavesNothing()
{
    QFETCH(Overwrite, overwrite);
    QFETCH(int, limit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"cell.png"_s);
    if (overwrite == Overwrite::Replace)
        QVERIFY(put(path, "mine"));
    const QStringList before = listing(dir.path());
    const QImage cell = noise({256, 256});

    ExportResult result;
    {
        const FileSizeLimit full {rlim_t(limit)};
        QVERIFY(full.isSet());
        result = CellExport::saveCell(cell, path, Format::Png, overwrite);
    }
    QVERIFY(!result.ok());
    QVERIFY(result.files.isEmpty());
    QVERIFY2(
        result.error.contains(path) && result.error.contains(u"File too large"_s), qPrintable(result.error));
    QCOMPARE(listing(dir.path()), before);
    if (overwrite == Overwrite::Replace)
        QCOMPARE(contents(path), "mine"_ba);
}

void TestExportFolder::danglingLinkIsATakenName_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<Overwrite>("overwrite");
    QTest::addColumn<QString>("said");

    QTest::addRow("one cell") << u"cell"_s << Overwrite::Refuse << u"exists already"_s;
    QTest::addRow("one cell, replacing") << u"cell"_s << Overwrite::Replace << u"no regular file"_s;
    QTest::addRow("every cell") << u"cells"_s << Overwrite::Refuse << u"exists already"_s;
    QTest::addRow("animation") << u"animation"_s << Overwrite::Refuse << u"exists already"_s;
}

void TestExportFolder::danglingLinkIsATakenName()
{
    // A link that leads nowhere yet takes its name as a file does: writing there would create its target.
    QFETCH(QString, what);
    QFETCH(Overwrite, overwrite);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString nowhere = dir.filePath(u"nowhere.png"_s);
    const QString name = what == u"animation"_s ? u"a.gif"_s : u"a_02.png"_s;
    const QString path = dir.filePath(name);
    QVERIFY(QFile::link(nowhere, path));
    const QImage picture = noise({8, 4});

    ExportResult result;
    if (what == u"cell"_s)
        result = CellExport::saveCell(picture, path, Format::Png, overwrite);
    else if (what == u"cells"_s)
        result = CellExport::saveCells(picture, 2, 1, dir.path(), u"a"_s, Format::Png, overwrite);
    else
        result = AnimationWriter::write(picture, 2, 1, 100, path, AnimationWriter::Format::Gif, overwrite);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(path) && result.error.contains(said), qPrintable(result.error));
    QCOMPARE(listing(dir.path()), QStringList {name});
    QCOMPARE(QFileInfo(path).symLinkTarget(), nowhere);
}

QTEST_GUILESS_MAIN(TestExportFolder)
#include "tst_exportfolder.moc"
