#pragma once

#include "background/backgroundwork.h"
#include "files/askedcells.h"
#include "files/cellgate.h"
#include "files/picturesource.h"
#include "reading/firstcell.h"

#include <QHash>
#include <QObject>

#include <atomic>
#include <memory>

// The picture source of the window: every search runs on a reading thread of the window's background
// work, one at a time; the first cell of a file being read is decoded beside it, and stamps are
// checked and pictures let go on helper threads. The threads never wait for the window: their answers are
// posted to it. Cancelling a search, or destroying the source, sets its flag: the decode under way ends at
// its next read of the file and keeps nothing of the source.
class ThreadedPictureSource : public QObject, public PictureSource
{
    Q_OBJECT

public:
    // A load with the options of PictureLoader: it ends at its next read of the file once the search's
    // flag (Options::cancelled) is set, reads the frames of an animation where asked, and tells the
    // lines of the whole picture decoded so far where it can.
    using CancellableLoad =
        std::function<PictureLoader::Result(const QByteArray &nativePath, const PictureLoader::Options &)>;

    explicit ThreadedPictureSource(
        BackgroundWork &work, CancellableLoad load = defaultLoad(), QObject *parent = nullptr);
    ~ThreadedPictureSource() override;

    quint64 search(Request request, Handlers handlers) override;
    quint64 check(QList<Read> reads, std::function<void(bool unchanged)> done) override;
    void askCell(quint64 reading, int index, cellforesight::Target at) override;
    void cancel(quint64 reading) override;
    void release(QImage picture) override;
    void releaseFrames(Frames frames) override;

    [[nodiscard]] static CancellableLoad defaultLoad();

private:
    class Channel;
    class Releases;
    // What a thread of one search holds: the way back, the search's number and whether it was cancelled.
    struct Work
    {
        std::shared_ptr<Channel> channel;
        quint64 id = 0;
        std::shared_ptr<std::atomic_bool> cancelled;
        BackgroundWork *owner = nullptr;
        std::shared_ptr<Releases> releases;
        std::shared_ptr<AskedCells> asks;
    };
    struct Search
    {
        Handlers handlers;
        std::shared_ptr<std::atomic_bool> cancelled;
        std::shared_ptr<AskedCells> asks;
    };

    // The first cell's plan, and which cell of the grid it is.
    struct First
    {
        firstcell::Plan plan;
        cellforesight::Target at;
    };

    static void runSearch(const Work &work, const Request &request, const CancellableLoad &load);
    // The first cell decoded and posted; false where it was not (cancelled, refused, or the gate shut).
    static bool runFirstCell(const Work &work, int index, const QByteArray &path, const First &first,
        const std::shared_ptr<CellGate> &gate);
    // The lines of the entry's whole picture decoded so far, kept in its gate; the cell last posted apart
    // posted again from them once they hold it.
    static void takeLines(const Work &work, int index, CellGate &gate, const QImage &lines);
    static void runSmallPicture(const Work &work, int index, const QByteArray &path,
        const firstcell::Plan &plan, const std::shared_ptr<CellGate> &gate);

    void deliverReached(quint64 id, int index);
    void deliverFirstCell(quint64 id, int index, const QImage &cell);
    void deliverCell(quint64 id, int index, cellforesight::Target at, const QImage &cell);
    void deliverCellInPicture(quint64 id, int index, cellforesight::Target at, const Cell &cell);
    void deliverSmallPicture(quint64 id, int index, const QImage &picture);
    void deliverRefused(quint64 id, int index);
    void deliverDone(quint64 id, Result result);
    void deliverCheck(quint64 id, bool unchanged);

    BackgroundWork &m_work;
    CancellableLoad m_load;
    std::shared_ptr<Channel> m_channel;
    std::shared_ptr<Releases> m_releases;
    quint64 m_lastReading = 0;
    QHash<quint64, Search> m_searches;
    QHash<quint64, std::function<void(bool)>> m_checks;
};
