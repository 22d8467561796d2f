#include "windowtesting.h"

#include "main_window/simplestatusbar.h"
#include "playback/playbackmodel.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QBackingStore>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace {

// Compared character for character with what the window shows, half-width kana included.
const QString StartText = u"●上の黒いｳｲﾝﾄﾞｳにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい｡"_s;
const QString NothingReadable = u"ﾄﾞﾛｯﾌﾟしたﾌｧｲﾙには表示できる画像がありません｡"_s;
const QString TooManyFiles = u"ﾌｧｲﾙが多すぎるため､先頭の32767個だけを読み込みました｡"_s;

// A text/uri-list as another program sent it, bytes and all, the way the platform's drop data hands it
// over (QMimeData::setData would read it as URLs and back again).
class SentUriList : public QMimeData
{
public:
    explicit SentUriList(const QByteArray &list)
        : m_list(list)
    { }
    QStringList formats() const override { return {u"text/uri-list"_s}; }
    bool hasFormat(const QString &type) const override { return type == u"text/uri-list"_s; }

protected:
    // Hands over the raw bytes whatever type is asked for, so that a reader of text/uri-list gets
    // them exactly as sent; other formats get an empty variant.
    QVariant retrieveData(const QString &type, QMetaType) const override
    {
        return hasFormat(type) ? QVariant(m_list) : QVariant();
    }

private:
    QByteArray m_list;
};

} // namespace

class TestCellsAndFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void roadOfOneDrop();
    void dropOnTheCellViewIsTheSame();
    void nonFileDataIsRefused();
    void onlyACopyIsTaken_data();
    void onlyACopyIsTaken();
    void onlyLocalFilesAreListed();
    void namesThatAreNoUtf8Open_data();
    void namesThatAreNoUtf8Open();
    void dropOfNoPicturesChangesNothing();
    void droppedFolderStandsForItsPictures();
    void dropOfNoPicturesAfterAGoodOneChangesNothing();
    void secondDropReplacesTheList();
    void stepsWrapAround();
    void stepLeavesTheViewAsAWholePaintShowsIt_data();
    void stepLeavesTheViewAsAWholePaintShowsIt();
    void resplitKeepsTheCellWhereItStillExists();
    void gridTooLargeIsRefused();
    void fileButtonsAtBothEnds();
    void fileButtonsPassOverNoPictures();
    void replacedPictureIsFreedOnceTheNextIsShown_data();
    void replacedPictureIsFreedOnceTheNextIsShown();
    void playbackStopsOnTheFirstCellOfTheFileShown_data();
    void playbackStopsOnTheFirstCellOfTheFileShown();
    void vanishedFileIsTakenAndPreviousPictureShown();
    void resetReturnsToTheFirstReadableFile();
    void pathsWithSpacesHashAndJapanese();
    void dropOfMoreThan32767Entries();
    void longListIsReadOffTheWindowsThread();

private:
    QString counter(const char *name) const { return control<QLabel>(*m_window, name)->text(); }
    QLabel *balloon() const { return control<QLabel>(*m_window, "dropBalloon"); }
    void click(const char *name)
    {
        QTest::mouseClick(control<QPushButton>(*m_window, name), Qt::LeftButton);
        // The click may wait for a file still being read, so its effect is certain only once the
        // window has settled. A failure here returns from click() alone: it is recorded, and the
        // calling test goes on.
        QVERIFY(settle(*m_window));
    }
    // The text file and the two 4 x 4 pictures of the usual drop; cells of the second file use seed 100.
    QStringList threeFiles();

    // Declared before the window, so that when the test object is destroyed the window goes first
    // and the files it shows after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
};

void TestCellsAndFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = showWindow();
}

// The text file comes first, so that the first entry (index 0) and the first readable one (index
// 1) differ. Each sheet is 4 x 20 by 4 x 15, that is 80 x 60 pixels, and the window's initial 4 x
// 4 grid cuts it back into exactly the cells it was drawn with. The paths are returned in the
// order they are to be dropped.
QStringList TestCellsAndFiles::threeFiles()
{
    return {writeFile(*m_dir, u"readme.txt"_s, "no picture"_ba),
        save(*m_dir, u"first.png"_s, burst(4, 4, QSize(20, 15))),
        save(*m_dir, u"second.png"_s, burst(4, 4, QSize(20, 15), 100))};
}

void TestCellsAndFiles::roadOfOneDrop()
{
    const QStringList files = threeFiles();
    QCOMPARE(dropFiles(thumbnail(*m_window), files), Qt::CopyAction);

    const ViewerState &state = m_window->state();
    QCOMPARE(state.FileMax, qint16(3));
    QCOMPARE(shownPaths(state), files);
    // FileNum and PicNum count from 0 while the labels count from 1: index 1 of three files reads
    // as "2/3".
    QCOMPARE(state.FileNum, qint16(1));
    QCOMPARE(state.MaxNum, qint16(16));
    QCOMPARE(counter("labelPicNum"), u"1/16"_s);
    QCOMPARE(counter("labelFileNum"), u"2/3"_s);
    QCOMPARE(counter("labelMaxNum"), u"16"_s);
    QCOMPARE(statusBar(*m_window)->simpleText(), files.at(1));
    QCOMPARE(thumbnail(*m_window)->picture().size(), QSize(80, 60));
    QCOMPARE(cellView(*m_window)->innerSize(), QSize(20, 15));
    QCOMPARE(shownColour(*m_window), cellColour(0));
    // The cell view is centred in the frame after the cut.
    const QSize frame = control<QGroupBox>(*m_window, "Frame4")->size();
    // An odd remainder is halved and rounded: a frame 61 wide leaves 41 beside a cell of 20, and
    // 20.5 becomes 21.
    QCOMPARE(cellView(*m_window)->pos(),
        QPoint(qRound((frame.width() - 20) / 2.0), qRound((frame.height() - 15) / 2.0)));
    for (const char *name : {"koma", "TextTate", "UpDownTate", "TextYoko", "UpDownYoko", "BtnPRE", "BtnNEXT",
             "BtnRESET", "BtnPreFile", "BtnNextFile"})
        QVERIFY2(control<QWidget>(*m_window, name)->isEnabled(), name);
}

void TestCellsAndFiles::dropOnTheCellViewIsTheSame()
{
    const QStringList files = threeFiles();
    QCOMPARE(dropFiles(cellView(*m_window), files), Qt::CopyAction);
    QCOMPARE(shownPaths(m_window->state()), files);
    QCOMPARE(counter("labelFileNum"), u"2/3"_s);
    QCOMPARE(shownColour(*m_window), cellColour(0));
}

void TestCellsAndFiles::nonFileDataIsRefused()
{
    dropFiles(thumbnail(*m_window), threeFiles());
    // Leaves the first cell, so that a refused drop which loaded or cut anything again would show
    // in the counter and the colour.
    click("BtnNEXT");
    for (QWidget *target :
        {static_cast<QWidget *>(thumbnail(*m_window)), static_cast<QWidget *>(cellView(*m_window))}) {
        // A path sent as plain text is no file drop, even though it names a picture that exists.
        auto *text = new QMimeData;
        text->setText(m_dir->filePath(u"first.png"_s));
        QCOMPARE(dropData(target, text), Qt::IgnoreAction);
        // Here the data does hold a URL, but not one of a local file.
        auto *web = new QMimeData;
        web->setUrls({QUrl(u"https://example.org/burst.jpg"_s)});
        QCOMPARE(dropData(target, web), Qt::IgnoreAction);
    }
    QCOMPARE(m_window->state().FileMax, qint16(3));
    QCOMPARE(counter("labelPicNum"), u"2/16"_s);
    QCOMPARE(shownColour(*m_window), cellColour(1));
}

void TestCellsAndFiles::onlyACopyIsTaken_data()
{
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<bool>("taken");
    QTest::addRow("copy") << Qt::DropActions(Qt::CopyAction) << true;
    QTest::addRow("copy or move") << (Qt::CopyAction | Qt::MoveAction) << true;
    QTest::addRow("move only") << Qt::DropActions(Qt::MoveAction) << false;
    QTest::addRow("link only") << Qt::DropActions(Qt::LinkAction) << false;
    QTest::addRow("move or link") << (Qt::MoveAction | Qt::LinkAction) << false;
}

void TestCellsAndFiles::onlyACopyIsTaken()
{
    // A file manager told "move" moves or deletes the original: the answer is copy, or nothing.
    QFETCH(Qt::DropActions, offered);
    QFETCH(bool, taken);
    // All three answers are compared, because the drop event is sent even after a refused entry: a
    // target that refused the drag but took the drop would fail here.
    const DropAnswer said = dragAndDrop(thumbnail(*m_window), fileUrls(threeFiles()), offered);
    QVERIFY(settle(*m_window));
    const Qt::DropAction expected = taken ? Qt::CopyAction : Qt::IgnoreAction;
    QCOMPARE(said.entered, expected);
    QCOMPARE(said.moved, expected);
    QCOMPARE(said.dropped, expected);
    // A refused drop leaves the window as it started, with no files and the opening text; one that
    // is taken shows first.png, the first readable of the three.
    QCOMPARE(m_window->state().FileMax, qint16(taken ? 3 : 0));
    QCOMPARE(statusBar(*m_window)->simpleText(), taken ? m_dir->filePath(u"first.png"_s) : StartText);
}

void TestCellsAndFiles::onlyLocalFilesAreListed()
{
    const QStringList files = threeFiles();
    auto *data = new QMimeData;
    // Two of the four stay, in their order: the plain local path and the one whose host is
    // localhost, in whatever case it is written. The web address and the file on another host are
    // left out and take no number in the list, so the counter reads "1/2".
    data->setUrls({QUrl(u"https://example.org/burst.png"_s), QUrl::fromLocalFile(files.at(1)),
        QUrl(u"file://fileserver/share/burst.png"_s),
        QUrl(u"file://LocalHost"_s + QUrl::fromLocalFile(files.at(2)).path())});
    QCOMPARE(dropData(thumbnail(*m_window), data), Qt::CopyAction);
    QCOMPARE(shownPaths(m_window->state()), (QStringList {files.at(1), files.at(2)}));
    QCOMPARE(m_window->state().FileMax, qint16(2));
    QCOMPARE(counter("labelFileNum"), u"1/2"_s);
    click("BtnNextFile");
    QCOMPARE(statusBar(*m_window)->simpleText(), files.at(2));
    QCOMPARE(shownColour(*m_window), cellColour(100));
}

void TestCellsAndFiles::namesThatAreNoUtf8Open_data()
{
    QTest::addColumn<QByteArray>("name");
    // What the status bar shows: each byte that is no UTF-8 appears as one replacement character.
    // The shown text can therefore not be turned back into the file's name.
    QTest::addColumn<QString>("shown");
    QTest::addRow("Latin-1") << "caf\xe9.png"_ba << u"caf\ufffd.png"_s;
    QTest::addRow("Shift_JIS") << "\x98\x41\x8e\xca.png"_ba << u"\ufffdA\ufffd\ufffd.png"_s; // 連写
}

void TestCellsAndFiles::namesThatAreNoUtf8Open()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QByteArray png;
    QBuffer buffer(&png);
    // Encoded in memory first, since the file itself is written with the C library below.
    QVERIFY(buffer.open(QIODevice::WriteOnly) && burst(4, 4, QSize(5, 5), 60).save(&buffer, "PNG"));
    // The name's bytes are no text, so the file is written and removed through its bytes.
    const QByteArray native = QFile::encodeName(m_dir->path()) + '/' + name;
    std::FILE *file = std::fopen(native.constData(), "wb");
    QVERIFY(file);
    // Runs on every way out of the test, including a check that fails and returns early.
    const auto removal = qScopeGuard([&native] { std::remove(native.constData()); });
    QCOMPARE(std::fwrite(png.constData(), 1, size_t(png.size()), file), size_t(png.size()));
    QCOMPARE(std::fclose(file), 0);

    // A file manager sends the name's bytes percent-encoded; some send them as they are.
    for (const QByteArray &url :
        QList<QByteArray> {"file://" + native.toPercentEncoding("/"), "file://" + native}) {
        // A new window for each form of the URL, so that the second cannot pass on what the first
        // one left behind.
        m_window = showWindow();
        QCOMPARE(dropData(thumbnail(*m_window), new SentUriList(url + "\r\n")), Qt::CopyAction);
        QCOMPARE(m_window->state().FileList.size(), 1);
        // The list has to keep the exact bytes for opening the file, apart from the text it shows.
        QCOMPARE(m_window->state().FileList.at(0).nativePath, native);
        QCOMPARE(statusBar(*m_window)->simpleText(), m_dir->path() + u'/' + shown);
        QCOMPARE(shownColour(*m_window), cellColour(60));
    }
}

void TestCellsAndFiles::dropOfNoPicturesChangesNothing()
{
    const QString text = writeFile(*m_dir, u"a.txt"_s, "text"_ba);
    const QString empty = writeFile(*m_dir, u"b.jpg"_s, {});
    // The drag is accepted because it carries local files. That none of them holds a picture is
    // found only on reading them, so the answer is copy although the list stays empty.
    QCOMPARE(dropFiles(thumbnail(*m_window), {text, empty}), Qt::CopyAction);
    QCOMPARE(m_window->state().FileMax, qint16(0));
    QVERIFY(m_window->state().FileList.isEmpty());
    QCOMPARE(statusBar(*m_window)->simpleText(), StartText);
    QCOMPARE(counter("labelPicNum"), u"1/1"_s);
    QCOMPARE(counter("labelMaxNum"), u"16"_s);
    QVERIFY(!control<QWidget>(*m_window, "koma")->isEnabled());
    QVERIFY(!control<QWidget>(*m_window, "TextTate")->isEnabled());
    // Said in a balloon at the thumbnail, not in the status bar.
    QVERIFY(balloon()->isVisible());
    QCOMPARE(balloon()->text(), NothingReadable);
}

void TestCellsAndFiles::droppedFolderStandsForItsPictures()
{
    // At its place in the drop, by name with numbers by their value; not its sub-folders, nor a text file.
    QVERIFY(QDir().mkpath(m_dir->filePath(u"bursts/inner"_s)));
    // Each file's seed is the number in its name, so the colour shows which one is open. Sorted as
    // plain text b10 would come before b2; by value the order is 1, 2, 10.
    const QString b10 = save(*m_dir, u"bursts/b10.png"_s, burst(2, 2, QSize(10, 10), 10));
    const QString b2 = save(*m_dir, u"bursts/b2.png"_s, burst(2, 2, QSize(10, 10), 2));
    const QString b1 = save(*m_dir, u"bursts/b1.png"_s, burst(2, 2, QSize(10, 10), 1));
    save(*m_dir, u"bursts/inner/deep.png"_s, burst(2, 2, QSize(10, 10), 50));
    writeFile(*m_dir, u"bursts/notes.txt"_s, "no picture"_ba);
    const QString text = writeFile(*m_dir, u"readme.txt"_s, "no picture"_ba);
    const QString after = save(*m_dir, u"after.png"_s, burst(2, 2, QSize(10, 10), 70));

    QCOMPARE(dropFiles(thumbnail(*m_window), {text, m_dir->filePath(u"bursts"_s), after}), Qt::CopyAction);
    // The folder gives way to its three pictures between the two files dropped beside it, five
    // entries in all; deep.png and notes.txt are not among them.
    const ViewerState &state = m_window->state();
    // A file dropped by itself is listed as it came, and passed over by the list's rules.
    QCOMPARE(shownPaths(state), (QStringList {text, b1, b2, b10, after}));
    // The text file keeps index 0 in the list, but the window opens on b1, the first entry that
    // can be read.
    QCOMPARE(state.FileNum, qint16(1));
    QCOMPARE(statusBar(*m_window)->simpleText(), b1);
    QCOMPARE(shownColour(*m_window), cellColour(1));
    QCOMPARE(counter("labelFileNum"), u"2/5"_s);
    click("BtnNextFile");
    QCOMPARE(statusBar(*m_window)->simpleText(), b2);
    click("BtnNextFile");
    QCOMPARE(shownColour(*m_window), cellColour(10));

    // A folder without pictures contributes nothing: a drop of it alone changes nothing.
    QVERIFY(QDir().mkpath(m_dir->filePath(u"empty"_s)));
    writeFile(*m_dir, u"empty/notes.txt"_s, "no picture"_ba);
    // The window stands on b10 after two steps forward, so a list or picture replaced by this drop
    // would show below.
    dropFiles(thumbnail(*m_window), {m_dir->filePath(u"empty"_s)});
    QCOMPARE(shownPaths(state), (QStringList {text, b1, b2, b10, after}));
    QCOMPARE(statusBar(*m_window)->simpleText(), b10);
    QCOMPARE(balloon()->text(), NothingReadable);
}

void TestCellsAndFiles::dropOfNoPicturesAfterAGoodOneChangesNothing()
{
    const QStringList files = threeFiles();
    dropFiles(thumbnail(*m_window), files);
    // Goes to the third cell of the second picture, so that neither the file nor the cell is the
    // one a fresh drop would show.
    click("BtnNextFile");
    click("BtnNEXT");
    click("BtnNEXT");
    QVERIFY(!balloon()->isVisible());
    // A copy, which the next drop cannot change.
    const ViewerState before = m_window->state();
    // The cache key changes with the picture's data, so an equal key afterwards means that the
    // same picture is still held, not an equal one loaded again.
    const qint64 picture = thumbnail(*m_window)->picture().cacheKey();

    // Three ways to hold no picture: plain text, an empty file, and a PNG signature with nothing
    // after it, which looks right at its first bytes but has no image to decode.
    dropFiles(thumbnail(*m_window),
        {writeFile(*m_dir, u"a.txt"_s, "text"_ba), writeFile(*m_dir, u"b.jpg"_s, {}),
            writeFile(*m_dir, u"c.png"_s, "\x89PNG\r\n\x1a\n"_ba)});
    const ViewerState &after = m_window->state();
    QCOMPARE(after.FileList, before.FileList);
    QCOMPARE(after.FileMax, qint16(3));
    QCOMPARE(after.FileNum, qint16(2));
    QCOMPARE(after.PicNum, qint16(2));
    QCOMPARE(counter("labelPicNum"), u"3/16"_s);
    QCOMPARE(counter("labelFileNum"), u"3/3"_s);
    QCOMPARE(statusBar(*m_window)->simpleText(), files.at(2));
    // Seed 100 and cell 2, still the one reached before the drop.
    QCOMPARE(shownColour(*m_window), cellColour(102));
    QCOMPARE(thumbnail(*m_window)->picture().cacheKey(), picture);
    QCOMPARE(balloon()->text(), NothingReadable);
    QVERIFY(balloon()->isVisible());
    // The balloon points at the thumbnail, inside the window.
    const QRect thumbnailBox(
        thumbnail(*m_window)->mapTo(m_window.get(), QPoint(0, 0)), thumbnail(*m_window)->size());
    QVERIFY(m_window->rect().contains(balloon()->geometry()));
    QVERIFY(balloon()->geometry().left() <= thumbnailBox.right());
    QVERIFY(balloon()->geometry().right() >= thumbnailBox.left());

    // The next cell step counts on from what is shown, with the file number of the list shown.
    click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"4/16"_s);
    QCOMPARE(counter("labelFileNum"), u"3/3"_s);
    QCOMPARE(shownColour(*m_window), cellColour(103));

    QTRY_VERIFY_WITH_TIMEOUT(!balloon()->isVisible(), 8000); // goes away by itself
    QCOMPARE(statusBar(*m_window)->simpleText(), files.at(2));
}

void TestCellsAndFiles::secondDropReplacesTheList()
{
    dropFiles(thumbnail(*m_window), threeFiles());
    const QString other = save(*m_dir, u"other.png"_s, burst(2, 2, QSize(10, 10), 50));
    dropFiles(thumbnail(*m_window), {other});
    // The new list takes the place of the old one and is not added to it.
    QCOMPARE(shownPaths(m_window->state()), QStringList {other});
    QCOMPARE(counter("labelFileNum"), u"1/1"_s);
    QCOMPARE(shownColour(*m_window), cellColour(50)); // 4 x 4 of a 20 x 20 picture: 5 x 5 cells
    QCOMPARE(cellView(*m_window)->innerSize(), QSize(5, 5));
}

void TestCellsAndFiles::stepLeavesTheViewAsAWholePaintShowsIt_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("counters");
    QTest::newRow("next cell") << "BtnNEXT"_ba << u"2/16 2/3"_s;
    QTest::newRow("previous cell") << "BtnPRE"_ba << u"16/16 2/3"_s;
    QTest::newRow("next file, same cell size") << "BtnNextFile"_ba << u"1/16 3/3"_s;
    QTest::newRow("reset") << "BtnRESET"_ba << u"1/16 2/3"_s;
}

// What a step leaves in the window's backing store, where it paints only what changed, is what a whole
// paint of the cell view shows: the new cell inside, the border around it.
void TestCellsAndFiles::stepLeavesTheViewAsAWholePaintShowsIt()
{
    QFETCH(QByteArray, button);
    QFETCH(QString, counters);
    dropFiles(thumbnail(*m_window), threeFiles());
    QVERIFY(settle(*m_window));
    click(button.constData());
    QCOMPARE(counter("labelPicNum") % u' ' % counter("labelFileNum"), counters);

    QCoreApplication::sendPostedEvents(); // the window's update request paints into the backing store
    QPaintDevice *device = m_window->backingStore()->paintDevice();
    QVERIFY(device && device->devType() == QInternal::Image);
    const QImage screen = static_cast<QImage *>(device)->convertToFormat(QImage::Format_RGB32);
    CellView *view = cellView(*m_window);
    const qreal ratio = screen.devicePixelRatio();
    const QRect placed(view->mapTo(m_window.get(), QPoint()) * ratio, view->size() * ratio);
    const QImage whole = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(whole.size(), placed.size());
    QCOMPARE(screen.copy(placed), whole);
    QCOMPARE(whole.pixelColor(whole.rect().center()), shownColour(*m_window));
}

void TestCellsAndFiles::stepsWrapAround()
{
    dropFiles(thumbnail(*m_window), threeFiles());
    // One step back from the first cell goes to the last, index 15, and the step forward after it
    // returns to index 0.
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
    // Each box takes effect by itself, so the grid passes through 1 x 4 before it is 1 x 1. The
    // single cell is then the whole picture of 80 x 60.
    control<QLineEdit>(*m_window, "TextYoko")->setText(u"1"_s);
    click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"1/1"_s);
    click("BtnPRE");
    QCOMPARE(counter("labelPicNum"), u"1/1"_s);
    QCOMPARE(cellView(*m_window)->innerSize(), QSize(80, 60));
}

void TestCellsAndFiles::resplitKeepsTheCellWhereItStillExists()
{
    // 20 cells of 3 pixels make a side of 60, which 4, 5 and 3 all divide, so no grid of this test
    // leaves a remainder.
    dropFiles(thumbnail(*m_window), {save(*m_dir, u"big.png"_s, burst(20, 20, QSize(3, 3)))});
    auto *columns = control<QLineEdit>(*m_window, "TextTate");
    auto *rows = control<QLineEdit>(*m_window, "TextYoko");
    for (int i = 0; i < 9; ++i)
        click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"10/16"_s);

    // The new text is enough, without Enter or a click, and the cut is made before setText
    // returns. 5 x 4 makes 20 cells, so index 9 still exists and stays.
    columns->setText(u"5"_s);
    QCOMPARE(counter("labelPicNum"), u"10/20"_s);
    QCOMPARE(counter("labelMaxNum"), u"20"_s);

    // The grid passes through 3 x 4, whose 12 cells still hold index 9. Only 3 x 3, with indices 0
    // to 8, loses it, and the view goes back to the first cell.
    columns->setText(u"3"_s);
    rows->setText(u"3"_s);
    QCOMPARE(counter("labelPicNum"), u"1/9"_s);
    QCOMPARE(cellView(*m_window)->innerSize(), QSize(20, 20));
}

void TestCellsAndFiles::gridTooLargeIsRefused()
{
    dropFiles(thumbnail(*m_window), threeFiles());
    click("BtnNEXT");
    click("BtnNEXT");
    auto *columns = control<QLineEdit>(*m_window, "TextTate");
    auto *rows = control<QLineEdit>(*m_window, "TextYoko");
    columns->setText(u"200"_s); // 200 x 4 still fits
    QCOMPARE(counter("labelMaxNum"), u"800"_s);
    QCOMPARE(counter("labelPicNum"), u"3/800"_s);
    // Kept for comparison: the refused grid must not change the size of the cell shown.
    const QSize cell = cellView(*m_window)->innerSize();

    rows->setText(u"200"_s); // 40000 cells do not fit 16 bits
    // The box keeps what was typed although the grid does not follow it, so from here on the boxes
    // and the grid in use differ.
    QCOMPARE(rows->text(), u"200"_s);
    QCOMPARE(m_window->state().MaxNum, qint16(800));
    QCOMPARE(counter("labelMaxNum"), u"800"_s);
    QCOMPARE(counter("labelPicNum"), u"3/800"_s);
    QCOMPARE(cellView(*m_window)->innerSize(), cell);
    // The cutter kept the grid that MaxNum counts: the next step is a cell of that grid.
    click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"4/800"_s);
    // Index 3 is the fourth cell, cut from 200 x 4 and not from the 200 x 200 in the boxes.
    QCOMPARE(cellView(*m_window)->cell().rect, PictureClip::cellRect(QSize(80, 60), 200, 4, 3));
}

void TestCellsAndFiles::replacedPictureIsFreedOnceTheNextIsShown_data()
{
    QTest::addColumn<bool>("zoomedOut");
    QTest::newRow("cell at 1:1") << false;
    QTest::newRow("cell reduced") << true;
}

// Once the file step has shown the next picture, nothing in the window holds the one it replaced: the
// thumbnail, the cell view and its reduced cell, the cutter and the file list all let go of it, so that
// its data is freed (on a thread of the reading's) and the two are never held together beyond the step.
void TestCellsAndFiles::replacedPictureIsFreedOnceTheNextIsShown()
{
    QFETCH(bool, zoomedOut);
    dropFiles(thumbnail(*m_window), threeFiles());
    QVERIFY(settle(*m_window));
    if (zoomedOut) {
        cellView(*m_window)->zoomOut();
        QVERIFY(settle(*m_window));
    }
    const QImage replaced = cellView(*m_window)->cell().source;
    QCOMPARE(replaced.size(), QSize(80, 60));
    QVERIFY(!replaced.isDetached()); // the window holds it too

    click("BtnNextFile");
    QCOMPARE(counter("labelFileNum"), u"3/3"_s);
    QVERIFY(cellView(*m_window)->cell().source.cacheKey() != replaced.cacheKey());
    QTRY_VERIFY2(replaced.isDetached(), "the replaced picture is still held beside the one shown");
}

void TestCellsAndFiles::fileButtonsAtBothEnds()
{
    const QStringList files = threeFiles();
    dropFiles(thumbnail(*m_window), files);
    click("BtnNextFile");
    QCOMPARE(counter("labelFileNum"), u"3/3"_s);
    QCOMPARE(statusBar(*m_window)->simpleText(), files.at(2));
    QCOMPARE(shownColour(*m_window), cellColour(100));
    // Moves off the first cell, because loading the file again would go back to it and so give
    // itself away.
    click("BtnNEXT");
    click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"3/16"_s);

    // On the last file nothing is loaded or redrawn, and the next cell step goes on from the cell shown.
    click("BtnNextFile");
    QCOMPARE(m_window->state().FileNum, qint16(2));
    QCOMPARE(counter("labelPicNum"), u"3/16"_s);
    QCOMPARE(m_window->state().PicNum, qint16(2));
    click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"4/16"_s);
    QCOMPARE(shownColour(*m_window), cellColour(103));

    // A step that does change the file starts at its first cell.
    click("BtnPreFile");
    QCOMPARE(counter("labelFileNum"), u"2/3"_s);
    QCOMPARE(counter("labelPicNum"), u"1/16"_s);
    // Stands on the second cell, so that the failed step back can be seen to keep the cell as well
    // as the file.
    click("BtnNEXT");
    // The text file before it is passed over: the step fails on the file and cell shown.
    click("BtnPreFile");
    QCOMPARE(m_window->state().FileNum, qint16(1));
    QCOMPARE(m_window->state().PicNum, qint16(1));
    QCOMPARE(counter("labelFileNum"), u"2/3"_s);
    QCOMPARE(statusBar(*m_window)->simpleText(), files.at(1));
    click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"3/16"_s);
    QCOMPARE(counter("labelFileNum"), u"2/3"_s);
    QCOMPARE(shownColour(*m_window), cellColour(2));

    // At the start there is nothing further back.
    dropFiles(thumbnail(*m_window), {files.at(1), files.at(2)});
    click("BtnNEXT");
    click("BtnPreFile");
    QCOMPARE(m_window->state().FileNum, qint16(0));
    QCOMPARE(m_window->state().PicNum, qint16(1));
    QCOMPARE(counter("labelPicNum"), u"2/16"_s);
}

void TestCellsAndFiles::fileButtonsPassOverNoPictures()
{
    // Pictures stand only at indices 0 and 3: one step forward has to pass over two files, and the
    // entry after the last picture cannot be read either.
    const QStringList files {save(*m_dir, u"a.png"_s, burst(4, 4, QSize(4, 4))),
        writeFile(*m_dir, u"b.txt"_s, "x"_ba), writeFile(*m_dir, u"c.jpg"_s, {}),
        save(*m_dir, u"d.png"_s, burst(4, 4, QSize(4, 4), 7)), writeFile(*m_dir, u"e.txt"_s, "y"_ba)};
    dropFiles(thumbnail(*m_window), files);
    click("BtnNextFile");
    QCOMPARE(counter("labelFileNum"), u"4/5"_s);
    QCOMPARE(shownColour(*m_window), cellColour(7));
    // Every later path is no picture: the step fails on the file still shown.
    click("BtnNextFile");
    QCOMPARE(m_window->state().FileNum, qint16(3));
    QCOMPARE(counter("labelFileNum"), u"4/5"_s);
    QCOMPARE(statusBar(*m_window)->simpleText(), files.at(3));
    click("BtnNEXT");
    QCOMPARE(counter("labelFileNum"), u"4/5"_s);
    // Seed 7 and cell 1: the step goes on in d.png, the file still shown.
    QCOMPARE(shownColour(*m_window), cellColour(8));
    // The step back goes to the file before the one shown, not to the one shown again.
    click("BtnPreFile");
    QCOMPARE(counter("labelFileNum"), u"1/5"_s);
    QCOMPARE(statusBar(*m_window)->simpleText(), files.at(0));
    QCOMPARE(shownColour(*m_window), cellColour(0));
}

void TestCellsAndFiles::playbackStopsOnTheFirstCellOfTheFileShown_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addRow("grid of the boxes") << u"4"_s;
    // 9000 x 4 cells leave 16 bits: the boxes cannot be cut, and the 4 x 4 grid stays.
    QTest::addRow("grid the boxes cannot cut") << u"9000"_s;
}

void TestCellsAndFiles::playbackStopsOnTheFirstCellOfTheFileShown()
{
    QFETCH(QString, columns);
    dropFiles(thumbnail(*m_window),
        {save(*m_dir, u"a.png"_s, burst(4, 4, QSize(4, 4))), writeFile(*m_dir, u"b.txt"_s, "x"_ba)});
    control<QLineEdit>(*m_window, "TextTate")->setText(columns);
    // Sixteen cells in both rows: 9000 x 4 would be 36000, above the 32767 that 16 bits hold, so
    // the refused grid does not reach playback.
    QCOMPARE(counter("labelMaxNum"), u"16"_s);
    click("koma");
    timer(*m_window)->stop(); // the ticks are driven by hand
    // Sixteen ticks are enough for sixteen cells. The bound ends the loop when playback does not
    // stop by itself, and the check after it then fails instead of the test hanging.
    for (int i = 0; i < 16 && m_window->state().Playing; ++i) {
        m_window->playback().tick();
        // The tick on the last cell looks for another file, and its outcome is known only once
        // that has been read.
        QVERIFY(settle(*m_window));
    }
    // The last cell's tick finds no later readable file and stops on cell 0 of the file shown.
    QVERIFY(!m_window->state().Playing);
    QCOMPARE(m_window->state().FileNum, qint16(0));
    QCOMPARE(m_window->state().PicNum, qint16(0));
    QCOMPARE(counter("labelFileNum"), u"1/2"_s);
    QCOMPARE(counter("labelPicNum"), u"1/16"_s);
    QCOMPARE(shownColour(*m_window), cellColour(0));
    // A step after playback counts on from the cell it stopped on.
    click("BtnNEXT");
    QCOMPARE(counter("labelPicNum"), u"2/16"_s);
    QCOMPARE(counter("labelFileNum"), u"1/2"_s);
    QCOMPARE(shownColour(*m_window), cellColour(1));
}

void TestCellsAndFiles::vanishedFileIsTakenAndPreviousPictureShown()
{
    const QStringList files = threeFiles();
    dropFiles(thumbnail(*m_window), files);
    // Leaves the first cell, so that the new cut at the end can be told from a picture nobody
    // touched.
    click("BtnNEXT");
    // Removed after the drop, so the path is in the list while the file behind it is gone.
    QVERIFY(QFile::remove(files.at(2)));
    click("BtnNextFile");
    // Unlike a file that is there but holds no picture, a missing one is not passed over: the
    // index, the status bar and the counter all move to it.
    QCOMPARE(m_window->state().FileNum, qint16(2));
    QCOMPARE(statusBar(*m_window)->simpleText(), files.at(2));
    QCOMPARE(counter("labelFileNum"), u"3/3"_s);
    // The picture still held is that of the previous file, cut again from its first cell.
    QCOMPARE(counter("labelPicNum"), u"1/16"_s);
    QCOMPARE(shownColour(*m_window), cellColour(0));
}

void TestCellsAndFiles::resetReturnsToTheFirstReadableFile()
{
    dropFiles(thumbnail(*m_window), threeFiles());
    click("BtnNextFile");
    click("BtnNEXT");
    click("BtnRESET");
    // Reset returns to index 1 and not to index 0, which is the text file, and it keeps the list:
    // there are still three files.
    QCOMPARE(counter("labelFileNum"), u"2/3"_s);
    QCOMPARE(counter("labelPicNum"), u"1/16"_s);
    QCOMPARE(shownColour(*m_window), cellColour(0));
    QCOMPARE(m_window->state().FileMax, qint16(3));
}

void TestCellsAndFiles::pathsWithSpacesHashAndJapanese()
{
    // In a URL a bare # starts the fragment, and a path cut off there would name no file. The
    // whole name has to survive the way into the URL list and back.
    const QString path = save(*m_dir, u"連写 #1 画像.png"_s, burst(4, 4, QSize(6, 6), 3));
    dropFiles(thumbnail(*m_window), {path});
    QCOMPARE(statusBar(*m_window)->simpleText(), path);
    QCOMPARE(shownColour(*m_window), cellColour(3));
}

void TestCellsAndFiles::dropOfMoreThan32767Entries()
{
    QStringList paths;
    const QString picture = save(*m_dir, u"p.png"_s, burst(4, 4, QSize(2, 2)));
    // Only the first path exists. The others need no file on disk, because the list takes missing
    // files too, and 40000 of them go past the limit of 32767.
    for (int i = 0; i < 40000; ++i)
        paths.append(i == 0 ? picture : m_dir->filePath(u"missing-%1.png"_s.arg(i)));
    dropFiles(thumbnail(*m_window), paths);
    // The largest value of a qint16: the list is cut to what its own counter can hold, and the
    // balloon says so.
    QCOMPARE(m_window->state().FileMax, qint16(32767));
    QCOMPARE(m_window->state().FileList.size(), 32767);
    QCOMPARE(counter("labelFileNum"), u"1/32767"_s);
    QCOMPARE(balloon()->text(), TooManyFiles);
    QVERIFY(balloon()->isVisible());
    click("BtnNextFile"); // a missing file is taken
    QCOMPARE(counter("labelFileNum"), u"2/32767"_s);
}

void TestCellsAndFiles::longListIsReadOffTheWindowsThread()
{
    // 100 000 names: the drop is answered at once, the names are read elsewhere, and a click given
    // meanwhile comes after the drop, on the file it took.
    dropFiles(thumbnail(*m_window), {save(*m_dir, u"a.png"_s, burst(4, 4, QSize(6, 6), 1))});
    // Seed 2 against seed 1 of the picture already shown, so that the colour at the end tells
    // which of the two the click worked on.
    QStringList paths {save(*m_dir, u"b.png"_s, burst(4, 4, QSize(6, 6), 2))};
    for (int i = 1; i < 100000; ++i)
        paths.append(m_dir->filePath(u"missing-%1.png"_s.arg(i)));
    QMimeData *data = fileUrls(paths);
    // What Qt itself takes to hand over the list once, against what the drag, its moves and the drop take.
    QElapsedTimer clock;
    clock.start();
    // Measured before the drop, which deletes the data. restart() returns the time so far and
    // starts again, so the drop is timed from there.
    const QByteArray listed = data->data(u"text/uri-list"_s);
    const qint64 handOverMs = clock.restart();
    QVERIFY(!listed.isEmpty());
    dragAndDrop(thumbnail(*m_window), data, Qt::CopyAction);
    const qint64 dropMs = clock.elapsed();
    // The limit goes with the speed of the machine: if handing over takes 30 ms, the three events
    // together must take less than 80. The added 20 ms keep a very short hand-over from making the
    // limit too tight.
    QVERIFY2(dropMs < 2 * handOverMs + 20,
        qPrintable(u"%1 ms, Qt's hand-over %2 ms"_s.arg(dropMs).arg(handOverMs)));
    // Sent without waiting for the drop to settle, since a click during the reading is what is
    // being tested.
    QTest::mouseClick(control<QPushButton>(*m_window, "BtnNEXT"), Qt::LeftButton);
    QVERIFY(settle(*m_window));
    QCOMPARE(m_window->state().FileMax, qint16(32767));
    // Had the click been applied before the drop, the newly loaded file would stand on its first
    // cell, "1/16".
    QCOMPARE(counter("labelPicNum"), u"2/16"_s);
    // Cell 1 of seed 2. Cell 1 of the old picture and cell 0 of the new one would both have
    // cellColour(2), so 3 rules out either mistake.
    QCOMPARE(shownColour(*m_window), cellColour(1 + 2));
}

// The test class is defined in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestCellsAndFiles)
#include "tst_cellsandfiles.moc"
