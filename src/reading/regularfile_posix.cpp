/*
 * Opens first and judges the descriptor, not the name.
 */
#include "reading/regularfile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool openRegularFile(const QByteArray &nativePath, QFile &file)
{
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info
    { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // With AutoCloseHandle the QFile closes the descriptor when it is closed; otherwise it would
    // stay open.
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
}
