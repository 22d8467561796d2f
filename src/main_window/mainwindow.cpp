#include "main_window/mainwindow.h"

#include "about/aboutdialog.h"
#include "files/filedropfilter.h"
#include "files/filenavigation.h"
#include "main_window/controlfactory.h"
#include "main_window/resourcepictures.h"
#include "main_window/simplestatusbar.h"
#include "main_window/twips.h"
#include "main_window/uifont.h"
#include "main_window/updown.h"
#include "main_window/windowlayout.h"
#include "playback/playback.h"
#include "viewer/cellview.h"
#include "viewer/cellviewer.h"
#include "viewer/gridinputs.h"
#include "viewer/thumbnailview.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

constexpr int StatusBarHeightTwips = 375;
constexpr QSize InitialClient {6525, 7260}; // twips

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"Sorvane"_s);
    setWindowTitle(u"Sorvane"_s);
    setWindowIcon(resourcepictures::programIcon());
    setFont(uifont::japanese(9));
    createControls();
    applyTabOrder();

    m_viewer = std::make_unique<CellViewer>(*this, m_state, [this] { CenterPicture(); });
    m_files = std::make_unique<FileNavigation>(*this, m_state, *m_viewer);
    m_gridInputs = new GridInputs(*this, *m_viewer, this);
    m_playback = new Playback(*this, m_state, *m_viewer, *m_gridInputs, *m_files, this);
    m_drops = new FileDropFilter(this);
    m_drops->watch(Image1);
    m_drops->watch(Picture1);
    connect(m_drops, &FileDropFilter::filesDropped, this,
        [this](const QList<ListedFile> &files) { m_files->takeDrop(files); });

    connect(BtnNEXT, &QPushButton::clicked, this, [this] { m_viewer->nextCell(); });
    connect(BtnPRE, &QPushButton::clicked, this, [this] { m_viewer->previousCell(); });
    connect(BtnNextFile, &QPushButton::clicked, this, [this] { m_files->nextFileClicked(); });
    connect(BtnPreFile, &QPushButton::clicked, this, [this] { m_files->previousFileClicked(); });
    connect(BtnRESET, &QPushButton::clicked, this, [this] { m_files->resetClicked(); });
    connect(btnVersion, &QPushButton::clicked, this, [this] { showAboutDialog(this); });
    // The play/stop button is the window's cancel button: Esc presses it.
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, koma, &QPushButton::click);

    StatusBar1->setSimpleText(u"●上の黒いｳｲﾝﾄﾞｳにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい｡"_s);
    // The frame is not known before the window is shown: the minimum is applied by the first layout.
    const double tpp = twipsPerPixelX();
    m_askedSize = {twips::toPixels(InitialClient.width(), tpp), twips::toPixels(InitialClient.height(), tpp)};
    resize(m_askedSize);
    textInterval->setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls()
{
    ImageList1.add(resourcepictures::icon(u"koma_play"_s));
    ImageList1.add(resourcepictures::icon(u"koma_stop"_s));
    ControlFactory make(twipsPerPixelX());
    const QFont counterFont = uifont::japanese(11.25, true);

    StatusBar1 = make.control<SimpleStatusBar>(this, u"StatusBar1"_s, {0, 6885, 6525, 375});
    frmAllImage = make.frame(this, u"frmAllImage"_s, {3150, 150, 3300, 2175}, u"設定"_s);
    Frame4 = make.frame(this, u"Frame4"_s, {150, 2520, 6300, 3360}, QString());
    Frame1 = make.frame(this, u"Frame1"_s, {150, 150, 2850, 2175}, u"ｺﾝﾄﾛｰﾙ"_s);

    Frame5 = make.frame(Frame1, u"Frame5"_s, {1500, 1440, 1155, 615}, u"ﾌｧｲﾙNo."_s);
    labelFileNum = make.label(Frame5, u"labelFileNum"_s, {150, 240, 885, 285}, u"1/1"_s);
    labelFileNum->setAlignment(Qt::AlignCenter);
    labelFileNum->setFont(counterFont);
    labelFileNum->setToolTip(u"現在のﾌｧｲﾙ　/　ﾌｧｲﾙの全数"_s);
    BtnRESET = make.pictureButton(Frame1, u"BtnRESET"_s, {1500, 960, 1215, 375},
        resourcepictures::icon(u"btn_reset"_s), {49, 14}, u"画像を最初のﾌｧｲﾙへ戻します｡"_s);
    koma = make.pictureButton(Frame1, u"koma"_s, {900, 300, 1065, 465}, ImageList1.picture(ImageList::Play),
        {37, 23}, u"画像の表示開始/停止"_s);
    BtnPRE = make.pictureButton(Frame1, u"BtnPRE"_s, {600, 300, 315, 465},
        resourcepictures::icon(u"btn_pre"_s), {9, 17}, u"前の画像へ"_s);
    BtnPreFile = make.pictureButton(Frame1, u"BtnPreFile"_s, {150, 300, 465, 465},
        resourcepictures::icon(u"btn_prefile"_s), {17, 17}, u"前のﾌｧｲﾙへ"_s);
    BtnNextFile = make.pictureButton(Frame1, u"BtnNextFile"_s, {2280, 300, 465, 465},
        resourcepictures::icon(u"btn_nextfile"_s), {17, 17}, u"次のﾌｧｲﾙへ"_s);
    UpDownInterval = make.control<UpDown>(Frame1, u"UpDownInterval"_s, {720, 960, 240, 270});
    UpDownInterval->setSpokenName(u"切替間隔"_s);
    textInterval = make.textBox(Frame1, u"textInterval"_s, {120, 960, 585, 270}, u"0.5"_s,
        u"画像の切替間隔を設定します｡"_s, u"切替間隔（秒）"_s);
    BtnNEXT = make.pictureButton(Frame1, u"BtnNEXT"_s, {1950, 300, 315, 465},
        resourcepictures::icon(u"btn_next"_s), {9, 17}, u"次の画像へ"_s);
    Frame3 = make.frame(Frame1, u"Frame3"_s, {120, 1440, 1155, 615}, u"画像No."_s);
    labelPicNum = make.label(Frame3, u"labelPicNum"_s, {150, 240, 885, 285}, u"1/1"_s);
    labelPicNum->setAlignment(Qt::AlignCenter);
    labelPicNum->setFont(counterFont);
    labelPicNum->setToolTip(u"現在の画像　/　画像の全数"_s);
    Label1 = make.label(Frame1, u"Label1"_s, {1080, 1080, 255, 165}, u"秒"_s);

    btnVersion = make.control<QPushButton>(frmAllImage, u"btnVersion"_s, {120, 1560, 1245, 465});
    btnVersion->setText(u"ﾊﾞｰｼﾞｮﾝ情報"_s);
    Frame2 = make.frame(frmAllImage, u"Frame2"_s, {120, 840, 1275, 615}, u"分割総数"_s);
    labelMaxNum = make.label(Frame2, u"labelMaxNum"_s, {480, 240, 480, 240}, u"16"_s);
    labelMaxNum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The counters change at every step: painting them opaque spares repainting the frames under them.
    for (QLabel *counter : {labelPicNum, labelFileNum, labelMaxNum})
        counter->setAutoFillBackground(true);
    UpDownTate = make.control<UpDown>(frmAllImage, u"UpDownTate"_s, {2880, 1560, 240, 270});
    UpDownTate->setSpokenName(u"列数"_s);
    UpDownYoko = make.control<UpDown>(frmAllImage, u"UpDownYoko"_s, {1200, 360, 240, 270});
    UpDownYoko->setSpokenName(u"行数"_s);
    TextYoko = make.textBox(frmAllImage, u"TextYoko"_s, {720, 360, 525, 270}, u"4"_s,
        u"画像の高さ方向の分割数を設定します｡"_s, u"行数"_s);
    TextTate = make.textBox(frmAllImage, u"TextTate"_s, {2400, 1560, 525, 270}, u"4"_s,
        u"画像の幅方向の分割数を設定します｡"_s, u"列数"_s);
    Label3 = make.label(frmAllImage, u"Label3"_s, {120, 360, 615, 255}, u"分割数"_s);
    Label2 = make.label(frmAllImage, u"Label2"_s, {1800, 1560, 615, 255}, u"分割数"_s);
    Image1 = make.control<ThumbnailView>(frmAllImage, u"Image1"_s, {1560, 300, 1605, 1200});
    Image1->setToolTip(u"ここにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい。"_s);
    Image1->setAccessibleName(u"現在のﾌｧｲﾙ"_s);
    Image1->setPicture(resourcepictures::image(u"image1_black"_s));

    Picture1 = make.control<CellView>(Frame4, u"Picture1"_s, {600, 240, 5295, 2895});
    Picture1->setToolTip(u"ここにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい。"_s);
    Picture1->setAccessibleName(u"現在の画像"_s);

    // The spinners sit over the right edge of their boxes.
    for (UpDown *spinner : {UpDownInterval, UpDownTate, UpDownYoko})
        spinner->raise();
    UpDownTate->setRange(1, 30);
    UpDownTate->setValue(4);
    UpDownYoko->setRange(1, 20);
    UpDownYoko->setValue(4);
    UpDownInterval->setRange(1, 100);
    UpDownInterval->setValue(5);
    for (QWidget *idle : std::initializer_list<QWidget *> {BtnRESET, koma, BtnPRE, BtnPreFile, BtnNextFile,
             BtnNEXT, UpDownTate, UpDownYoko, TextYoko, TextTate})
        idle->setEnabled(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(500);
}

void MainWindow::applyTabOrder()
{
    // The keyboard focus order; frames, labels and the status bar take no focus.
    const QList<QWidget *> order {textInterval, koma, BtnPRE, BtnNEXT, Picture1, TextTate, TextYoko,
        UpDownInterval, UpDownYoko, UpDownTate, BtnNextFile, BtnPreFile, BtnRESET, btnVersion};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

double MainWindow::twipsPerPixelX() const
{
    return m_testTwipsPerPixel > 0 ? m_testTwipsPerPixel : twips::perPixel(logicalDpiX());
}

double MainWindow::twipsPerPixelY() const
{
    return m_testTwipsPerPixel > 0 ? m_testTwipsPerPixel : twips::perPixel(logicalDpiY());
}

QSize MainWindow::windowFrame() const
{
    const QWindow *handle = windowHandle();
    if (!handle)
        return {};
    const QMargins margins = handle->frameMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::WindowActivate:
        // The window manager frames the window after it is first shown, and moves it while doing so.
        if (windowFrame() != m_frame)
            layoutToSize();
        break;
    case QEvent::WindowStateChange:
        layoutToSize(); // restored: the size may have changed while minimized
        break;
    default:
        break;
    }
    return handled;
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size() != m_sizeByMinimum)
        m_askedSize = event->size();
    layoutToSize();
}

void MainWindow::layoutToSize()
{
    if (isMinimized())
        return;
    const double tpp = twipsPerPixelX();
    const int tppx = twips::roundHalfEven(tpp);

    // The outer size includes the window manager's frame where there is one. Qt's minimum size is the
    // client's, so it is the outer minimum less the frame. It also keeps the system's own sizing at the
    // minimum; a size below it from elsewhere springs back.
    m_frame = windowFrame();
    m_sizeByMinimum = windowlayout::clientSizeWithMinimum(m_askedSize, m_frame, tpp);
    setMinimumSize(windowlayout::minimumClientPixels(m_frame, tpp));
    if (size() != m_sizeByMinimum) {
        resize(m_sizeByMinimum); // lays out again for the new size
        return;
    }

    const int outerWidth = width() + m_frame.width();
    Frame4->resize(windowlayout::viewFrameSize(outerWidth * tpp, height(), Frame4->y(), tppx));
    const int statusHeight = twips::toPixels(StatusBarHeightTwips, tpp);
    StatusBar1->setGeometry(0, height() - statusHeight, width(), statusHeight);
    CenterPicture();
}

void MainWindow::CenterPicture()
{
    const double tppX = twipsPerPixelX();
    const double tppY = twipsPerPixelY();
    const QPointF position = windowlayout::centredPictureTwips(
        Frame4->size(), Picture1->innerSize(), twips::roundHalfEven(tppX), twips::roundHalfEven(tppY));
    Picture1->move(twips::toPixels(position.x(), tppX), twips::toPixels(position.y(), tppY));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing ends the program at once; a running playback gets no further tick.
    Timer1->stop();
    event->accept();
    QCoreApplication::exit(0);
}
