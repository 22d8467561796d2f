#include "windowtesting.h"

#include "main_window/simplestatusbar.h"
#include "resources/uifont.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace windowtesting;

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startState();
    void thumbnailFillsItsBoxAsItIsResized();
    void controlGeometry_data();
    void controlGeometry();
    void textFonts_data();
    void textFonts();
    void cellViewKeepsItsBoxUntilTheFirstCell();
    void focusOrder();
    void screenReaderNames_data();
    void screenReaderNames();
    void pictureButtonsShowTheKeyboardFocus_data();
    void pictureButtonsShowTheKeyboardFocus();
    void opensAtItsClientSize();
    void viewFrameFollowsWindow_data();
    void viewFrameFollowsWindow();
    void minimumSize();
    void minimizedChangesNothing();
    void closingEndsTheEventLoop();
    void versionButtonOpensTheAboutDialog();
};

void TestMainWindow::startState()
{
    const auto window = showWindow();
    QCOMPARE(window->objectName(), u"Sorvane"_s);
    QCOMPARE(window->windowTitle(), u"Sorvane"_s);
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(control<SimpleStatusBar>(*window, "StatusBar1")->simpleText(),
        u"●上の黒いｳｲﾝﾄﾞｳにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい｡"_s);

    const QList<std::pair<const char *, QString>> texts {
        {"labelPicNum", u"1/1"_s},
        {"labelFileNum", u"1/1"_s},
        {"labelMaxNum", u"16"_s},
        {"Label1", u"秒"_s},
        {"Label2", u"分割数"_s},
        {"Label3", u"分割数"_s},
    };
    for (const auto &[name, text] : texts)
        QCOMPARE(control<QLabel>(*window, name)->text(), text);
    QCOMPARE(control<QLineEdit>(*window, "TextTate")->text(), u"4"_s);
    QCOMPARE(control<QLineEdit>(*window, "TextYoko")->text(), u"4"_s);
    QCOMPARE(control<QLineEdit>(*window, "textInterval")->text(), u"0.5"_s);
    QCOMPARE(control<QPushButton>(*window, "btnVersion")->text(), u"ﾊﾞｰｼﾞｮﾝ情報"_s);

    const QList<std::pair<const char *, QString>> captions {
        {"frmAllImage", u"設定"_s},
        {"Frame1", u"ｺﾝﾄﾛｰﾙ"_s},
        {"Frame2", u"分割総数"_s},
        {"Frame3", u"画像No."_s},
        {"Frame5", u"ﾌｧｲﾙNo."_s},
        {"Frame4", QString()},
    };
    for (const auto &[name, caption] : captions)
        QCOMPARE(control<QGroupBox>(*window, name)->title(), caption);

    // Until a file has loaded only the interval inputs, the version button and the drop targets work.
    const QStringList enabled {
        u"textInterval"_s, u"UpDownInterval"_s, u"btnVersion"_s, u"Image1"_s, u"Picture1"_s};
    const QStringList disabled {u"TextTate"_s, u"TextYoko"_s, u"UpDownTate"_s, u"UpDownYoko"_s, u"koma"_s,
        u"BtnPRE"_s, u"BtnNEXT"_s, u"BtnPreFile"_s, u"BtnNextFile"_s, u"BtnRESET"_s};
    for (const QString &name : enabled)
        QVERIFY2(window->findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    for (const QString &name : disabled)
        QVERIFY2(!window->findChild<QWidget *>(name)->isEnabled(), qPrintable(name));

    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(*window, "textInterval"));
    QVERIFY(!control<QTimer>(*window, "Timer1")->isActive());

    // Picture buttons show only their picture, and their tool tip names them for screen readers.
    const QList<std::pair<const char *, QString>> tips {
        {"BtnPreFile", u"前のﾌｧｲﾙへ"_s},
        {"BtnPRE", u"前の画像へ"_s},
        {"koma", u"画像の表示開始/停止"_s},
        {"BtnNEXT", u"次の画像へ"_s},
        {"BtnNextFile", u"次のﾌｧｲﾙへ"_s},
        {"BtnRESET", u"画像を最初のﾌｧｲﾙへ戻します｡"_s},
    };
    for (const auto &[name, tip] : tips) {
        auto *button = control<QPushButton>(*window, name);
        QCOMPARE(button->toolTip(), tip);
        QCOMPARE(button->accessibleName(), tip);
        QVERIFY(button->text().isEmpty());
        QVERIFY2(!button->icon().isNull(), name);
    }
    QCOMPARE(control<QLineEdit>(*window, "textInterval")->toolTip(), u"画像の切替間隔を設定します｡"_s);
    QCOMPARE(control<QLineEdit>(*window, "TextTate")->toolTip(), u"画像の幅方向の分割数を設定します｡"_s);
    QCOMPARE(control<QLineEdit>(*window, "TextYoko")->toolTip(), u"画像の高さ方向の分割数を設定します｡"_s);
    QCOMPARE(control<QLabel>(*window, "labelPicNum")->toolTip(), u"現在の画像　/　画像の全数"_s);
    QCOMPARE(control<QLabel>(*window, "labelFileNum")->toolTip(), u"現在のﾌｧｲﾙ　/　ﾌｧｲﾙの全数"_s);
    QCOMPARE(thumbnail(*window)->toolTip(), u"ここにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい。"_s);
    QCOMPARE(cellView(*window)->toolTip(), u"ここにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい。"_s);

    // The thumbnail starts with an all-black 160 x 120 picture, shown shrunk to its 107 x 80 box.
    QCOMPARE(thumbnail(*window)->picture().size(), QSize(160, 120));
    QCOMPARE(thumbnail(*window)->size(), QSize(107, 80));
    const QImage shown = thumbnail(*window)->grab().toImage();
    QCOMPARE(shown.size(), QSize(107, 80));
    QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(106, 79), QColor(Qt::black));
}

// The stretched copy is made for the box it is shown in: at the first show and after every resize.
void TestMainWindow::thumbnailFillsItsBoxAsItIsResized()
{
    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < 60; ++y)
        for (int x = 40; x < 80; ++x)
            picture.setPixelColor(x, y, Qt::blue);
    ThumbnailView view;
    view.resize(40, 30);
    view.setPicture(picture);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.shown().size(), QSize(40, 30));
    for (const QSize box : {QSize(64, 20), QSize(40, 30)}) {
        view.resize(box);
        QCOMPARE(view.shown().size(), box);
        const QImage shown = view.grab().toImage();
        QCOMPARE(shown.size(), box);
        QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(box.width() - 1, box.height() - 1), QColor(Qt::blue));
    }
}

void TestMainWindow::controlGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels"); // relative to the parent, at 15 twips per pixel
    QTest::addRow("frmAllImage") << u"frmAllImage"_s << QRect(210, 10, 220, 145);
    QTest::addRow("Frame1") << u"Frame1"_s << QRect(10, 10, 190, 145);
    QTest::addRow("Image1") << u"Image1"_s << QRect(104, 20, 107, 80);
    QTest::addRow("koma") << u"koma"_s << QRect(60, 20, 71, 31);
    QTest::addRow("BtnPreFile") << u"BtnPreFile"_s << QRect(10, 20, 31, 31);
    QTest::addRow("BtnPRE") << u"BtnPRE"_s << QRect(40, 20, 21, 31);
    QTest::addRow("BtnNEXT") << u"BtnNEXT"_s << QRect(130, 20, 21, 31);
    QTest::addRow("BtnNextFile") << u"BtnNextFile"_s << QRect(152, 20, 31, 31);
    QTest::addRow("BtnRESET") << u"BtnRESET"_s << QRect(100, 64, 81, 25);
    QTest::addRow("textInterval") << u"textInterval"_s << QRect(8, 64, 39, 18);
    QTest::addRow("UpDownInterval") << u"UpDownInterval"_s << QRect(48, 64, 16, 18);
    QTest::addRow("labelPicNum in Frame3") << u"labelPicNum"_s << QRect(10, 16, 59, 19);
    QTest::addRow("TextTate") << u"TextTate"_s << QRect(160, 104, 35, 18);
    QTest::addRow("UpDownTate") << u"UpDownTate"_s << QRect(192, 104, 16, 18);
    QTest::addRow("btnVersion") << u"btnVersion"_s << QRect(8, 104, 83, 31);
    // Docked at the bottom, as wide as the client area: the 447-pixel minimum outer width less the offscreen
    // platform's frame of 2 pixels on each side.
    QTest::addRow("StatusBar1") << u"StatusBar1"_s << QRect(0, 459, 443, 25);
}

void TestMainWindow::controlGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    const auto window = showWindow();
    QCOMPARE(window->findChild<QWidget *>(name)->geometry(), pixels);
}

void TestMainWindow::textFonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<bool>("bold");
    for (const char *name : {"Frame1", "frmAllImage", "Frame2", "Frame3", "Frame5", "labelMaxNum", "Label1",
             "Label2", "Label3", "btnVersion", "textInterval", "TextTate", "TextYoko", "StatusBar1"})
        QTest::addRow("%s", name) << QString::fromLatin1(name) << 9.0 << false;
    for (const char *name : {"labelPicNum", "labelFileNum"})
        QTest::addRow("%s", name) << QString::fromLatin1(name) << 11.25 << true;
}

// Every text of the window in its Japanese font, as the face that font finds; the application's own font,
// which Qt's tool tips, menus and dialogs take, left as it was.
void TestMainWindow::textFonts()
{
    QFETCH(QString, name);
    QFETCH(qreal, pointSize);
    QFETCH(bool, bold);
    const QFont applicationFont = QApplication::font();
    const auto window = showWindow();
    QCOMPARE(QApplication::font(), applicationFont);
    QCOMPARE(QToolTip::font(), applicationFont);

    const QFont font = window->findChild<QWidget *>(name)->font();
    QCOMPARE(font.families(), uifont::japanese(pointSize).families());
    QCOMPARE(font.pointSizeF(), pointSize);
    QCOMPARE(font.bold(), bold);
    QFont wanted(uifont::japaneseFamilies());
    wanted.setPointSizeF(pointSize);
    wanted.setBold(bold);
    const QFontInfo face(font);
    QVERIFY2(uifont::japaneseFamilies().contains(face.family()), qPrintable(face.family()));
    QCOMPARE(face.family(), QFontInfo(wanted).family());
    QCOMPARE(face.styleName(), QFontInfo(wanted).styleName());
    QCOMPARE(face.pixelSize(), QFontInfo(wanted).pixelSize());
    QCOMPARE(face.weight(), bold ? QFont::Bold : QFont::Normal);
}

void TestMainWindow::cellViewKeepsItsBoxUntilTheFirstCell()
{
    const auto window = showWindow();
    CellView *view = cellView(*window);
    // 5295 x 2895 twips, centred by its inner size (the 2-pixel border left out) in the 422 x 286 view frame:
    // left (422 - 349) / 2 = 36.5 pixels, top (286 - 189) / 2 = 48.5, stored in twips and placed rounded.
    QCOMPARE(control<QGroupBox>(*window, "Frame4")->size(), QSize(422, 286));
    QCOMPARE(view->innerSize(), QSize(349, 189));
    QCOMPARE(view->geometry(), QRect(37, 49, 353, 193));
    // The whole box is a drop target, not just its middle.
    for (const QPoint corner : {QPoint(3, 3), QPoint(349, 189)})
        QCOMPARE(control<QGroupBox>(*window, "Frame4")->childAt(view->geometry().topLeft() + corner), view);
    const QImage empty = view->grab().toImage();
    QCOMPARE(empty.pixelColor(10, 10), view->palette().color(QPalette::Button)); // the menu bar's colour

    const QTemporaryDir dir;
    dropFiles(thumbnail(*window), {save(dir, u"a.png"_s, burst(4, 4, QSize(20, 15)))});
    QCOMPARE(view->size(), QSize(24, 19));
    QCOMPARE(view->pos(), QPoint(qRound((422 - 20) / 2.0), qRound((286 - 15) / 2.0)));
}

void TestMainWindow::focusOrder()
{
    const auto window = showWindow();
    // Enable everything a first file enables, so that the whole chain can be walked.
    for (const char *name : {"koma", "TextTate", "UpDownTate", "TextYoko", "UpDownYoko", "BtnPRE", "BtnNEXT",
             "BtnRESET", "BtnPreFile", "BtnNextFile"})
        control<QWidget>(*window, name)->setEnabled(true);
    const QStringList expected {u"textInterval"_s, u"koma"_s, u"BtnPRE"_s, u"BtnNEXT"_s, u"Picture1"_s,
        u"TextTate"_s, u"TextYoko"_s, u"UpDownInterval"_s, u"UpDownYoko"_s, u"UpDownTate"_s, u"BtnNextFile"_s,
        u"BtnPreFile"_s, u"BtnRESET"_s, u"btnVersion"_s, u"textInterval"_s};
    QStringList visited {QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited, expected);
}

void TestMainWindow::screenReaderNames_data()
{
    // What a screen reader reads for each control: its name, and as its description the tool tip.
    QTest::addColumn<QString>("path"); // object names from the window down
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    const auto row = [](const QString &path, const QString &name, const QString &description = QString()) {
        QTest::addRow("%s", qPrintable(path)) << path << name << description;
    };
    row(u"frmAllImage"_s, u"設定"_s);
    row(u"Frame1"_s, u"ｺﾝﾄﾛｰﾙ"_s);
    // Frames inside frames by their own captions, not the outer frame's.
    row(u"Frame2"_s, u"分割総数"_s);
    row(u"Frame3"_s, u"画像No."_s);
    row(u"Frame5"_s, u"ﾌｧｲﾙNo."_s);
    // The text boxes by what they hold.
    row(u"TextTate"_s, u"列数"_s, u"画像の幅方向の分割数を設定します｡"_s);
    row(u"TextYoko"_s, u"行数"_s, u"画像の高さ方向の分割数を設定します｡"_s);
    row(u"textInterval"_s, u"切替間隔（秒）"_s, u"画像の切替間隔を設定します｡"_s);
    // The spinners by what they count, their arrows by what they do to it.
    row(u"UpDownTate"_s, u"列数"_s);
    row(u"UpDownTate/up"_s, u"列数を増やす"_s);
    row(u"UpDownTate/down"_s, u"列数を減らす"_s);
    row(u"UpDownYoko"_s, u"行数"_s);
    row(u"UpDownYoko/up"_s, u"行数を増やす"_s);
    row(u"UpDownYoko/down"_s, u"行数を減らす"_s);
    row(u"UpDownInterval"_s, u"切替間隔"_s);
    row(u"UpDownInterval/up"_s, u"切替間隔を増やす"_s);
    row(u"UpDownInterval/down"_s, u"切替間隔を減らす"_s);
    row(u"koma"_s, u"画像の表示開始/停止"_s, u"画像の表示開始/停止"_s);
    row(u"BtnNextFile"_s, u"次のﾌｧｲﾙへ"_s, u"次のﾌｧｲﾙへ"_s);
    row(u"btnVersion"_s, u"ﾊﾞｰｼﾞｮﾝ情報"_s);
    row(u"labelPicNum"_s, u"1/1"_s, u"現在の画像　/　画像の全数"_s);
    row(u"labelMaxNum"_s, u"16"_s);
    row(u"Image1"_s, u"現在のﾌｧｲﾙ"_s, u"ここにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい。"_s);
    row(u"Picture1"_s, u"現在の画像"_s, u"ここにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい。"_s);
}

void TestMainWindow::screenReaderNames()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, description);
    const auto window = showWindow();
    QObject *control = window.get();
    for (const QString &step : path.split(u'/')) {
        control = control->findChild<QObject *>(step);
        QVERIFY2(control, qPrintable(step));
    }
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(control);
    QVERIFY(reader);
    QCOMPARE(reader->text(QAccessible::Name), name);
    QCOMPARE(reader->text(QAccessible::Description), description);
}

namespace {

// The window manager's frame around the client area (the offscreen platform draws one too).
QSize frameExtra(const QWidget &window)
{
    return window.frameGeometry().size() - window.size();
}

// Contrast ratio of two colours (relative luminance, as for text and focus marks on screen).
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

void TestMainWindow::pictureButtonsShowTheKeyboardFocus_data()
{
    QTest::addColumn<QString>("button");
    for (const char *name : {"BtnPreFile", "BtnPRE", "koma", "BtnNEXT", "BtnNextFile", "BtnRESET"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMainWindow::pictureButtonsShowTheKeyboardFocus()
{
    QFETCH(QString, button);
    const auto window = showWindow();
    auto *target = control<QPushButton>(*window, qPrintable(button));
    for (QPushButton *other : window->findChildren<QPushButton *>())
        other->setEnabled(true);
    const auto tabTo = [](const QWidget *wanted) {
        for (int step = 0; step < 20 && QApplication::focusWidget() != wanted; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget() == wanted;
    };
    QVERIFY(tabTo(target));
    const QImage focused = target->grab().toImage();
    QTest::keyClick(target, Qt::Key_Tab);
    QVERIFY(!target->hasFocus());
    const QImage unfocused = target->grab().toImage();

    // The mark is plain to see: the pixels it changes stand out 3:1 from what they were, and cover at least
    // as much as a 2-pixel ring along the button's edge would.
    int marked = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x)
            marked += contrast(focused.pixelColor(x, y), unfocused.pixelColor(x, y)) >= 3.0;
    }
    const QSize size = target->size();
    const int ring = size.width() * size.height() - (size.width() - 4) * (size.height() - 4);
    QVERIFY2(marked >= ring, qPrintable(u"%1 pixels marked, a 2-pixel ring is %2"_s.arg(marked).arg(ring)));
    // The picture itself stays as it is.
    const QRect picture(QPoint(), target->iconSize());
    const QRect centred = picture.translated(target->rect().center() - picture.center());
    QCOMPARE(focused.copy(centred), unfocused.copy(centred));
}

void TestMainWindow::opensAtItsClientSize()
{
    // 6525 x 7260 twips, 435 x 484 pixels, with the frame below the minimum outer width of 447: widened only
    // as far as that needs, the frame included. The height is not touched.
    const auto window = showWindow();
    const QSize extra = frameExtra(*window);
    QVERIFY(extra.width() > 0); // the offscreen platform's frame; without one this proves less
    QCOMPARE(window->size(), QSize(447 - extra.width(), 484));
    QCOMPARE(window->frameGeometry().width(), 447);
    QCOMPARE(control<QGroupBox>(*window, "Frame4")->size(), QSize(447 - 25, 484 - 168 - 30));
}

void TestMainWindow::viewFrameFollowsWindow_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("frameHeight");
    QTest::addRow("start") << QSize(450, 484) << 286;
    QTest::addRow("larger") << QSize(800, 600) << 402;
    QTest::addRow("maximized-like") << QSize(1280, 1000) << 802;
}

void TestMainWindow::viewFrameFollowsWindow()
{
    QFETCH(QSize, client);
    QFETCH(int, frameHeight);
    const auto window = showWindow();
    window->resize(client);
    QTRY_COMPARE(window->size(), client);
    // Width: the outer width, frame included, less 25; height: 30 pixels above the client area's bottom.
    const QSize frame(client.width() + frameExtra(*window).width() - 25, frameHeight);
    QCOMPARE(control<QGroupBox>(*window, "Frame4")->size(), frame);
    QCOMPARE(control<QGroupBox>(*window, "Frame4")->pos(), QPoint(10, 168));
    // The empty cell view keeps its start box and is centred by its inner size.
    const QSize inner = cellView(*window)->innerSize();
    QCOMPARE(inner, QSize(349, 189));
    QCOMPARE(cellView(*window)->pos(),
        QPoint(std::lround((frame.width() - inner.width()) / 2.0),
            std::lround((frame.height() - inner.height()) / 2.0)));
    QCOMPARE(statusBar(*window)->geometry(), QRect(0, client.height() - 25, client.width(), 25));
}

void TestMainWindow::minimumSize()
{
    const auto window = showWindow();
    // 6700 x 7000 twips outer size at 15 twips per pixel: 447 x 467 pixels, the frame included.
    const QSize extra = frameExtra(*window);
    window->resize(200, 300);
    QTRY_COMPARE(window->frameGeometry().size(), QSize(447, 467));
    QCOMPARE(control<QGroupBox>(*window, "Frame4")->size(), QSize(447 - 25, 467 - extra.height() - 168 - 30));
    // Smaller in one direction only corrects that one.
    window->resize(600, 300);
    QTRY_COMPARE(window->size(), QSize(600, 467 - extra.height()));
    window->resize(300, 700);
    QTRY_COMPARE(window->size(), QSize(447 - extra.width(), 700));
}

void TestMainWindow::minimizedChangesNothing()
{
    const auto window = showWindow();
    window->resize(700, 600);
    QTRY_COMPARE(window->size(), QSize(700, 600));
    const QRect frame = control<QGroupBox>(*window, "Frame4")->geometry();
    const QPoint picture = cellView(*window)->pos();
    window->showMinimized();
    window->resize(460, 480);
    QCOMPARE(control<QGroupBox>(*window, "Frame4")->geometry(), frame);
    QCOMPARE(cellView(*window)->pos(), picture);
}

void TestMainWindow::closingEndsTheEventLoop()
{
    auto window = showWindow();
    timer(*window)->start(1);
    int exitCode = -1;
    QTimer::singleShot(0, window.get(), [&] { window->close(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); }); // a window that does not close
    exitCode = QCoreApplication::exec();
    QCOMPARE(exitCode, 0);
    QVERIFY(!timer(*window)->isActive());
}

void TestMainWindow::versionButtonOpensTheAboutDialog()
{
    const auto window = showWindow();
    QStringList seen;
    for (int opening = 0; opening < 2; ++opening) {
        QTimer::singleShot(0, window.get(), [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            seen.append(dialog->objectName());
            QCOMPARE(dialog->parentWidget(), window.get());
            QVERIFY(dialog->windowTitle().startsWith(u"Sorvane"_s));
            dialog->close();
        });
        QTest::mouseClick(control<QPushButton>(*window, "btnVersion"), Qt::LeftButton);
    }
    QCOMPARE(seen, (QStringList {u"frmAbout"_s, u"frmAbout"_s}));
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
