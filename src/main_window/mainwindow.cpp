#include "main_window/mainwindow.h"

#include "about/aboutdialog.h"
#include "background/backgroundwork.h"
#include "files/dropballoon.h"
#include "files/droppedfiles.h"
#include "files/filedropfilter.h"
#include "files/filelistmodel.h"
#include "files/threadedpicturesource.h"
#include "main_window/frameactions.h"
#include "main_window/inputhold.h"
#include "main_window/simplestatusbar.h"
#include "main_window/updown.h"
#include "main_window/viewactions.h"
#include "main_window/windowlanguage.h"
#include "main_window/windowlayout.h"
#include "playback/playbackmodel.h"
#include "resources/controlfactory.h"
#include "resources/resourcepictures.h"
#include "resources/twips.h"
#include "resources/uifont.h"
#include "viewer/cellview.h"
#include "viewer/gridmodel.h"
#include "viewer/thumbnailview.h"
#include "viewer/viewermodel.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

constexpr int StatusBarHeightTwips = 375;
const QString StartText = u"●上の黒いｳｲﾝﾄﾞｳにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい｡"_s;
constexpr QSize InitialClient {6525, 7260}; // twips

// Shows a text the rules wrote into a box, without reporting it back to them as an edit.
void showCorrection(QLineEdit *box, const QString &text)
{
    const QSignalBlocker quiet(box);
    box->setText(text);
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
    , m_work(new BackgroundWork)
    , m_viewer(new ViewerModel(this))
    , m_grid(new GridModel(*m_viewer, this))
    , m_source(new ThreadedPictureSource(*m_work, ThreadedPictureSource::defaultLoad(), this))
    , m_files(new FileListModel(*m_viewer, *m_grid, *m_source, this))
    , m_playback(new PlaybackModel(*m_viewer, *m_grid, *m_files, this))
{
    windowlanguage::useJapanese(); // Qt's dialogs as well
    setObjectName(u"Sorvane"_s);
    setWindowTitle(u"Sorvane"_s);
    setWindowIcon(resourcepictures::programIcon());
    setFont(uifont::japanese(9));
    createControls();
    applyTabOrder();
    connectModels();
    connectGridInputs();
    connectPlayback();
    // Keys, the wheel, zoom and the cell view's context menu, each doing what its control does.
    auto *actions = new ViewActions({.window = this,
                                        .cellView = m_cellView,
                                        .nextCell = m_nextCellButton,
                                        .previousCell = m_previousCellButton,
                                        .nextFile = m_nextFileButton,
                                        .previousFile = m_previousFileButton,
                                        .firstFile = m_resetButton,
                                        .play = m_playButton,
                                        .columnsBox = m_columnsBox,
                                        .rowsBox = m_rowsBox,
                                        .intervalBox = m_intervalBox,
                                        .balloon = m_dropBalloon,
                                        .balloonAnchor = m_thumbnail},
        *m_viewer, *m_playback, *m_work, this);
    new FrameActions(this, *actions, *m_viewer, *m_files, *m_playback, this);
    connect(m_cellView, &CellView::zoomChanged, this, &MainWindow::centerPicture);
    // Input that comes while a file is read waits for it, as it would if the reading held the window.
    m_inputHold = new InputHold(*this, m_viewer->intents(), this);
    // The thumbnail's black start-up picture is the picture of the current file until one loads.
    m_viewer->setPicture(resourcepictures::image(u"image1_black"_s));
    updateEnabledControls();

    m_statusBar->setSimpleText(StartText);
    // The frame is not known before the window is shown: the minimum is applied by the first layout.
    const double tpp = twipsPerPixelX();
    m_askedSize = {twips::toPixels(InitialClient.width(), tpp), twips::toPixels(InitialClient.height(), tpp)};
    resize(m_askedSize);
    m_intervalBox->setFocus();
}

MainWindow::~MainWindow()
{
    // Input is no longer held once the queue it holds it in starts to go.
    delete m_inputHold;
    // The file list cancels its readings in the source, which then lets go of its threads' answers.
    delete m_playback;
    delete m_files;
    delete m_source;
    // Readings end at once, a save gets the time to end; what is left after a second keeps the owner.
    if (m_work->finish())
        delete m_work;
}

const ViewerState &MainWindow::state() const
{
    return m_viewer->state();
}

bool MainWindow::isIdle() const
{
    return m_viewer->intents().isIdle();
}

void MainWindow::typeIntoBox(TextBox box, const QString &text)
{
    switch (box) {
    case TextBox::Columns:
        m_columnsBox->setText(text);
        break;
    case TextBox::Rows:
        m_rowsBox->setText(text);
        break;
    case TextBox::Interval:
        m_intervalBox->setText(text);
        break;
    }
}

void MainWindow::showFramesAsCells(bool on)
{
    m_files->showFramesAsCells(on);
}

void MainWindow::openFiles(const QList<ListedFile> &files)
{
    m_files->takeDrop(files);
}

void MainWindow::takeLongList(const QByteArray &uriList)
{
    // Reading some thousands of names takes a noticeable time: it is done off the window's thread, while
    // the drop keeps its place among the events, as any reading does.
    IntentQueue &intents = m_viewer->intents();
    intents.post([this, uriList, &intents] {
        const std::function<void()> resume = intents.wait();
        m_work->start(BackgroundWork::Kind::Helper, [self = QPointer<MainWindow>(this), uriList, resume] {
            const QList<ListedFile> files = droppedfiles::localFiles(uriList);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, files, resume] {
                    if (!self)
                        return;
                    self->m_viewer->intents().postNext([self, files] { self->m_files->takeDrop(files); });
                    resume();
                },
                Qt::QueuedConnection);
        });
    });
}

void MainWindow::createControls()
{
    m_playFaces.add(resourcepictures::icon(u"koma_play"_s));
    m_playFaces.add(resourcepictures::icon(u"koma_stop"_s));
    ControlFactory make(twipsPerPixelX());
    const QFont counterFont = uifont::japanese(11.25, true);

    m_statusBar = make.control<SimpleStatusBar>(this, u"StatusBar1"_s, {0, 6885, 6525, 375});
    m_settingsFrame = make.frame(this, u"frmAllImage"_s, {3150, 150, 3300, 2175}, u"設定"_s);
    m_viewFrame = make.frame(this, u"Frame4"_s, {150, 2520, 6300, 3360}, QString());
    m_controlsFrame = make.frame(this, u"Frame1"_s, {150, 150, 2850, 2175}, u"ｺﾝﾄﾛｰﾙ"_s);

    m_fileCounterFrame = make.frame(m_controlsFrame, u"Frame5"_s, {1500, 1440, 1155, 615}, u"ﾌｧｲﾙNo."_s);
    m_fileCounter = make.label(m_fileCounterFrame, u"labelFileNum"_s, {150, 240, 885, 285}, u"1/1"_s);
    m_fileCounter->setAlignment(Qt::AlignCenter);
    m_fileCounter->setFont(counterFont);
    m_fileCounter->setToolTip(u"現在のﾌｧｲﾙ　/　ﾌｧｲﾙの全数"_s);
    m_resetButton = make.pictureButton(m_controlsFrame, u"BtnRESET"_s, {1500, 960, 1215, 375},
        resourcepictures::icon(u"btn_reset"_s), {49, 14}, u"画像を最初のﾌｧｲﾙへ戻します｡"_s);
    m_playButton = make.pictureButton(m_controlsFrame, u"koma"_s, {900, 300, 1065, 465},
        m_playFaces.picture(ImageList::Play), {37, 23}, u"画像の表示開始/停止"_s);
    m_previousCellButton = make.pictureButton(m_controlsFrame, u"BtnPRE"_s, {600, 300, 315, 465},
        resourcepictures::icon(u"btn_pre"_s), {9, 17}, u"前の画像へ"_s);
    m_previousFileButton = make.pictureButton(m_controlsFrame, u"BtnPreFile"_s, {150, 300, 465, 465},
        resourcepictures::icon(u"btn_prefile"_s), {17, 17}, u"前のﾌｧｲﾙへ"_s);
    m_nextFileButton = make.pictureButton(m_controlsFrame, u"BtnNextFile"_s, {2280, 300, 465, 465},
        resourcepictures::icon(u"btn_nextfile"_s), {17, 17}, u"次のﾌｧｲﾙへ"_s);
    m_intervalSpinner = make.control<UpDown>(m_controlsFrame, u"UpDownInterval"_s, {720, 960, 240, 270});
    m_intervalSpinner->setSpokenName(u"切替間隔"_s);
    m_intervalBox = make.textBox(m_controlsFrame, u"textInterval"_s, {120, 960, 585, 270}, u"0.5"_s,
        u"画像の切替間隔を設定します｡"_s, u"切替間隔（秒）"_s);
    m_nextCellButton = make.pictureButton(m_controlsFrame, u"BtnNEXT"_s, {1950, 300, 315, 465},
        resourcepictures::icon(u"btn_next"_s), {9, 17}, u"次の画像へ"_s);
    m_cellCounterFrame = make.frame(m_controlsFrame, u"Frame3"_s, {120, 1440, 1155, 615}, u"画像No."_s);
    m_cellCounter = make.label(m_cellCounterFrame, u"labelPicNum"_s, {150, 240, 885, 285}, u"1/1"_s);
    m_cellCounter->setAlignment(Qt::AlignCenter);
    m_cellCounter->setFont(counterFont);
    m_cellCounter->setToolTip(u"現在の画像　/　画像の全数"_s);
    m_secondsLabel = make.label(m_controlsFrame, u"Label1"_s, {1080, 1080, 255, 165}, u"秒"_s);

    m_versionButton = make.control<QPushButton>(m_settingsFrame, u"btnVersion"_s, {120, 1560, 1245, 465});
    m_versionButton->setText(u"ﾊﾞｰｼﾞｮﾝ情報"_s);
    m_cellCountFrame = make.frame(m_settingsFrame, u"Frame2"_s, {120, 840, 1275, 615}, u"分割総数"_s);
    m_cellCount = make.label(m_cellCountFrame, u"labelMaxNum"_s, {480, 240, 480, 240}, u"16"_s);
    m_cellCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The counters change at every step: painting them opaque spares repainting the frames under them.
    for (QLabel *counter : {m_cellCounter, m_fileCounter, m_cellCount})
        counter->setAutoFillBackground(true);
    m_columnsSpinner = make.control<UpDown>(m_settingsFrame, u"UpDownTate"_s, {2880, 1560, 240, 270});
    m_columnsSpinner->setSpokenName(u"列数"_s);
    m_rowsSpinner = make.control<UpDown>(m_settingsFrame, u"UpDownYoko"_s, {1200, 360, 240, 270});
    m_rowsSpinner->setSpokenName(u"行数"_s);
    m_rowsBox = make.textBox(m_settingsFrame, u"TextYoko"_s, {720, 360, 525, 270}, u"4"_s,
        u"画像の高さ方向の分割数を設定します｡"_s, u"行数"_s);
    m_columnsBox = make.textBox(m_settingsFrame, u"TextTate"_s, {2400, 1560, 525, 270}, u"4"_s,
        u"画像の幅方向の分割数を設定します｡"_s, u"列数"_s);
    m_rowsLabel = make.label(m_settingsFrame, u"Label3"_s, {120, 360, 615, 255}, u"分割数"_s);
    m_columnsLabel = make.label(m_settingsFrame, u"Label2"_s, {1800, 1560, 615, 255}, u"分割数"_s);
    m_thumbnail = make.control<ThumbnailView>(m_settingsFrame, u"Image1"_s, {1560, 300, 1605, 1200});
    m_thumbnail->setToolTip(u"ここにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい。"_s);
    m_thumbnail->setAccessibleName(u"現在のﾌｧｲﾙ"_s);

    m_cellView = make.control<CellView>(m_viewFrame, u"Picture1"_s, {600, 240, 5295, 2895});
    m_cellView->setToolTip(u"ここにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい。"_s);
    m_cellView->setAccessibleName(u"現在の画像"_s);

    // The spinners sit over the right edge of their boxes.
    for (UpDown *spinner : {m_intervalSpinner, m_columnsSpinner, m_rowsSpinner})
        spinner->raise();
    m_columnsSpinner->setRange(1, 30);
    m_columnsSpinner->setValue(4);
    m_rowsSpinner->setRange(1, 20);
    m_rowsSpinner->setValue(4);
    m_intervalSpinner->setRange(1, 100);
    m_intervalSpinner->setValue(5);
}

void MainWindow::applyTabOrder()
{
    // The keyboard focus order; frames, labels and the status bar take no focus.
    const QList<QWidget *> order {m_intervalBox, m_playButton, m_previousCellButton, m_nextCellButton,
        m_cellView, m_columnsBox, m_rowsBox, m_intervalSpinner, m_rowsSpinner, m_columnsSpinner,
        m_nextFileButton, m_previousFileButton, m_resetButton, m_versionButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void MainWindow::connectModels()
{
    connect(m_viewer, &ViewerModel::pictureChanged, m_thumbnail, &ThumbnailView::setPicture);
    // The first look at a file (ViewerModel::showPreview) may be withdrawn before any cell was shown: the
    // view then goes back to the box it was placed in.
    const auto showCell = [this, placed = QRect()](const Cell &cell) mutable {
        if (!m_cellView->hasCell() && !cell.source.isNull())
            placed = m_cellView->geometry();
        m_cellView->setCell(cell);
        if (cell.source.isNull() && !placed.isNull())
            m_cellView->setGeometry(std::exchange(placed, QRect()));
    };
    connect(m_viewer, &ViewerModel::cellShown, m_cellView, showCell);
    connect(m_viewer, &ViewerModel::countersChanged, this, [this](const QString &cell, const QString &file) {
        m_cellCounter->setText(cell);
        m_fileCounter->setText(file);
    });
    connect(m_viewer, &ViewerModel::cellCountChanged, m_cellCount, &QLabel::setText);
    // A new cut is centred; a step within it leaves the view where it is, panned or not.
    connect(m_viewer, &ViewerModel::cut, this, [this] {
        m_cellView->recentre();
        centerPicture();
    });
    connect(m_nextCellButton, &QPushButton::clicked, m_viewer, &ViewerModel::nextCell);
    connect(m_previousCellButton, &QPushButton::clicked, m_viewer, &ViewerModel::previousCell);

    connect(m_files, &FileListModel::statusTextChanged, m_statusBar,
        [this](const QString &text) { m_statusBar->setSimpleText(text.isNull() ? StartText : text); });
    connect(m_files, &FileListModel::hasFileChanged, this, &MainWindow::updateEnabledControls);
    m_dropBalloon = new DropBalloon(this);
    connect(m_files, &FileListModel::dropNotice, this, [this](const QString &text) {
        if (text.isEmpty())
            m_dropBalloon->hide();
        else
            m_dropBalloon->showAt(m_thumbnail, text);
    });
    // The window answers while a file is read; the pointer says that the intents given meanwhile wait.
    connect(&m_viewer->intents(), &IntentQueue::idleChanged, this, [this](bool idle) {
        if (idle)
            unsetCursor();
        else
            setCursor(Qt::BusyCursor);
    });
    m_drops = new FileDropFilter(this);
    m_drops->watch(m_thumbnail);
    m_drops->watch(m_cellView);
    connect(m_drops, &FileDropFilter::filesDropped, m_files, &FileListModel::takeDrop);
    connect(m_drops, &FileDropFilter::longListDropped, this, &MainWindow::takeLongList);
    connect(m_nextFileButton, &QPushButton::clicked, m_files, &FileListModel::showNextFile);
    connect(m_previousFileButton, &QPushButton::clicked, m_files, &FileListModel::showPreviousFile);
    connect(m_resetButton, &QPushButton::clicked, m_files, &FileListModel::firstFile);

    connect(m_versionButton, &QPushButton::clicked, this, [this] { showAboutDialog(this); });
}

void MainWindow::connectGridInputs()
{
    // Each spinner writes its value into its box; the box's change is what the rules hear.
    connect(m_columnsBox, &QLineEdit::textChanged, m_grid, &GridModel::columnsEdited);
    connect(m_rowsBox, &QLineEdit::textChanged, m_grid, &GridModel::rowsEdited);
    connect(m_columnsSpinner, &UpDown::valueChanged, m_columnsBox,
        [this](int value) { m_columnsBox->setText(QString::number(value)); });
    connect(m_rowsSpinner, &UpDown::valueChanged, m_rowsBox,
        [this](int value) { m_rowsBox->setText(QString::number(value)); });
    connect(m_grid, &GridModel::columnsCorrected, m_columnsBox,
        [this](const QString &text) { showCorrection(m_columnsBox, text); });
    connect(m_grid, &GridModel::rowsCorrected, m_rowsBox,
        [this](const QString &text) { showCorrection(m_rowsBox, text); });
    // The next arrow click counts on from what was typed.
    connect(m_grid, &GridModel::columnsAccepted, m_columnsSpinner, [this](int count) {
        const QSignalBlocker quiet(m_columnsSpinner);
        m_columnsSpinner->setValue(count);
    });
    connect(m_grid, &GridModel::rowsAccepted, m_rowsSpinner, [this](int count) {
        const QSignalBlocker quiet(m_rowsSpinner);
        m_rowsSpinner->setValue(count);
    });
    connect(m_grid, &GridModel::lockedChanged, this, &MainWindow::updateEnabledControls);
}

void MainWindow::connectPlayback()
{
    connect(m_playButton, &QPushButton::clicked, m_playback, &PlaybackModel::toggle);
    // The play/stop button is the window's cancel button: Esc presses it.
    auto *escape = new QAction(this);
    escape->setShortcut(Qt::Key_Escape);
    escape->setShortcutContext(Qt::WindowShortcut);
    connect(escape, &QAction::triggered, m_playButton, &QPushButton::click);
    addAction(escape);
    connect(m_playback, &PlaybackModel::playingChanged, m_playButton, [this](bool playing) {
        m_playButton->setIcon(m_playFaces.picture(playing ? ImageList::Stop : ImageList::Play));
    });
    connect(m_intervalBox, &QLineEdit::textChanged, m_playback, &PlaybackModel::intervalEdited);
    connect(m_intervalSpinner, &UpDown::valueChanged, m_playback, &PlaybackModel::spinnerChanged);
    connect(m_playback, &PlaybackModel::intervalTextChanged, m_intervalBox,
        [this](const QString &text) { showCorrection(m_intervalBox, text); });
}

void MainWindow::updateEnabledControls()
{
    const bool hasFile = m_files->hasFile();
    for (QWidget *control : std::initializer_list<QWidget *> {m_playButton, m_previousCellButton,
             m_nextCellButton, m_resetButton, m_previousFileButton, m_nextFileButton})
        control->setEnabled(hasFile);
    const bool gridTakesInput = hasFile && !m_grid->isLocked();
    for (QWidget *control :
        std::initializer_list<QWidget *> {m_columnsBox, m_columnsSpinner, m_rowsBox, m_rowsSpinner})
        control->setEnabled(gridTakesInput);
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
    m_viewFrame->resize(windowlayout::viewFrameSize(outerWidth * tpp, height(), m_viewFrame->y(), tppx));
    const int statusHeight = twips::toPixels(StatusBarHeightTwips, tpp);
    m_statusBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
    centerPicture();
}

void MainWindow::centerPicture()
{
    const double tppX = twipsPerPixelX();
    const double tppY = twipsPerPixelY();
    const QPointF position = windowlayout::centredPictureTwips(
        m_viewFrame->size(), m_cellView->innerSize(), twips::roundHalfEven(tppX), twips::roundHalfEven(tppY));
    m_cellView->placeCentred({twips::toPixels(position.x(), tppX), twips::toPixels(position.y(), tppY)});
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing ends the program at once; a running playback gets no further tick.
    m_playback->stop();
    event->accept();
    QCoreApplication::exit(0);
}
