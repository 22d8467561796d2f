#pragma once

#include "files/heldstepcells.h"
#include "files/neighbours.h"
#include "files/picturesource.h"
#include "files/readingstate.h"
#include "viewer/viewerstate.h"

#include <QObject>

#include <functional>
#include <optional>

class GridModel;
class IntentQueue;
class ViewerModel;

// The file list's rules: the dropped files, and the current file among them. After a drop or a reset the
// first readable file is shown from its first cell; the file buttons and playback step forward and back,
// passing over files that are no pictures. It reads files through a picture source, which may read them
// off the window's thread: an intent that reads holds back the intents behind it in the window's queue
// until its file is taken, and meanwhile the first cell of the file being read may show as a preview.
// Once a file is taken and nothing else is read, it reads the next file ahead and then the previous one,
// within a budget of memory; the one behind the user's way only beside small pictures.
// It reads no widget.
class FileListModel : public QObject
{
    Q_OBJECT

public:
    FileListModel(ViewerModel &viewer, GridModel &grid, PictureSource &source, IntentQueue &intents,
        QObject *parent = nullptr);
    ~FileListModel() override;

    // Intents, in the window's queue.
    // Shows the first readable one of the dropped files, which then replace the list. A drop of which no
    // file can be taken changes nothing; a notice says so, and says when a drop had more files than the
    // list holds (the first ones are kept). A drop that comes while an earlier one is read waits for it:
    // the later drop stands if it holds a readable file, the earlier one's outcome otherwise.
    void takeDrop(QList<ListedFile> files);
    // The first readable file of the list, shown from its first cell; the grid boxes unlock.
    void firstFile();
    // The file buttons: a step that takes a file shows it from its first cell.
    void showNextFile();
    void showPreviousFile();

    // One step forward or back, loading the file but neither cutting nor showing it; `done` then says
    // whether a file was taken. A failed step leaves FileNum, and all that is shown, on the file that was
    // current. For the intent that runs now, which waits until `done` has run.
    using Done = std::function<void(bool taken)>;
    void nextFile(Done done);
    void previousFile(Done done);

    // Whether an animation's frames are its cells (see ViewerModel::framesAsCells()). An intent: the file
    // shown is cut again, and read again first (alone) when it was read without its frames; the cell index
    // stays where it exists.
    void showFramesAsCells(bool on);

    // The bytes of pictures held at most for the read-ahead: those of the file shown (its picture, and its
    // frames where they were read) and those of the files read ahead together (see Neighbours).
    static constexpr qint64 AheadBudget = Neighbours::Budget;

    // Whether a file has been taken since the start: from then on the step and file controls are usable.
    [[nodiscard]] bool hasFile() const { return m_hasFile; }

Q_SIGNALS:
    // The path of the file taken, for the status bar; a null text while no file has been taken.
    void statusTextChanged(const QString &text);
    // The first file was taken.
    void hasFileChanged(bool hasFile);
    // A drop, a file button or the reset took a file and showed it from its first cell, in the intent
    // that runs now.
    void fileShown();
    // A short notice about a drop or a long search, for a balloon at the thumbnail; an empty text when the
    // notice of a search in progress is over.
    void dropNotice(const QString &text);

private:
    using OnFound = std::function<void(const PictureSource::Result &result)>;

    // The step's reading: what it asks, what it has shown meanwhile, and what follows its outcome.
    struct Step
    {
        PictureSource::Request request;
        int previewed = -1; // the entry whose first cell is on screen
        bool progressShown = false;
        OnFound onFound;
        std::function<void()> resume;
    };
    // The reading of the source under way: its token tells its answers from those of a reading that has
    // ended or was cancelled, its number is the source's, for cancel().
    struct SourceReading
    {
        quint64 token = 0;
        quint64 number = 0;
    };

    // The one place the reading's state (files/readingstate.h) changes.
    void enter(ReadingState next);

    // Steps.
    [[nodiscard]] PictureSource::Request stepRequest(PictureSource::Direction direction) const;
    void beginStep(PictureSource::Request request, OnFound onFound);
    void searchForStep();
    void waitForReadAhead();
    void checkReadAheadStamps(Neighbours::Neighbour &served);
    void stampsChecked(Neighbours::Neighbour &served, bool unchanged);
    void endStep(const PictureSource::Result &found);
    void restoreScreen();

    // The read-ahead.
    void readAhead(PictureSource::Direction direction);
    [[nodiscard]] qint64 shownBytes() const;
    void readAheadDone(const PictureSource::Result &found);
    void dropReadAhead();

    // The source's readings.
    [[nodiscard]] quint64 beginSourceReading();
    void noteSourceNumber(quint64 token, quint64 number);
    [[nodiscard]] bool isCurrentReading(quint64 token) const
    {
        return token != 0 && m_reading.token == token;
    }
    void endSourceReading() { m_reading = {}; }
    void cancelSourceReading();

    // What a step that takes a file changes.
    void step(PictureSource::Direction direction, Done done);
    void showStep(PictureSource::Direction direction); // an intent: the file buttons' step
    void adoptPicture(const PictureSource::Result &found);
    void makeCurrent(qint16 index);
    void showPath();

    ViewerModel &m_viewer;
    GridModel &m_grid;
    PictureSource &m_source;
    IntentQueue &m_intents;
    bool m_hasFile = false;
    QString m_statusText;
    QImage m_previous; // the picture a take replaced, let go once nothing shows it
    quint64 m_lastToken = 0;
    quint64 m_listGeneration = 0;
    ReadingState m_state = ReadingState::Idle;
    std::optional<Step> m_step; // in the states with a step
    Neighbours m_ahead {m_source}; // not empty in the states with a read-ahead
    // The way the user goes, as the last step went: the neighbour on the other side goes first when the
    // budget is short.
    PictureSource::Direction m_towards = PictureSource::Direction::Forward;
    SourceReading m_reading;
    HeldStepCells m_stepCells {m_viewer, m_intents, m_source}; // while a step's first cell shows
};
