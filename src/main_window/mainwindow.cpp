#include "main_window/mainwindow.h"

#include "about/aboutdialog.h"
#include "background/backgroundwork.h"
#include "files/dropballoon.h"
#include "files/droptaking.h"
#include "files/filedropfilter.h"
#include "files/filelistmodel.h"
#include "files/threadedpicturesource.h"
#include "intents/intentqueue.h"
#include "main_window/exportdialogs.h"
#include "main_window/frameactions.h"
#include "main_window/gridguessing.h"
#include "main_window/inputhold.h"
#include "main_window/simplestatusbar.h"
#include "main_window/updown.h"
#include "main_window/viewactions.h"
#include "main_window/windowlanguage.h"
#include "main_window/windowsizing.h"
#include "playback/playbackmodel.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

const QString StartText = u"●上の黒いｳｲﾝﾄﾞｳにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい｡"_s;

// Shows a text the rules wrote into a box, without reporting it back to them as an edit.
void showCorrection(QLineEdit *box, const QString &text)
{
    const QSignalBlocker quiet(box);
    box->setText(text);
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(nullptr, parent)
{ }

MainWindow::MainWindow(std::unique_ptr<ExportDialogs> dialogs, QWidget *parent)
    : QWidget(parent)
    , m_work(new BackgroundWork)
    , m_intents(new IntentQueue(this))
    , m_viewer(new ViewerModel(*m_intents, this))
    , m_grid(new GridModel(*m_viewer, *m_intents, this))
    , m_source(new ThreadedPictureSource(*m_work, ThreadedPictureSource::defaultLoad(), this))
    , m_files(new FileListModel(*m_viewer, *m_grid, *m_source, *m_intents, this))
    , m_playback(new PlaybackModel(*m_viewer, *m_grid, *m_files, *m_intents, this))
{
    windowlanguage::useJapanese(); // Qt's dialogs as well
    setObjectName(u"Sorvane"_s);
    setWindowTitle(u"Sorvane"_s);
    setWindowIcon(resourcepictures::programIcon());
    setFont(uifont::japanese(9));
    m_ui = WindowControls::create(*this, twipsPerPixelX());
    m_sizing = std::make_unique<WindowSizing>(*this, *m_ui.viewFrame, *m_ui.statusBar, *m_ui.cellView);
    connectModels();
    connectGridInputs();
    connectPlayback();
    // Keys, the wheel, zoom and the cell view's context menu, each doing what its control does.
    auto *actions = new ViewActions({.window = this,
                                        .cellView = m_ui.cellView,
                                        .nextCell = m_ui.nextCellButton,
                                        .previousCell = m_ui.previousCellButton,
                                        .nextFile = m_ui.nextFileButton,
                                        .previousFile = m_ui.previousFileButton,
                                        .firstFile = m_ui.resetButton,
                                        .play = m_ui.playButton,
                                        .columnsBox = m_ui.columnsBox,
                                        .rowsBox = m_ui.rowsBox,
                                        .intervalBox = m_ui.intervalBox,
                                        .balloon = m_dropBalloon,
                                        .balloonAnchor = m_ui.thumbnail},
        *m_viewer, *m_playback, *m_intents, *m_work, std::move(dialogs), this);
    new FrameActions(this, *actions, *m_viewer, *m_files, *m_playback, *m_intents, this);
    m_guessing = new GridGuessing(
        *actions, {m_ui.columnsBox, m_ui.rowsBox}, *m_viewer, *m_grid, *m_files, *m_intents, *m_work, this);
    connect(m_ui.cellView, &CellView::zoomChanged, this, &MainWindow::centerPicture);
    // Input that comes while a file is read waits for it, as it would if the reading held the window.
    InputForesight foresight(*this, m_ui.nextCellButton, m_ui.previousCellButton);
    foresight.addGridBox(m_ui.columnsBox, m_ui.columnsSpinner, Foreseen::Kind::ColumnsText);
    foresight.addGridBox(m_ui.rowsBox, m_ui.rowsSpinner, Foreseen::Kind::RowsText);
    m_inputHold = new InputHold(*this, *m_intents, std::move(foresight), this);
    // The thumbnail's black start-up picture is the picture of the current file until one loads.
    m_viewer->setPicture(resourcepictures::image(u"image1_black"_s));
    updateEnabledControls();

    m_ui.statusBar->setSimpleText(StartText);
    m_sizing->start();
    m_ui.intervalBox->setFocus();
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
    return m_intents->isIdle();
}

void MainWindow::typeIntoBox(TextBox box, const QString &text)
{
    switch (box) {
    case TextBox::Columns:
        m_ui.columnsBox->setText(text);
        break;
    case TextBox::Rows:
        m_ui.rowsBox->setText(text);
        break;
    case TextBox::Interval:
        m_ui.intervalBox->setText(text);
        break;
    }
}

void MainWindow::guessEveryFile(bool on)
{
    m_guessing->setOn(on);
}

void MainWindow::passOverNextGuess()
{
    m_guessing->passOverNextFile();
}

void MainWindow::showFramesAsCells(bool on)
{
    m_files->showFramesAsCells(on);
}

void MainWindow::openFiles(const QList<ListedFile> &files)
{
    m_files->takeDrop(files);
}

void MainWindow::connectModels()
{
    connect(m_viewer, &ViewerModel::pictureChanged, m_ui.thumbnail, &ThumbnailView::setPicture);
    // The first look at a file (ViewerModel::showPreview) may be withdrawn before any cell was shown: the
    // view then goes back to the box it was placed in.
    const auto showCell = [this, placed = QRect()](const Cell &cell) mutable {
        if (!m_ui.cellView->hasCell() && !cell.source.isNull())
            placed = m_ui.cellView->geometry();
        m_ui.cellView->setCell(cell);
        if (cell.source.isNull() && !placed.isNull())
            m_ui.cellView->setGeometry(std::exchange(placed, QRect()));
    };
    connect(m_viewer, &ViewerModel::cellShown, m_ui.cellView, showCell);
    connect(m_viewer, &ViewerModel::countersChanged, this, [this](const QString &cell, const QString &file) {
        m_ui.cellCounter->setText(cell);
        m_ui.fileCounter->setText(file);
    });
    connect(m_viewer, &ViewerModel::cellCountChanged, m_ui.cellCount, &QLabel::setText);
    // A new cut is centred; a step within it leaves the view where it is, panned or not.
    connect(m_viewer, &ViewerModel::cut, this, [this] {
        m_ui.cellView->recentre();
        centerPicture();
    });
    connect(m_ui.nextCellButton, &QPushButton::clicked, m_viewer, &ViewerModel::nextCell);
    connect(m_ui.previousCellButton, &QPushButton::clicked, m_viewer, &ViewerModel::previousCell);

    connect(m_files, &FileListModel::statusTextChanged, m_ui.statusBar,
        [this](const QString &text) { m_ui.statusBar->setSimpleText(text.isNull() ? StartText : text); });
    connect(m_files, &FileListModel::hasFileChanged, this, &MainWindow::updateEnabledControls);
    m_dropBalloon = new DropBalloon(this);
    connect(m_files, &FileListModel::dropNotice, this, [this](const QString &text) {
        if (text.isEmpty())
            m_dropBalloon->hide();
        else
            m_dropBalloon->showAt(m_ui.thumbnail, text);
    });
    // The window answers while a file is read; the pointer says that the intents given meanwhile wait.
    connect(m_intents, &IntentQueue::idleChanged, this, [this](bool idle) {
        if (idle)
            unsetCursor();
        else
            setCursor(Qt::BusyCursor);
    });
    m_drops = new FileDropFilter(this);
    m_drops->watch(m_ui.thumbnail);
    m_drops->watch(m_ui.cellView);
    // A dropped folder stands for its pictures, listed off the window's thread.
    auto *taking = new DropTaking(*m_intents, *m_work, *m_files, this);
    connect(m_drops, &FileDropFilter::filesDropped, taking, &DropTaking::takeFiles);
    connect(m_drops, &FileDropFilter::longListDropped, taking, &DropTaking::takeLongList);
    connect(m_ui.nextFileButton, &QPushButton::clicked, m_files, &FileListModel::showNextFile);
    connect(m_ui.previousFileButton, &QPushButton::clicked, m_files, &FileListModel::showPreviousFile);
    connect(m_ui.resetButton, &QPushButton::clicked, m_files, &FileListModel::firstFile);

    connect(m_ui.versionButton, &QPushButton::clicked, this, [this] { showAboutDialog(this); });
}

void MainWindow::connectGridInputs()
{
    // Each spinner writes its value into its box; the box's change is what the rules hear.
    connect(m_ui.columnsBox, &QLineEdit::textChanged, m_grid, &GridModel::columnsEdited);
    connect(m_ui.rowsBox, &QLineEdit::textChanged, m_grid, &GridModel::rowsEdited);
    connect(m_ui.columnsSpinner, &UpDown::valueChanged, m_ui.columnsBox,
        [this](int value) { m_ui.columnsBox->setText(QString::number(value)); });
    connect(m_ui.rowsSpinner, &UpDown::valueChanged, m_ui.rowsBox,
        [this](int value) { m_ui.rowsBox->setText(QString::number(value)); });
    connect(m_grid, &GridModel::columnsCorrected, m_ui.columnsBox,
        [this](const QString &text) { showCorrection(m_ui.columnsBox, text); });
    connect(m_grid, &GridModel::rowsCorrected, m_ui.rowsBox,
        [this](const QString &text) { showCorrection(m_ui.rowsBox, text); });
    // The next arrow click counts on from what was typed.
    connect(m_grid, &GridModel::columnsAccepted, m_ui.columnsSpinner, [this](int count) {
        const QSignalBlocker quiet(m_ui.columnsSpinner);
        m_ui.columnsSpinner->setValue(count);
    });
    connect(m_grid, &GridModel::rowsAccepted, m_ui.rowsSpinner, [this](int count) {
        const QSignalBlocker quiet(m_ui.rowsSpinner);
        m_ui.rowsSpinner->setValue(count);
    });
    connect(m_grid, &GridModel::lockedChanged, this, &MainWindow::updateEnabledControls);
}

void MainWindow::connectPlayback()
{
    connect(m_ui.playButton, &QPushButton::clicked, m_playback, &PlaybackModel::toggle);
    // The play/stop button is the window's cancel button: Esc presses it.
    auto *escape = new QAction(this);
    escape->setShortcut(Qt::Key_Escape);
    escape->setShortcutContext(Qt::WindowShortcut);
    connect(escape, &QAction::triggered, m_ui.playButton, &QPushButton::click);
    addAction(escape);
    connect(m_playback, &PlaybackModel::playingChanged, m_ui.playButton, [this](bool playing) {
        m_ui.playButton->setIcon(m_ui.playFaces.picture(playing ? ImageList::Stop : ImageList::Play));
    });
    connect(m_ui.intervalBox, &QLineEdit::textChanged, m_playback, &PlaybackModel::intervalEdited);
    connect(m_ui.intervalSpinner, &UpDown::valueChanged, m_playback, &PlaybackModel::spinnerChanged);
    connect(m_playback, &PlaybackModel::intervalTextChanged, m_ui.intervalBox,
        [this](const QString &text) { showCorrection(m_ui.intervalBox, text); });
}

void MainWindow::updateEnabledControls()
{
    const bool hasFile = m_files->hasFile();
    for (QWidget *control : std::initializer_list<QWidget *> {m_ui.playButton, m_ui.previousCellButton,
             m_ui.nextCellButton, m_ui.resetButton, m_ui.previousFileButton, m_ui.nextFileButton})
        control->setEnabled(hasFile);
    const bool gridTakesInput = hasFile && !m_grid->isLocked();
    for (QWidget *control : std::initializer_list<QWidget *> {
             m_ui.columnsBox, m_ui.columnsSpinner, m_ui.rowsBox, m_ui.rowsSpinner})
        control->setEnabled(gridTakesInput);
}

double MainWindow::twipsPerPixelX() const
{
    return twips::perPixel(logicalDpiX());
}

double MainWindow::twipsPerPixelY() const
{
    return twips::perPixel(logicalDpiY());
}

void MainWindow::centerPicture()
{
    m_sizing->centerPicture();
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::WindowActivate:
        m_sizing->frameMayHaveChanged();
        break;
    case QEvent::WindowStateChange:
        m_sizing->layout(); // restored: the size may have changed while minimized
        break;
    default:
        break;
    }
    return handled;
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_sizing->resized(event->size());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing ends the program at once; a running playback gets no further tick.
    m_playback->stop();
    event->accept();
    QCoreApplication::exit(0);
}
