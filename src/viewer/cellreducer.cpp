#include "viewer/cellreducer.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The picture averaged over blocks of factor x factor pixels, a band of lines at a time; null once
// `cancelled` is set. For the formats the loader holds pictures in, and the 32-bit ones. Each channel is
// averaged premultiplied, which is right for colours of differing alpha: a band of unpremultiplied pixels is
// premultiplied first, a band's copy at a time, and the picture made is premultiplied. A band of 24-bit
// pixels is widened to 32 bits the same way, and the picture made is 32-bit RGB.
QImage averageBlocks(const QImage &pixels, int factor, const std::atomic_bool &cancelled)
{
    const int width = pixels.width() / factor;
    const int height = pixels.height() / factor;
    QImage::Format averaged = pixels.format();
    if (averaged == QImage::Format_ARGB32)
        averaged = QImage::Format_ARGB32_Premultiplied;
    else if (averaged == QImage::Format_RGB888)
        averaged = QImage::Format_RGB32;
    const bool converts = averaged != pixels.format();
    QImage reduced(width, height, averaged);
    if (reduced.isNull())
        return {};
    // Qt averages whole blocks when it reduces by a whole factor: a band of lines reduced alone gives the
    // lines it gives within the whole, and the work can stop between bands.
    // About a megapixel of the cell a band: some milliseconds.
    const int bandLines = std::max(1, int((qint64(1) << 20) / (qint64(pixels.width()) * factor)));
    for (int y = 0; y < height; y += bandLines) {
        if (cancelled.load(std::memory_order_relaxed))
            return {};
        const int lines = std::min(bandLines, height - y);
        QImage band(pixels.constScanLine(y * factor), width * factor, lines * factor, pixels.bytesPerLine(),
            pixels.format());
        if (converts)
            band = band.convertToFormat(averaged); // a copy: `pixels` is the cell's
        const QImage small = band.scaled(width, lines, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (int line = 0; line < lines; ++line)
            std::memcpy(reduced.scanLine(y + line), small.constScanLine(line), std::size_t(width) * 4);
    }
    return reduced;
}

} // namespace

CellReducer::CellReducer(QObject *parent)
    : QObject(parent)
{ }

// A reduction still running keeps its own copy of the picture, and ends at its next band once told to; its
// watcher goes with this object, and with it the picture it was to hand over.
CellReducer::~CellReducer()
{
    m_cancelled->store(true);
}

QImage CellReducer::reduce(const Cell &cell, QSize size, const std::atomic_bool &cancelled)
{
    const QImage &source = cell.source;
    const QRect rect = cell.rect.intersected(source.rect());
    if (rect.isEmpty() || size.isEmpty())
        return {};
    QImage pixels;
    if (source.depth() % 8 == 0) {
        // The rectangle's lines read in place, without the rest of the picture: the image reads the
        // source's memory, which `source` keeps alive meanwhile.
        const uchar *first = source.constScanLine(rect.y()) + rect.x() * (source.depth() / 8);
        pixels = QImage(first, rect.width(), rect.height(), source.bytesPerLine(), source.format());
        if (source.colorCount() > 0)
            pixels.setColorTable(source.colorTable());
    } else {
        pixels = source.copy(rect); // pixels packed within a byte: rarely seen, and copied
    }
    // A cell many times the size asked for is first averaged over blocks, line by line, so that the work
    // can stop between lines; the smooth reduction then starts from at least twice the size.
    const int factor = std::min(pixels.width() / (2 * size.width()), pixels.height() / (2 * size.height()));
    const bool averages = pixels.format() == QImage::Format_RGB888 || pixels.format() == QImage::Format_RGB32
        || pixels.format() == QImage::Format_ARGB32 || pixels.format() == QImage::Format_ARGB32_Premultiplied;
    if (factor >= 2 && averages) {
        pixels = averageBlocks(pixels, factor, cancelled);
        if (pixels.isNull())
            return {};
    }
    // Qt reduces 24-bit pixels by sampling them rather than averaging them: a cell of the held opaque format
    // not averaged above (less than four times the size asked for) is widened to 32 bits first, a copy.
    if (pixels.format() == QImage::Format_RGB888)
        pixels = pixels.convertToFormat(QImage::Format_RGB32);
    return pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

CellReducer::Key CellReducer::keyOf(const Cell &cell, QSize size)
{
    return {cell.source.cacheKey(), cell.rect, size};
}

bool CellReducer::isLarge(const Cell &cell)
{
    return qint64(cell.rect.width()) * cell.rect.height() > AsidePixels;
}

void CellReducer::request(const Cell &cell, QSize size)
{
    if (cell.source.isNull() || size.isEmpty() || !isLarge(cell))
        return;
    const Key key = keyOf(cell, size);
    if (isKept(key))
        return;
    if (m_running == key) {
        // Asked for again after a withdrawal: the picture in the making is wanted after all.
        m_wanted = m_runningGeneration;
        m_waiting.reset();
    } else if (m_running) {
        m_wanted = 0;
        m_waiting = Request {cell, size};
    } else {
        start({cell, size});
    }
}

QImage CellReducer::reduced(const Cell &cell, QSize size)
{
    const Key key = keyOf(cell, size);
    if (isKept(key))
        return m_kept;
    if (isLarge(cell)) {
        request(cell, size);
        return {};
    }
    withdraw();
    m_kept = reduce(cell, size, *m_cancelled);
    m_keptKey = key;
    return m_kept;
}

QImage CellReducer::lastOf(const Cell &cell) const
{
    const bool same = m_keptKey.picture == cell.source.cacheKey() && m_keptKey.rect == cell.rect;
    return same ? m_kept : QImage();
}

void CellReducer::withdraw()
{
    m_wanted = 0;
    m_waiting.reset();
}

void CellReducer::forget()
{
    withdraw();
    m_kept = QImage();
    m_keptKey = {};
}

void CellReducer::start(const Request &request)
{
    const Key key = keyOf(request.cell, request.size);
    const quint64 generation = ++m_generations;
    m_running = key;
    m_runningGeneration = generation;
    m_wanted = generation;

    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, key] {
        watcher->deleteLater();
        finished(generation, key, watcher->result());
    });
    auto promise = std::make_shared<QPromise<QImage>>();
    watcher->setFuture(promise->future());
    // On a thread of Qt's own pool, Qt reduces the picture on that one thread. Elsewhere it would spread
    // the work over every thread of that pool and leave the window's thread waiting for a processor.
    QThreadPool::globalInstance()->start([promise, request, cancelled = m_cancelled] {
        promise->start();
        promise->addResult(reduce(request.cell, request.size, *cancelled));
        promise->finish();
    });
}

void CellReducer::finished(quint64 generation, const Key &key, const QImage &picture)
{
    m_running.reset();
    const bool wanted = generation == m_wanted;
    if (wanted) {
        m_kept = picture;
        m_keptKey = key;
        m_wanted = 0;
    }
    if (m_waiting) {
        const Request next = *std::exchange(m_waiting, std::nullopt);
        start(next);
    }
    if (wanted)
        Q_EMIT ready();
}
