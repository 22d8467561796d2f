#pragma once

#include "viewer/pictureclip.h"

#include <QImage>
#include <QObject>
#include <QRect>

#include <atomic>
#include <memory>
#include <optional>

// Smoothly reduced pictures of cells, for the cell view. A small cell is reduced when its picture is asked
// for, on the caller's thread; a large one on a thread of Qt's global pool, from a shared copy of the
// picture, so that the caller never waits for it. One reduced picture is kept, the last one made, and at
// most one more is being made: a request made while a reduction runs waits for that one to end, replacing
// any request that waited before it. What a reduction makes is dropped unless it is still what was asked
// for last: a newer request, a withdrawal or another cell supersedes it.
class CellReducer : public QObject
{
    Q_OBJECT

public:
    // Cells of more pixels than this are reduced aside; reducing one this large takes about 15 ms.
    static constexpr qint64 AsidePixels = qint64(2048) * 2048;

    explicit CellReducer(QObject *parent = nullptr);
    ~CellReducer() override;

    // Has a large cell reduced to that size aside, unless that picture is kept or being made already. A
    // small cell waits until its picture is asked for.
    void request(const Cell &cell, QSize size);
    // The cell reduced to that size: the kept picture, or a small cell's made now. For a large cell not
    // yet reduced it asks for the picture and returns a null one; ready() tells when it is made.
    [[nodiscard]] QImage reduced(const Cell &cell, QSize size);
    // The kept picture when it shows this cell, at whatever size; null otherwise.
    [[nodiscard]] QImage lastOf(const Cell &cell) const;

    // No picture being made or waiting to be is wanted any more; the kept one stays.
    void withdraw();
    // Withdraws, and drops the kept picture too.
    void forget();

Q_SIGNALS:
    // The picture asked for last is made: reduced() returns it.
    void ready();

private:
    // What a reduced picture shows: the cell's picture (its data, as QImage::cacheKey() tells it), the
    // cell's rectangle in it, and the size.
    struct Key
    {
        qint64 picture = 0;
        QRect rect;
        QSize size;
        bool operator==(const Key &) const = default;
    };
    struct Request
    {
        Cell cell;
        QSize size;
    };
    // The cell's rectangle of its picture reduced to that size. It reads no pixel outside the rectangle,
    // and copies none of the picture unless its pixels are packed within a byte.
    // A reduction told to stop ends with a null picture.
    [[nodiscard]] static QImage reduce(const Cell &cell, QSize size, const std::atomic_bool &cancelled);
    [[nodiscard]] static Key keyOf(const Cell &cell, QSize size);
    [[nodiscard]] static bool isLarge(const Cell &cell);
    [[nodiscard]] bool isKept(const Key &key) const { return !m_kept.isNull() && m_keptKey == key; }
    void start(const Request &request);
    void finished(quint64 generation, const Key &key, const QImage &picture);

    QImage m_kept;
    Key m_keptKey;
    // The reduction running, its generation (reductions started are counted from 1), and the one whose
    // picture is wanted: 0 for none.
    std::optional<Key> m_running;
    quint64 m_runningGeneration = 0;
    quint64 m_generations = 0;
    quint64 m_wanted = 0;
    std::optional<Request> m_waiting; // started when the running one ends
    // Set when the reducer goes: a reduction still running ends at its next line.
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
};
