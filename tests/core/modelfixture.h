#pragma once

#include "files/filelistmodel.h"
#include "playback/playbackmodel.h"
#include "viewer/gridmodel.h"
#include "viewer/viewermodel.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

using Status = PictureLoader::Status;

namespace modelfixture {

// Every cell of the test pictures is this many pixels square.
constexpr int CellSize = 6;

// A picture of columns x rows flat cells. Red is the file's number + 1, green the cell's index in reading
// order, blue 255, so that one pixel says which file and which cell it belongs to.
inline QImage gridPicture(int file, int columns = 4, int rows = 4)
{
    QImage picture(columns * CellSize, rows * CellSize, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(file + 1, (y / CellSize) * columns + x / CellSize, 255));
    }
    return picture;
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

// A loader that answers from a table of outcomes by path, and records what it was asked to read.
struct FakeLoader
{
    QHash<QByteArray, PictureLoader::Result> results;
    QList<QByteArray> loads;

    PictureLoader::Result operator()(const QByteArray &nativePath)
    {
        loads.append(nativePath);
        return results.value(nativePath, {Status::InvalidPicture, {}});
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

// The four models wired together as the window wires them, reading files through a fake loader, with the
// black start-up picture in place and spies on what the window would be told.
struct Models
{
    modelfixture::FakeLoader loader;
    ViewerModel viewer;
    GridModel grid {viewer};
    FileListModel files {viewer, grid, [this](const QByteArray &path) {
                             return loader(path);
                         }};
    PlaybackModel playback {viewer, grid, files};

    QSignalSpy shown {&viewer, &ViewerModel::cellShown};
    QSignalSpy counters {&viewer, &ViewerModel::countersChanged};
    QSignalSpy pictures {&viewer, &ViewerModel::pictureChanged};
    QSignalSpy status {&files, &FileListModel::statusTextChanged};
    QSignalSpy notices {&files, &FileListModel::dropNotice};

    Models()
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
};
