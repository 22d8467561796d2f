#pragma once

#include "reading/filestamp.h"
#include "reading/pictureloader.h"
#include "viewer/cellforesight.h"
#include "viewer/cellgrid.h"
#include "viewer/pictureclip.h"
#include "viewer/viewerstate.h"

#include <QImage>
#include <QList>

#include <functional>
#include <optional>

// Where the file list reads its files: the searches of FileStepper, each file read by the picture loader,
// done by the source, off the window's thread or on it. Its answers come on the thread that asked,
// through the handlers given, never after the reading was cancelled.
class PictureSource
{
public:
    using Load = std::function<PictureLoader::Result(const QByteArray &nativePath)>;
    using Stamp = std::function<FileStamp(const QByteArray &nativePath)>;

    enum class Direction {
        FromStart, // FileStepper::findFirst over `files`
        Forward, // FileStepper::next from fileNum
        Backward, // FileStepper::previous from fileNum
        Current, // the entry at fileNum alone, read again
    };

    struct Request
    {
        Direction direction = Direction::FromStart;
        QList<ListedFile> files;
        qint16 fileMax = 0; // the entries of `files` counted (FileMax)
        qint16 fileNum = 0; // where a step starts
        // The grid of the cut that will follow: where the file taken allows it, its first cell is decoded
        // by itself and handed over before the whole picture.
        std::optional<CellGrid> firstCell;
        // Whether the frames of an animation are read too (PictureLoader::Options::frames).
        bool frames = false;
    };

    // An entry read during a search, with its stamp from just before it was read.
    struct Read
    {
        QByteArray nativePath;
        FileStamp stamp;
    };

    struct Result
    {
        int index = -1; // the entry taken, -1 when every entry tried was passed over
        PictureLoader::Result loaded; // the outcome of the entry taken
        QList<Read> reads;
    };

    struct Handlers
    {
        // Now and then during a long search: the entry being read.
        std::function<void(int index)> reached;
        // Before its whole picture: the first cell of the entry being read, alone, as the cut will show it.
        std::function<void(int index, const QImage &cell)> firstCell;
        // A cell asked for by askCell(), decoded by itself as the first cell was, before the whole picture.
        std::function<void(int index, cellforesight::Target at, const QImage &cell)> cell;
        // A cell told apart before (the first, or one asked for) once the decode of the whole picture has
        // passed its last line, or a cell asked for whose lines it has passed: its rectangle in the lines
        // of the whole picture decoded so far, which share the whole picture's memory, so that the one
        // decoded apart can go. The same pixels.
        std::function<void(int index, cellforesight::Target at, const Cell &cell)> cellInPicture;
        // Then the whole picture at a reduced scale, for the thumbnail.
        std::function<void(int index, const QImage &picture)> smallPicture;
        // The entry whose first cell came is not taken after all: the search goes on past it.
        std::function<void(int index)> refused;
        std::function<void(const Result &result)> done;
    };

    virtual ~PictureSource() = default;

    // Starts a search and returns its number, for cancel().
    virtual quint64 search(Request request, Handlers handlers) = 0;
    // Whether every file still has the stamp it was read with.
    virtual quint64 check(QList<Read> reads, std::function<void(bool unchanged)> done) = 0;
    // Asks the search under way for another cell of the entry whose first cell came, of the grid given,
    // decoded by itself as the first cell was: for the steps held behind the reading. It comes through
    // Handlers::cell unless the entry's whole picture comes first, or the cell is too large a part of the
    // picture; an ask made before the last one came replaces it. A source that decodes no cells apart
    // ignores it.
    virtual void askCell(quint64 reading, int index, cellforesight::Target at)
    {
        Q_UNUSED(reading);
        Q_UNUSED(index);
        Q_UNUSED(at);
    }
    // No handler of the reading runs any more; a decode under way ends on its own.
    virtual void cancel(quint64 reading) = 0;
    // Lets go of a picture away from the window's thread: returning a large picture's memory takes
    // milliseconds.
    virtual void release(QImage picture) = 0;
    // The same for the frames of an animation, all at once; a source on the window's thread lets them go.
    virtual void releaseFrames(Frames frames) { Q_UNUSED(frames); }
    // Both of a load's outcome.
    void releaseLoaded(PictureLoader::Result loaded)
    {
        release(std::move(loaded.picture));
        releaseFrames(std::move(loaded.frames).value_or(Frames()));
    }
};
