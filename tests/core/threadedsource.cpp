/*
 * Makes the inputs for searches over picture files and records what comes out. JPEGs of coloured
 * cells become listed files and a request, SlowLoad stands in for the loader with a delay before
 * the real decode, and Told turns the handler calls into a list of events.
 */
#include "threadedsource.h"

#include "gridpicture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPainter>
#include <QThread>

using namespace Qt::StringLiterals;

QByteArray jpegFile(const QTemporaryDir &dir, const QString &name, QSize size)
{
    const QSize cell = size / 4;
    const QImage picture = gridpicture::draw(
        {.cell = cell, .remainder = size - cell * 4}, [](QPainter &painter, int n, const QRect &frame) {
            // Even n = 16 gives hue 352, within the 0 to 359 that fromHsv takes, so no two cells
            // share a hue.
            painter.fillRect(frame, QColor::fromHsv(n * 22, 200, 200));
        });
    return QFile::encodeName(gridpicture::save(dir, name, picture, 90));
}

ListedFile listed(const QByteArray &path)
{
    return {path, QString::fromUtf8(path)};
}

PictureSource::Request fromStart(const QList<ListedFile> &files, std::optional<CellGrid> grid)
{
    return {PictureSource::Direction::FromStart, files, qint16(files.size()), 0, grid};
}

// A 64 x 64 picture that notes the thread its pixels are freed on.
QImage pictureNotingItsFree(std::atomic<QThread *> &freedOn)
{
    struct Pixels
    {
        std::atomic<QThread *> *freedOn;
        uchar data[64 * 64 * 4] {};
    };
    auto *pixels = new Pixels {&freedOn};
    // QImage neither copies nor owns this buffer: it runs the cleanup when the last image sharing
    // it goes, on that thread. `freedOn` must outlive them all.
    return QImage(
        pixels->data, 64, 64, QImage::Format_RGB32,
        [](void *info) {
            auto *owned = static_cast<Pixels *>(info);
            *owned->freedOn = QThread::currentThread();
            delete owned;
        },
        pixels);
}

ThreadedPictureSource::CancellableLoad SlowLoad::load() const
{
    // Captured by value, so the load may outlive this SlowLoad; the copies still share `running`
    // and `until` through their pointers.
    return [*this](const QByteArray &path, const PictureLoader::Options &) {
        ++*running;
        if (until) {
            QDeadlineTimer limit(20000);
            while (!until->load() && !limit.hasExpired())
                QThread::msleep(1);
        } else {
            QThread::msleep(ulong(ms));
        }
        PictureLoader::Result result = PictureLoader::load(path);
        // Replaced only after the real load, so a refusal costs as much time as a success.
        if (verdict == PictureLoader::Status::InvalidPicture)
            result = {PictureLoader::Status::InvalidPicture, {}};
        --*running;
        return result;
    };
}

PictureSource::Handlers Told::handlers()
{
    // The handlers hold `this`: the Told must stay in place while they can be called.
    PictureSource::Handlers h;
    h.reached = [this](int index) {
        events << u"reached %1"_s.arg(index);
    };
    h.firstCell = [this](int index, const QImage &image) {
        events << u"cell %1"_s.arg(index);
        cell = image;
    };
    h.smallPicture = [this](int index, const QImage &) {
        events << u"small %1"_s.arg(index);
    };
    h.refused = [this](int index) {
        events << u"refused %1"_s.arg(index);
    };
    h.done = [this](const PictureSource::Result &found) {
        events << u"done %1"_s.arg(found.index);
        result = found;
        thread = QThread::currentThread();
        done = true;
    };
    return h;
}
