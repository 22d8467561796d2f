/*
 * Fills the stamp from one fstat call, its times flattened to nanoseconds.
 */
#include "reading/filestamp.h"

#include <QFile>

#include <sys/stat.h>

namespace {

qint64 nanoseconds(const timespec &time)
{
    // Widened before multiplying, for a 32-bit tv_sec: 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

FileStamp stampOfOpen(const QFile &file)
{
    struct stat info
    { };
    if (file.handle() < 0 || ::fstat(file.handle(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return {true, qint64(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim),
        quint64(info.st_ino), quint64(info.st_dev)};
}
