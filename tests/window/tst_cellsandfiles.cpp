#include "windowtesting.h"

#include "main_window/simplestatusbar.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace windowtesting;

class TestCellsAndFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void roadOfOneDrop();
    void dropOnTheCellViewIsTheSame();
    void nonFileDataIsRefused();
    void dropOfNoPicturesChangesNothing();
    void secondDropReplacesTheList();
    void stepsWrapAround();
    void resplitKeepsTheCellWhereItStillExists();
    void gridTooLargeIsRefused();
    void fileButtonsAtBothEnds();
    void fileButtonsPassOverNoPictures();
    void vanishedFileIsTakenAndPreviousPictureShown();
    void resetReturnsToTheFirstReadableFile();
    void pathsWithSpacesHashAndJapanese();
    void dropOfMoreThan32767Entries();

private:
    QString counter(const char *name) const { return control<QLabel>(*m_window, name)->text(); }
    void click(const char *name) { QTest::mouseClick(control<QPushButton>(*m_window, name), Qt::LeftButton); }
    // The text file and the two 4 x 4 pictures of the usual drop; cells of the second file use seed 100.
    QStringList threeFiles();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
};

void TestCellsAndFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = showWindow();
}

QStringList TestCellsAndFiles::threeFiles()
{
    return {writeFile(*m_dir, u"readme.txt"_s, "no picture"_ba),
        save(*m_dir, u"first.png"_s, burst(4, 4, QSize(20, 15))),
        save(*m_dir, u"second.png"_s, burst(4, 4, QSize(20, 15), 100))};
}

void TestCellsAndFiles::roadOfOneDrop()
{
    const QStringList files = threeFiles();
    QCOMPARE(dropFiles(m_window->Image1, files), Qt::CopyAction);

    const ViewerState &state = m_window->state();
    QCOMPARE(state.FileMax, qint16(3));
    QCOMPARE(state.FileList, files);
    QCOMPARE(state.FileNum, qint16(1));
    QCOMPARE(state.MaxNum, qint16(16));
    QCOMPARE(counter("labelPicNum"), u"1/16"_s);
    QCOMPARE(counter("labelFileNum"), u"2/3"_s);
    QCOMPARE(counter("labelMaxNum"), u"16"_s);
    QCOMPARE(m_window->StatusBar1->simpleText(), files.at(1));
    QCOMPARE(m_window->Image1->picture().size(), QSize(80, 60));
    QCOMPARE(m_window->Picture1->innerSize(), QSize(20, 15));
    QCOMPARE(shownColour(*m_window), cellColour(0));
    // The cell view is centred in the frame after the cut.
    const QSize frame = m_window->Frame4->size();
    QCOMPARE(m_window->Picture1->pos(),
        QPoint(qRound((frame.width() - 20) / 2.0), qRound((frame.height() - 15) / 2.0)));
    for (const char *name : {"koma", "TextTate", "UpDownTate", "TextYoko", "UpDownYoko", "BtnPRE", "BtnNEXT",
             "BtnRESET", "BtnPreFile", "BtnNextFile"})
        QVERIFY2(control<QWidget>(*m_window, name)->isEnabled(), name);
}

void TestCellsAndFiles::dropOnTheCellViewIsTheSame()
{
    const QStringList files = threeFiles();
    QCOMPARE(dropFiles(m_window->Picture1, files), Qt::CopyAction);
    QCOMPARE(m_window->state().FileList, files);
    QCOMPARE(counter("labelFileNum"), u"2/3"_s);
    QCOMPARE(shownColour(*m_window), cellColour(0));
}

void TestCellsAndFiles::nonFileDataIsRefused()
{
    dropFiles(m_window->Image1, threeFiles());
    click("BtnNEXT");
    for (QWidget *target :
        {static_cast<QWidget *>(m_window->Image1), static_cast<QWidget *>(m_window->Picture1)}) {
        auto *text = new QMimeData;
        text->setText(m_dir->filePath(u"first.png"_s));
        QCOMPARE(dropData(target, text), Qt::IgnoreAction);
        auto *web = new QMimeData;
        web->setUrls({QUrl(u"https://example.org/burst.jpg"_s)});
        QCOMPARE(dropData(target, web), Qt::IgnoreAction);
    }
    QCOMPARE(m_window->state().FileMax, qint16(3));
    QCOMPARE(counter("labelPicNum"), u"2/16"_s);
    QCOMPARE(shownColour(*m_window), cellColour(1));
}

void TestCellsAndFiles::dropOfNoPicturesChangesNothing()
{
    const QString text = writeFile(*m_dir, u"a.txt"_s, "text"_ba);
    const QString empty = writeFile(*m_dir, u"b.jpg"_s, {});
    dropFiles(m_window->Image1, {text, empty});
    QCOMPARE(m_window->state().FileMax, qint16(2)); // the list is replaced all the same
    QCOMPARE(m_window->StatusBar1->simpleText(), u"●上の黒いｳｲﾝﾄﾞｳにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい｡"_s);
    QCOMPARE(counter("labelPicNum"), u"1/1"_s);
    QCOMPARE(counter("labelMaxNum"), u"16"_s);
    QVERIFY(!control<QWidget>(*m_window, "koma")->isEnabled());
    QVERIFY(!control<QWidget>(*m_window, "TextTate")->isEnabled());
}

void TestCellsAndFiles::secondDropReplacesTheList()
{
    dropFiles(m_window->Image1, threeFiles());
    const QString other = save(*m_dir, u"other.png"_s, burst(2, 2, QSize(10, 10), 50));
    dropFiles(m_window->Image1, {other});
    QCOMPARE(m_window->state().FileList, QStringList {other});
    QCOMPARE(counter("labelFileNum"), u"1/1"_s);
    QCOMPARE(shownColour(*m_window), cellColour(50)); // 4 x 4 of a 20 x 20 picture: 5 x 5 cells
    QCOMPARE(m_window->Picture1->innerSize(), QSize(5, 5));
}

void TestCellsAndFiles::stepsWrapAround()
{
    dropFiles(m_window->Image1, threeFiles());
    click("BtnPRE");
    QCOMPARE(counter("labelPicNum"), u"16/16"_s);
    QCOMPARE(shownColour(*m_window), cellColour(15));
    click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"1/16"_s);
    QCOMPARE(shownColour(*m_window), cellColour(0));
    for (int i = 0; i < 5; ++i)
        click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"6/16"_s);
    QCOMPARE(shownColour(*m_window), cellColour(5));
    QCOMPARE(counter("labelFileNum"), u"2/3"_s); // stepping cells never changes the file

    // A 1 x 1 grid keeps showing its one cell.
    control<QLineEdit>(*m_window, "TextTate")->setText(u"1"_s);
    control<QLineEdit>(*m_window, "TextYoko")->setText(u"1"_s);
    click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"1/1"_s);
    click("BtnPRE");
    QCOMPARE(counter("labelPicNum"), u"1/1"_s);
    QCOMPARE(m_window->Picture1->innerSize(), QSize(80, 60));
}

void TestCellsAndFiles::resplitKeepsTheCellWhereItStillExists()
{
    dropFiles(m_window->Image1, {save(*m_dir, u"big.png"_s, burst(20, 20, QSize(3, 3)))});
    auto *columns = control<QLineEdit>(*m_window, "TextTate");
    auto *rows = control<QLineEdit>(*m_window, "TextYoko");
    for (int i = 0; i < 9; ++i)
        click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"10/16"_s);

    columns->setText(u"5"_s);
    QCOMPARE(counter("labelPicNum"), u"10/20"_s);
    QCOMPARE(counter("labelMaxNum"), u"20"_s);

    columns->setText(u"3"_s);
    rows->setText(u"3"_s);
    QCOMPARE(counter("labelPicNum"), u"1/9"_s);
    QCOMPARE(m_window->Picture1->innerSize(), QSize(20, 20));
}

void TestCellsAndFiles::gridTooLargeIsRefused()
{
    dropFiles(m_window->Image1, threeFiles());
    click("BtnNEXT");
    click("BtnNEXT");
    auto *columns = control<QLineEdit>(*m_window, "TextTate");
    auto *rows = control<QLineEdit>(*m_window, "TextYoko");
    columns->setText(u"200"_s); // 200 x 4 still fits
    QCOMPARE(counter("labelMaxNum"), u"800"_s);
    QCOMPARE(counter("labelPicNum"), u"3/800"_s);
    const QSize cell = m_window->Picture1->innerSize();

    rows->setText(u"200"_s); // 40000 cells do not fit 16 bits
    QCOMPARE(rows->text(), u"200"_s);
    QCOMPARE(m_window->state().MaxNum, qint16(800));
    QCOMPARE(counter("labelMaxNum"), u"800"_s);
    QCOMPARE(counter("labelPicNum"), u"3/800"_s);
    QCOMPARE(m_window->Picture1->innerSize(), cell);
    // The cutter kept the grid that MaxNum counts: the next step is a cell of that grid.
    click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"4/800"_s);
    QCOMPARE(m_window->Picture1->cell().rect, PictureClip::cellRect(QSize(80, 60), 200, 4, 3));
}

void TestCellsAndFiles::fileButtonsAtBothEnds()
{
    const QStringList files = threeFiles();
    dropFiles(m_window->Image1, files);
    click("BtnNextFile");
    QCOMPARE(counter("labelFileNum"), u"3/3"_s);
    QCOMPARE(m_window->StatusBar1->simpleText(), files.at(2));
    QCOMPARE(shownColour(*m_window), cellColour(100));
    click("BtnNEXT");
    click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"3/16"_s);

    // On the last file nothing is loaded or redrawn, but the next step starts from cell 0 again.
    click("BtnNextFile");
    QCOMPARE(m_window->state().FileNum, qint16(2));
    QCOMPARE(counter("labelPicNum"), u"3/16"_s);
    QCOMPARE(m_window->state().PicNum, qint16(0));
    click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"2/16"_s);

    click("BtnPreFile");
    QCOMPARE(counter("labelFileNum"), u"2/3"_s);
    QCOMPARE(counter("labelPicNum"), u"1/16"_s);
    // The text file before it is passed over; at the start there is nothing further back.
    click("BtnPreFile");
    QCOMPARE(m_window->state().FileNum, qint16(0));
    QCOMPARE(counter("labelFileNum"), u"2/3"_s);
    QCOMPARE(m_window->StatusBar1->simpleText(), files.at(1));
    click("BtnPreFile");
    QCOMPARE(m_window->state().FileNum, qint16(0));
}

void TestCellsAndFiles::fileButtonsPassOverNoPictures()
{
    const QStringList files {save(*m_dir, u"a.png"_s, burst(4, 4, QSize(4, 4))),
        writeFile(*m_dir, u"b.txt"_s, "x"_ba), writeFile(*m_dir, u"c.jpg"_s, {}),
        save(*m_dir, u"d.png"_s, burst(4, 4, QSize(4, 4), 7)), writeFile(*m_dir, u"e.txt"_s, "y"_ba)};
    dropFiles(m_window->Image1, files);
    click("BtnNextFile");
    QCOMPARE(counter("labelFileNum"), u"4/5"_s);
    QCOMPARE(shownColour(*m_window), cellColour(7));
    // Every later path is no picture: FileNum ends one past the file still shown.
    click("BtnNextFile");
    QCOMPARE(m_window->state().FileNum, qint16(4));
    QCOMPARE(counter("labelFileNum"), u"4/5"_s);
    QCOMPARE(m_window->StatusBar1->simpleText(), files.at(3));
}

void TestCellsAndFiles::vanishedFileIsTakenAndPreviousPictureShown()
{
    const QStringList files = threeFiles();
    dropFiles(m_window->Image1, files);
    click("BtnNEXT");
    QVERIFY(QFile::remove(files.at(2)));
    click("BtnNextFile");
    QCOMPARE(m_window->state().FileNum, qint16(2));
    QCOMPARE(m_window->StatusBar1->simpleText(), files.at(2));
    QCOMPARE(counter("labelFileNum"), u"3/3"_s);
    // The picture still held is that of the previous file, cut again from its first cell.
    QCOMPARE(counter("labelPicNum"), u"1/16"_s);
    QCOMPARE(shownColour(*m_window), cellColour(0));
}

void TestCellsAndFiles::resetReturnsToTheFirstReadableFile()
{
    dropFiles(m_window->Image1, threeFiles());
    click("BtnNextFile");
    click("BtnNEXT");
    click("BtnRESET");
    QCOMPARE(counter("labelFileNum"), u"2/3"_s);
    QCOMPARE(counter("labelPicNum"), u"1/16"_s);
    QCOMPARE(shownColour(*m_window), cellColour(0));
    QCOMPARE(m_window->state().FileMax, qint16(3));
}

void TestCellsAndFiles::pathsWithSpacesHashAndJapanese()
{
    const QString path = save(*m_dir, u"連写 #1 画像.png"_s, burst(4, 4, QSize(6, 6), 3));
    dropFiles(m_window->Image1, {path});
    QCOMPARE(m_window->StatusBar1->simpleText(), path);
    QCOMPARE(shownColour(*m_window), cellColour(3));
}

void TestCellsAndFiles::dropOfMoreThan32767Entries()
{
    QStringList paths;
    const QString picture = save(*m_dir, u"p.png"_s, burst(4, 4, QSize(2, 2)));
    for (int i = 0; i < 40000; ++i)
        paths.append(i == 0 ? picture : m_dir->filePath(u"missing-%1.png"_s.arg(i)));
    dropFiles(m_window->Image1, paths);
    QCOMPARE(m_window->state().FileMax, qint16(32767));
    QCOMPARE(m_window->state().FileList.size(), 32767);
    QCOMPARE(counter("labelFileNum"), u"1/32767"_s);
    click("BtnNextFile"); // a missing file is taken
    QCOMPARE(counter("labelFileNum"), u"2/32767"_s);
}

QTEST_MAIN(TestCellsAndFiles)
#include "tst_cellsandfiles.moc"
