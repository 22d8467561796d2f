#pragma once

#include "files/picturesource.h"
#include "viewer/viewerstate.h"

#include <QObject>

#include <functional>
#include <optional>

class GridModel;
class ViewerModel;

// The file list's rules: the dropped files, and the current file among them. After a drop or a reset the
// first readable file is shown from its first cell; the file buttons and playback step forward and back,
// passing over files that are no pictures. It reads files through a picture source, which may read them
// off the window's thread: an intent that reads holds back the intents behind it in the viewer's queue
// until its file is taken, and meanwhile the first cell of the file being read may show as a preview.
// While playing, it reads the next file ahead. It reads no widget.
class FileListModel : public QObject
{
    Q_OBJECT

public:
    FileListModel(ViewerModel &viewer, GridModel &grid, PictureSource &source, QObject *parent = nullptr);
    ~FileListModel() override;

    // Intents, in the viewer's queue.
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
    // shown is cut again, and read again first when it was read without its frames.
    void showFramesAsCells(bool on);

    // While on (during playback) the file that a step forward would take is read ahead of that step.
    void setReadingAhead(bool on);

    // Whether a file has been taken since the start: from then on the step and file controls are usable.
    [[nodiscard]] bool hasFile() const { return m_hasFile; }

Q_SIGNALS:
    // The path of the file taken, for the status bar; a null text while no file has been taken.
    void statusTextChanged(const QString &text);
    // The first file was taken.
    void hasFileChanged(bool hasFile);
    // A short notice about a drop or a long search, for a balloon at the thumbnail; an empty text when the
    // notice of a search in progress is over.
    void dropNotice(const QString &text);

private:
    using Then = std::function<void(const PictureSource::Result &result)>;

    // The reading the running intent waits for.
    struct Step
    {
        quint64 token = 0; // tells this step's answers from those of a reading cancelled
        quint64 reading = 0; // the source's search or check under way
        PictureSource::Request request;
        int previewed = -1; // the entry whose first cell is on screen
        bool progressShown = false;
        Then then;
        std::function<void()> resume;
    };
    // The search forward from FileNum, done before playback needs it.
    struct ReadAhead
    {
        quint64 token = 0;
        quint64 reading = 0;
        quint64 listGeneration = 0;
        qint16 from = 0;
        std::optional<PictureSource::Result> result;
        quint64 waitingStep = 0;
        bool frames = false;
    };

    [[nodiscard]] PictureSource::Request request(PictureSource::Direction direction) const;
    void read(PictureSource::Request request, Then then);
    void startSearch(quint64 token);
    void finishStep(const PictureSource::Result &result);
    [[nodiscard]] bool isCurrent(quint64 token) const { return m_step && m_step->token == token; }
    void restoreScreen();

    [[nodiscard]] bool readAheadMatches(const PictureSource::Request &request) const;
    void useReadAhead(quint64 token);
    void startReadAhead();
    void readAheadDone(quint64 token, const PictureSource::Result &result);
    void cancelReadAhead();

    void step(PictureSource::Direction direction, Done done);
    void apply(const PictureSource::Result &result);
    void take(qint16 index);
    void showPath();

    ViewerModel &m_viewer;
    GridModel &m_grid;
    PictureSource &m_source;
    bool m_hasFile = false;
    QString m_statusText;
    QImage m_previous; // the picture a take replaced, let go once nothing shows it
    quint64 m_lastToken = 0;
    quint64 m_listGeneration = 0;
    std::optional<Step> m_step;
    std::optional<ReadAhead> m_ahead;
    bool m_readingAhead = false;
};
