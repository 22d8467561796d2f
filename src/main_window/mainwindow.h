#pragma once

#include "main_window/windowcontrols.h"
#include "viewer/viewerstate.h"

#include <QWidget>

#include <memory>

class BackgroundWork;
class DropBalloon;
class FileDropFilter;
class FileListModel;
class ExportDialogs;
class GridGuessing;
class InputHold;
class IntentQueue;
class GridModel;
class PlaybackModel;
class ThreadedPictureSource;
class ViewerModel;
class WindowSizing;

// The main window "Sorvane": it owns every control and the models of the viewer, the grid, the file list
// and playback. It turns the controls' events into the models' intents and the models' signals into what
// the controls show (the controls are made by WindowControls), and it keeps the window at its minimum size,
// lets the view frame follow it and centres the cell view (through WindowSizing). Each control's objectName
// is the name by which tests and screen readers know it.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    // The save dialogs are `dialogs` (the system's file dialogs where none is given).
    explicit MainWindow(std::unique_ptr<ExportDialogs> dialogs, QWidget *parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] const ViewerState &state() const;
    [[nodiscard]] PlaybackModel &playback() const { return *m_playback; }
    // The owner of everything done off the window's thread.
    [[nodiscard]] BackgroundWork &work() const { return *m_work; }
    // Whether every intent has reached the rules: nothing waits for a file being read.
    [[nodiscard]] bool isIdle() const;

    // What the command line hands over: a text typed into a box, which its rules take as they take
    // typing, and files, taken as a drop of them is.
    enum class TextBox { Columns, Rows, Interval };
    void typeIntoBox(TextBox box, const QString &text);
    void openFiles(const QList<ListedFile> &files);
    // The frames of animations as their cells, as the context menu's entry sets it.
    void showFramesAsCells(bool on);
    // The grid of every file guessed as it is shown, as the context menu's entry sets it.
    void guessEveryFile(bool on);
    // The next file shown had its grid guessed already, by the command line's start.
    void passOverNextGuess();

    // Centres the cell view in the view frame at the current size of both.
    void centerPicture();

    // The screen's twips per pixel, horizontally and vertically, from its logical density.
    [[nodiscard]] double twipsPerPixelX() const;
    [[nodiscard]] double twipsPerPixelY() const;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectModels();
    void connectGridInputs();
    void connectPlayback();
    // Which controls take input follows from the models alone: whether a file has been taken, and
    // whether the grid boxes are locked.
    void updateEnabledControls();

    BackgroundWork *m_work = nullptr; // made first, let go of last
    // The order in which every event reaches the models, handed to each of them.
    IntentQueue *m_intents = nullptr;
    ViewerModel *m_viewer = nullptr;
    GridModel *m_grid = nullptr;
    ThreadedPictureSource *m_source = nullptr;
    FileListModel *m_files = nullptr;
    PlaybackModel *m_playback = nullptr;
    InputHold *m_inputHold = nullptr;
    GridGuessing *m_guessing = nullptr;

    WindowControls m_ui;
    FileDropFilter *m_drops = nullptr;
    DropBalloon *m_dropBalloon = nullptr;

    std::unique_ptr<WindowSizing> m_sizing; // over the controls of m_ui
};
