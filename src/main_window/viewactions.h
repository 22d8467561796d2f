#pragma once

#include "export/exportfile.h"

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class BackgroundWork;
class CellView;
class DropBalloon;
class ExportDialogs;
class IntentQueue;
class PlaybackModel;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class ViewerModel;

// The window's controls that the keys, the wheel and the cell view's context menu act on.
struct ViewControls
{
    QWidget *window = nullptr;
    CellView *cellView = nullptr;
    QPushButton *nextCell = nullptr;
    QPushButton *previousCell = nullptr;
    QPushButton *nextFile = nullptr;
    QPushButton *previousFile = nullptr;
    QPushButton *firstFile = nullptr;
    QPushButton *play = nullptr;
    QLineEdit *columnsBox = nullptr;
    QLineEdit *rowsBox = nullptr;
    QLineEdit *intervalBox = nullptr;
    DropBalloon *balloon = nullptr;
    QWidget *balloonAnchor = nullptr;
};

// The ways in and out beside the buttons. Keys that no text box uses for its own editing step through
// cells and files and play, each by clicking its button, so that it does exactly what the button does
// (nothing while the button is disabled), wherever the focus is in the window; the wheel over the cell
// view steps cells. The zoom keys and the cell view's context menu zoom, copy the cell, save it, every
// cell or an animation of them, and detect the grid, which it writes into the two count boxes so that
// their own rules cut. Files are written off the window's thread, one export at a time. Exports and the
// detection wait until every intent given to the window has reached the rules (no file is being read),
// so that they work on the file shown and counted.
class ViewActions : public QObject
{
    Q_OBJECT

public:
    // `dialogs` answer the save dialogs and show the errors: the system's file dialogs where none is given.
    ViewActions(const ViewControls &controls, ViewerModel &viewer, PlaybackModel &playback,
        IntentQueue &intents, BackgroundWork &work, std::unique_ptr<ExportDialogs> dialogs = {},
        QObject *parent = nullptr);
    ~ViewActions() override;

    void copyCell();
    void saveCell();
    void saveEveryCell();
    void saveAnimation();
    void detectGrid();
    void toggleFullScreen();

    // What the entries of other actions on the cells share with these: the menu, the dialogs, and the
    // one export at a time, which a save may start once nothing is being read or written.
    [[nodiscard]] QMenu *menu() const { return m_menu; }
    [[nodiscard]] ExportDialogs &dialogs() const { return *m_dialogs; }
    [[nodiscard]] bool canSave() const;
    // Runs the export aside; then shows its failure, or says in the balloon what it wrote.
    void runExport(std::function<ExportResult(const std::atomic_bool &cancelled)> job, const QString &failure,
        QString (*told)(const QStringList &files));
    // The base name and the folder of the file shown, which the dialogs start from.
    [[nodiscard]] QString currentBaseName() const;
    [[nodiscard]] QString currentFolder() const;

    // The most pixels a copied cell may have: its PNG is made in memory for the clipboard.
    static constexpr qint64 MaxCopiedPixels = qint64(64) << 20;

Q_SIGNALS:
    // The cell asked for last is on the clipboard, as a PNG made off the window's thread.
    void copied();
    // An export has ended, its files written and told in the balloon, or its failure shown.
    void exportFinished(bool ok);
    // A grid detection has ended: the boxes were written, or the notice said it was unsure.
    void detectionFinished(bool sure);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createButtonKeys();
    void createMenu();
    QAction *addAction(const QString &name, const QString &text, const std::function<void()> &run);
    void updateActions();
    // The interval playback would use: the box's, or the timer's where the box's cannot be timed.
    [[nodiscard]] int intervalMs() const;

    ViewControls m_controls;
    QList<QKeySequence> m_buttonKeys;
    ViewerModel &m_viewer;
    PlaybackModel &m_playback;
    IntentQueue &m_intents;
    BackgroundWork &m_work;
    std::unique_ptr<ExportDialogs> m_dialogs;
    QMenu *m_menu = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_save = nullptr;
    QAction *m_saveEvery = nullptr;
    QAction *m_saveAnimation = nullptr;
    QAction *m_detect = nullptr;
    QAction *m_zoomIn = nullptr;
    QAction *m_zoomOut = nullptr;
    QAction *m_zoomReset = nullptr;
    QAction *m_fit = nullptr;
    quint64 m_lastCopy = 0;
    bool m_exporting = false;
    bool m_detecting = false;
};
