/*
 * Provokes failures in the export writers and checks that exportmessages::japanese turns their
 * English errors into the expected Japanese. The failing calls run while the data rows are built,
 * in one temporary folder that the rows and the tests share, so initTestCase has to make that
 * folder first. The remaining tests join messages from a path and ExportFolder::reason, to check
 * odd names, unknown messages and the causes taken from errno values.
 */
#include "export/animationwriter.h"
#include "export/cellexport.h"
#include "export/exportfile.h"
#include "export/exportfolder.h"
#include "main_window/exportmessages.h"

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The writers' failures as the window tells them: made by the writers themselves, so that a message
// reworded there without its Japanese form here shows.
class TestExportMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writersFailuresInJapanese_data();
    void writersFailuresInJapanese();
    void namesAreCarriedAsTheyAre();
    void reasons_data();
    void reasons();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestExportMessages::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestExportMessages::writersFailuresInJapanese_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("japanese"); // %1: the temporary folder
    const QString folder = m_dir->path();
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Holds the name that saveCells gives the only cell of a 1×1 grid with the prefix "taken", so
    // the row below finds its name in use.
    QFile taken(m_dir->filePath(u"taken_01.png"_s));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    QVERIFY(QDir(folder).mkdir(u"sub"_s));

    QTest::addRow("taken") << CellExport::saveCells(picture, 1, 1, folder, u"taken"_s).error
                           << u"%1/taken_01.png は既にあります｡何も書き込んでいません｡"_s;
    // Nine columns across 8 pixels leave less than a pixel to a cell. The message tells sizes and
    // no path, so its Japanese form has no %1.
    QTest::addRow("too small for the grid") << CellExport::saveCells(picture, 9, 1, folder, u"small"_s).error
                                            << u"8×6 ﾋﾟｸｾﾙの画像は 9×1 に分割できません｡"_s;
    QTest::addRow("no folder") << CellExport::saveCells(picture, 1, 1, folder + u"/none"_s, u"x"_s).error
                               << u"ﾌｫﾙﾀﾞ %1/none がありません｡"_s;
    // The same missing folder as in the row above, but met while creating a single file: the
    // message names the file and carries the system's cause in brackets.
    QTest::addRow("in a missing folder")
        << writeExportFile(folder + u"/none/a.png"_s, "x"_ba, Overwrite::Replace).error
        << u"%1/none/a.png を作成できませんでした｡(ﾌｧｲﾙまたはﾌｫﾙﾀﾞがありません)"_s;
    QTest::addRow("a folder in the way")
        << writeExportFile(folder + u"/sub"_s, "x"_ba, Overwrite::Replace).error
        << u"%1/sub は通常のﾌｧｲﾙではありません｡そのままにしました｡"_s;
    QTest::addRow("interval")
        << AnimationWriter::write(picture, 2, 1, 0, folder + u"/a.gif"_s, AnimationWriter::Format::Gif).error
        << u"0 ﾐﾘ秒の間隔はｱﾆﾒｰｼｮﾝには短すぎます｡"_s;
    QTest::addRow("cancelled") << cancelledBeforeWriting(folder + u"/c.png"_s).error
                               << u"%1/c.png の保存を取り消しました｡何も書き込んでいません｡"_s;
}

void TestExportMessages::writersFailuresInJapanese()
{
    QFETCH(QString, english);
    QFETCH(QString, japanese);
    // An empty error would mean that the writer succeeded when the row was built, and there would
    // be nothing to translate.
    QVERIFY(!english.isEmpty());
    // QString::arg warns when the text has no marker to fill, so rows without a path are left as
    // they are.
    const QString expected = japanese.contains(u"%1"_s) ? japanese.arg(m_dir->path()) : japanese;
    QCOMPARE(exportmessages::japanese(english), expected);
}

void TestExportMessages::namesAreCarriedAsTheyAre()
{
    // A name holding what looks like a placeholder, or the words of a message, stays as it is.
    const QString odd = u"/tmp/%2 could not be written: %1.png"_s;
    // The name holds the very words that follow a name, so the message has to be parted at their
    // last occurrence; parted at the first, the name would end at /tmp/%2. The expected text is
    // joined with + because arg() would fill the %1 inside the name.
    QCOMPARE(exportmessages::japanese(odd + u" could not be written: "_s + ExportFolder::reason(ENOSPC)),
        odd + u" に書き込めませんでした｡(ﾃﾞｨｽｸに空きがありません)"_s);
    // A message without a Japanese form is shown as it came.
    QCOMPARE(exportmessages::japanese(u"Something new."_s), u"Something new."_s);
}

void TestExportMessages::reasons_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("japanese");
    QTest::addRow("full") << ENOSPC << u"ﾃﾞｨｽｸに空きがありません"_s;
    QTest::addRow("denied") << EACCES << u"許可がありません"_s;
    QTest::addRow("read only") << EROFS << u"読み取り専用のﾌｧｲﾙｼｽﾃﾑです"_s;
    QTest::addRow("too large") << EFBIG << u"ﾌｧｲﾙが大きすぎます"_s;
}

void TestExportMessages::reasons()
{
    QFETCH(int, error);
    QFETCH(QString, japanese);
    QCOMPARE(exportmessages::japaneseReason(ExportFolder::reason(error)), japanese);
    QCOMPARE(exportmessages::japanese(u"/x/a.png could not be written: "_s + ExportFolder::reason(error)),
        u"/x/a.png に書き込めませんでした｡("_s + japanese + u')');
}

QTEST_GUILESS_MAIN(TestExportMessages)
#include "tst_exportmessages.moc"
