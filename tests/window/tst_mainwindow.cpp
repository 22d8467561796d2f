#include "windowtesting.h"

#include "main_window/simplestatusbar.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace windowtesting;

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startState();
    void controlGeometry_data();
    void controlGeometry();
    void focusOrder();
    void viewFrameFollowsWindow_data();
    void viewFrameFollowsWindow();
    void minimumSize();
    void fractionalTwipsPerPixel();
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
    QCOMPARE(window->Image1->toolTip(), u"ここにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい。"_s);
    QCOMPARE(window->Picture1->toolTip(), u"ここにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい。"_s);

    // The thumbnail starts with an all-black 160 x 120 picture, shown shrunk to its 107 x 80 box.
    QCOMPARE(window->Image1->picture().size(), QSize(160, 120));
    QCOMPARE(window->Image1->size(), QSize(107, 80));
    const QImage thumbnail = window->Image1->grab().toImage();
    QCOMPARE(thumbnail.size(), QSize(107, 80));
    QCOMPARE(thumbnail.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(thumbnail.pixelColor(106, 79), QColor(Qt::black));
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
    QTest::addRow("StatusBar1") << u"StatusBar1"_s << QRect(0, 459, 447, 25);
}

void TestMainWindow::controlGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    const auto window = showWindow();
    QCOMPARE(window->findChild<QWidget *>(name)->geometry(), pixels);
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

namespace {

// The window manager's frame around the client area (the offscreen platform draws one too).
QSize frameExtra(const QWidget &window)
{
    return window.frameGeometry().size() - window.size();
}

} // namespace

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
    QCOMPARE(window->Frame4->size(), frame);
    QCOMPARE(window->Frame4->pos(), QPoint(10, 168));
    // The empty cell view (its border only) is centred in the frame.
    const QSize inner = window->Picture1->innerSize();
    QCOMPARE(window->Picture1->pos(),
        QPoint(
            qRound((frame.width() - inner.width()) / 2.0), qRound((frame.height() - inner.height()) / 2.0)));
    QCOMPARE(window->StatusBar1->geometry(), QRect(0, client.height() - 25, client.width(), 25));
}

void TestMainWindow::minimumSize()
{
    const auto window = showWindow();
    // 6700 x 7000 twips outer size at 15 twips per pixel: 447 x 467 pixels, the frame included.
    const QSize extra = frameExtra(*window);
    window->resize(200, 300);
    QTRY_COMPARE(window->frameGeometry().size(), QSize(447, 467));
    QCOMPARE(window->Frame4->size(), QSize(447 - 25, 467 - extra.height() - 168 - 30));
    // Smaller in one direction only corrects that one.
    window->resize(600, 300);
    QTRY_COMPARE(window->size(), QSize(600, 467 - extra.height()));
    window->resize(300, 700);
    QTRY_COMPARE(window->size(), QSize(447 - extra.width(), 700));
}

void TestMainWindow::fractionalTwipsPerPixel()
{
    const auto window = showWindow();
    window->setTwipsPerPixelForTesting(7.5);
    window->resize(900, 1000);
    QTRY_COMPARE(window->size(), QSize(900, 1000));
    // Width from the rounded 8 twips per pixel: outer width x 7.5 / 8 - 25.
    const int outer = window->frameGeometry().width();
    const int frameWidth = qRound(outer * 7.5 / 8 - 25);
    QCOMPARE(window->Frame4->size(), QSize(frameWidth, 802));
    // Left: half the difference x 8 twips, placed with the real 7.5 twips per pixel.
    QCOMPARE(window->Picture1->innerSize(), QSize(0, 0));
    QCOMPARE(
        window->Picture1->pos(), QPoint(qRound(frameWidth / 2.0 * 8 / 7.5), qRound(802 / 2.0 * 8 / 7.5)));
}

void TestMainWindow::minimizedChangesNothing()
{
    const auto window = showWindow();
    window->resize(700, 600);
    QTRY_COMPARE(window->size(), QSize(700, 600));
    const QRect frame = window->Frame4->geometry();
    const QPoint picture = window->Picture1->pos();
    window->showMinimized();
    window->resize(460, 480);
    QCOMPARE(window->Frame4->geometry(), frame);
    QCOMPARE(window->Picture1->pos(), picture);
}

void TestMainWindow::closingEndsTheEventLoop()
{
    auto window = showWindow();
    window->Timer1->start(1);
    int exitCode = -1;
    QTimer::singleShot(0, window.get(), [&] { window->close(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); }); // a window that does not close
    exitCode = QCoreApplication::exec();
    QCOMPARE(exitCode, 0);
    QVERIFY(!window->Timer1->isActive());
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
