#pragma once

#include "files/filelistmodel.h"
#include "files/filesearch.h"
#include "gridpicture.h"
#include "intents/intentqueue.h"
#include "playback/playbackmodel.h"
#include "viewer/gridmodel.h"
#include "viewer/viewermodel.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <algorithm>

using Status = PictureLoader::Status;

// The three outcomes of a load, as the tables of the model tests write them.
constexpr Status L = Status::Loaded;
constexpr Status I = Status::InvalidPicture;
constexpr Status O = Status::OtherFailure;

namespace modelfixture {

// Every cell of the test pictures is this many pixels square.
constexpr int CellSize = 6;

// A picture of columns x rows flat cells. Red is the file's number + 1, green the cell's index in reading
// order, blue 255, so that one pixel says which file and which cell it belongs to.
inline QImage gridPicture(int file, int columns = 4, int rows = 4)
{
    return gridpicture::drawPixels(
        {.columns = columns, .rows = rows, .cell = {CellSize, CellSize}}, gridpicture::numbered(file));
}

// The black picture the thumbnail holds before any file has loaded.
inline QImage startPicture()
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::black);
    return picture;
}

// What a cell shows at its top-left pixel: "f2c5" for cell 5 of file 2's picture, "start" for the black
// start-up picture, "empty" for a cell without pixels.
inline QString describe(const Cell &cell)
{
    if (cell.rect.isEmpty())
        return QStringLiteral("empty");
    const QRgb pixel = cell.source.pixel(cell.rect.topLeft());
    if (qBlue(pixel) != 255)
        return QStringLiteral("start");
    return u'f' % QString::number(qRed(pixel) - 1) % u'c' % QString::number(qGreen(pixel));
}

// A loader that answers from a table of outcomes by path, and records what it was asked to read. Files
// have the stamps of `stamps` (a regular file of no size by default): a test changes one to stand for a
// change on disk.
struct FakeLoader
{
    QHash<QByteArray, PictureLoader::Result> results;
    QHash<QByteArray, FileStamp> stamps;
    QList<QByteArray> loads;

    PictureLoader::Result operator()(const QByteArray &nativePath)
    {
        loads.append(nativePath);
        return results.value(nativePath, {Status::InvalidPicture, {}});
    }
    [[nodiscard]] FileStamp stampOf(const QByteArray &nativePath) const
    {
        return stamps.value(nativePath, {true, 0, 0});
    }
    [[nodiscard]] PictureSource::Result search(const PictureSource::Request &request)
    {
        // Frames come only where they are asked for, as the loader reads them only then.
        return filesearch::run(
            request,
            [this, frames = request.frames](const QByteArray &path) {
                PictureLoader::Result result = (*this)(path);
                if (!frames)
                    result.frames.reset();
                return result;
            },
            [this](const QByteArray &path) { return stampOf(path); });
    }
    [[nodiscard]] bool unchanged(const QList<PictureSource::Read> &reads) const
    {
        return std::all_of(reads.begin(), reads.end(),
            [this](const PictureSource::Read &read) { return stampOf(read.nativePath) == read.stamp; });
    }
};

// A picture source that reads through the fake loader on the caller's thread: every search and check has
// ended when its call returns.
struct SyncSource : PictureSource
{
    FakeLoader &loader;
    QList<PictureSource::Request> searches; // every search started, in order
    QList<PictureSource::Result> answers; // the outcome of each of them
    int checks = 0;
    int releases = 0;
    QList<QImage> released; // every picture let go, in order; its data held here alone once nothing shows it
    quint64 last = 0;

    explicit SyncSource(FakeLoader &fake)
        : loader(fake)
    { }
    quint64 search(Request request, Handlers handlers) override
    {
        searches.append(request);
        answers.append(loader.search(request));
        handlers.done(answers.last());
        return ++last;
    }
    quint64 check(QList<Read> reads, std::function<void(bool)> done) override
    {
        ++checks;
        done(loader.unchanged(reads));
        return ++last;
    }
    void cancel(quint64) override { }
    void release(QImage picture) override
    {
        ++releases;
        released.append(std::move(picture));
    }
};

// A picture source whose searches wait until the test answers them, as a source reading on threads of
// its own does: meanwhile the window goes on giving intents.
struct HeldSource : PictureSource
{
    struct Held
    {
        quint64 id;
        Request request;
        Handlers handlers;
    };
    FakeLoader &loader;
    QList<Held> held; // searches started and not yet answered, oldest first
    QList<quint64> cancelled;
    struct Ask
    {
        quint64 reading;
        int index;
        cellforesight::Target at;
    };
    QList<Ask> asks; // every cell asked for, in order
    QList<QImage> released; // every picture let go of, in order
    quint64 last = 0;
    std::function<void(const Request &request)> started = [](const Request &) {
    };

    explicit HeldSource(FakeLoader &fake)
        : loader(fake)
    { }
    quint64 search(Request request, Handlers handlers) override
    {
        started(request);
        held.append({++last, std::move(request), std::move(handlers)});
        return last;
    }
    quint64 check(QList<Read> reads, std::function<void(bool)> done) override
    {
        done(loader.unchanged(reads));
        return ++last;
    }
    void cancel(quint64 reading) override
    {
        cancelled.append(reading);
        held.removeIf([reading](const Held &search) { return search.id == reading; });
    }
    void release(QImage picture) override { released.append(std::move(picture)); }
    void askCell(quint64 reading, int index, cellforesight::Target at) override
    {
        asks.append({reading, index, at});
    }

    // Answers the oldest search held (or the one at `index`), through the fake loader.
    void finish(qsizetype index = 0)
    {
        const Held search = held.takeAt(index);
        search.handlers.done(loader.search(search.request));
    }
};

inline QByteArray pathOf(int index)
{
    return "f" + QByteArray::number(index);
}

inline QString shownPathOf(int index)
{
    return QStringLiteral("/drop/f") % QString::number(index) % QStringLiteral(".png");
}

} // namespace modelfixture

// The four models wired together as the window wires them, reading files through a fake loader and the
// source, with the black start-up picture in place and spies on what the window would be told.
template<typename Source>
struct ModelsOver
{
    modelfixture::FakeLoader loader;
    Source source {loader};
    IntentQueue intents;
    ViewerModel viewer {intents};
    GridModel grid {viewer, intents};
    FileListModel files {viewer, grid, source, intents};
    PlaybackModel playback {viewer, grid, files, intents};

    QSignalSpy shown {&viewer, &ViewerModel::cellShown};
    QSignalSpy counters {&viewer, &ViewerModel::countersChanged};
    QSignalSpy pictures {&viewer, &ViewerModel::pictureChanged};
    QSignalSpy status {&files, &FileListModel::statusTextChanged};
    QSignalSpy notices {&files, &FileListModel::dropNotice};

    ModelsOver()
    {
        viewer.setPicture(modelfixture::startPicture());
        clearSpies();
    }

    // Entries "f0", "f1", ... of a drop with the given outcomes; each picture that loads is columns x rows
    // cells.
    QList<ListedFile> list(const QList<Status> &outcomes, int columns = 4, int rows = 4)
    {
        QList<ListedFile> entries;
        for (int i = 0; i < outcomes.size(); ++i) {
            const QByteArray path = modelfixture::pathOf(i);
            PictureLoader::Result result {outcomes.at(i), {}};
            if (result.status == Status::Loaded)
                result.picture = modelfixture::gridPicture(i, columns, rows);
            loader.results.insert(path, result);
            entries.append({path, modelfixture::shownPathOf(i)});
        }
        return entries;
    }

    void drop(const QList<Status> &outcomes, int columns = 4, int rows = 4)
    {
        files.takeDrop(list(outcomes, columns, rows));
    }

    // The counts in the boxes, as the next cut reads them; cutting is left to whoever cuts next.
    void setGridTexts(const QString &columns, const QString &rows)
    {
        viewer.setColumnsText(columns);
        viewer.setRowsText(rows);
    }

    void clearSpies()
    {
        shown.clear();
        counters.clear();
        pictures.clear();
        status.clear();
        notices.clear();
        loader.loads.clear();
    }

    // The cell last shown, described as by describe(), and the two counters last written.
    [[nodiscard]] QString lastShown() const
    {
        return shown.isEmpty() ? QString() : modelfixture::describe(shown.last().at(0).value<Cell>());
    }
    [[nodiscard]] QString lastCounters() const
    {
        return counters.isEmpty()
            ? QString()
            : counters.last().at(0).toString() % u' ' % counters.last().at(1).toString();
    }
    // Both in one text: "f2c0 1/16 3/3".
    [[nodiscard]] QString screen() const { return lastShown() % u' ' % lastCounters(); }

    [[nodiscard]] const ViewerState &state() const { return viewer.state(); }

    // FileListModel::nextFile with a source that has answered by the time it returns.
    bool nextFile()
    {
        bool taken = false;
        files.nextFile([&taken](bool took) { taken = took; });
        return taken;
    }
};

using Models = ModelsOver<modelfixture::SyncSource>;
using HeldModels = ModelsOver<modelfixture::HeldSource>;
