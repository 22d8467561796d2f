#pragma once

#include <QDeadlineTimer>
#include <QIODevice>

#include <atomic>
#include <memory>

// A read-only view of another device that ends at a size fixed when the view is made. A file that grows
// while it is read is judged by the bytes it held when it was opened: every reader of the view sees that
// size, and reads end there whatever is appended meanwhile. A file that shrinks while it is read fails the
// view: a read that gets fewer bytes than the fixed size promises fails, and so does every read after it.
// So does every read once the reading is cancelled (the flag is set) or past its deadline, so that a
// decode under way ends at its next read. failed() tells a decoder's caller that what the decoder made of
// the view is no picture: some decoders take a failed read for the end of the data and pad the picture.
// The view is open from its start once made; the source must be open for reading and seekable, and
// outlive the view.
class FixedSizeDevice : public QIODevice
{
public:
    using Flag = std::shared_ptr<const std::atomic_bool>;

    FixedSizeDevice(QIODevice &source, qint64 size, Flag cancelled = {},
        QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

    // From now on the view ends at `end`, where that is within its size: a reader has nothing to read
    // past the end of the data its picture takes.
    void limit(qint64 end);
    // Reads fail from this deadline on, in place of the one the view was made with.
    void setDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }
    // Whether a read has failed: the source held fewer bytes than the fixed size, or the reading was
    // cancelled or ran out of time.
    [[nodiscard]] bool failed() const { return m_failed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 readLineData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    // The bytes a read at pos() may take, or -1 once the view has failed.
    qint64 readable(qint64 maxSize);
    bool outOfTime(qint64 maxSize);
    qint64 checked(qint64 wanted, qint64 got);

    QIODevice &m_source;
    qint64 m_size;
    const Flag m_cancelled;
    QDeadlineTimer m_deadline;
    qint64 m_sinceClock = 65536; // the first read looks at the clock
    bool m_failed = false;
};
