#pragma once

#include <QIODevice>

// A read-only view of another device that ends at a size fixed when the view is made. A file that grows
// while it is read is judged by the bytes it held when it was opened: every reader of the view sees that
// size, and reads end there whatever is appended meanwhile. The view is open from its start once made; the
// source must be open for reading and seekable, and outlive the view.
class FixedSizeDevice : public QIODevice
{
public:
    FixedSizeDevice(QIODevice &source, qint64 size);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QIODevice &m_source;
    const qint64 m_size;
};
