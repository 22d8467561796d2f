#pragma once

#include "files/threadedpicturesource.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <optional>

class QThread;

// What the tests of the threaded picture source share: their files, a slow loader and a record of what a
// search's handlers were told.

// A JPEG of `size` whose 4 x 4 cells each have a colour of their own, saved in `dir` as `name`.
QByteArray jpegFile(const QTemporaryDir &dir, const QString &name, QSize size);
ListedFile listed(const QByteArray &path);
PictureSource::Request fromStart(const QList<ListedFile> &files, std::optional<CellGrid> grid = {});
// A 64 x 64 picture that notes the thread its pixels are freed on.
QImage pictureNotingItsFree(std::atomic<QThread *> &freedOn);

// A loader that takes its time, as a large decode does, and counts the loads under way.
struct SlowLoad
{
    int ms = 300;
    // Once set, the load waits until it is true (20 s at most) instead of for `ms`.
    std::shared_ptr<std::atomic_bool> until;
    std::shared_ptr<std::atomic_int> running = std::make_shared<std::atomic_int>(0);
    PictureLoader::Status verdict =
        PictureLoader::Status::Loaded; // InvalidPicture: refuses every file after reading it whole

    [[nodiscard]] ThreadedPictureSource::CancellableLoad load() const;
};

// What the handlers of one search were told, in order.
struct Told
{
    QStringList events;
    PictureSource::Result result;
    QImage cell;
    QThread *thread = nullptr;
    bool done = false;

    [[nodiscard]] PictureSource::Handlers handlers();
};
