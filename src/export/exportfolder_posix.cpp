#include "export/exportfolder.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Without read permission a folder can still be written into: O_PATH takes it as it is.
#ifdef O_PATH
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
// Created here and now, never through a link.
constexpr int NewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

struct Temporary
{
    QByteArray name;
    int fd = -1;
    int error = 0;
};

// ".name.XXXXXX" beside the file: hidden, and unique in the folder.
Temporary createTemporary(int folder, const QByteArray &name)
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    Temporary temporary;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.name = '.' + name.left(200) + '.';
        for (int i = 0; i < 6; ++i)
            temporary.name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
        temporary.fd = ::openat(folder, temporary.name.constData(), NewFileFlags, 0666);
        temporary.error = temporary.fd < 0 ? errno : 0;
        if (temporary.error != EEXIST)
            break;
    }
    return temporary;
}

// Every byte or an error: a write that takes fewer bytes is followed by one for the rest, which then says
// why the device takes no more.
int writeAll(int fd, const QByteArray &data)
{
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(std::min<qsizetype>(left, 1 << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        next += written;
        left -= written;
    }
    return 0;
}

int closeChecked(int fd)
{
    // Linux closes the descriptor even when close() is interrupted.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

// Where no hard link can be made, the file is created at its name and written again there: the name is
// taken by O_EXCL or not at all, though what is written can be seen before it is complete.
int writeInPlace(int folder, const QByteArray &name, const QByteArray &data)
{
    const int fd = ::openat(folder, name.constData(), NewFileFlags, 0666);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, data);
    const int closing = closeChecked(fd);
    error = error ? error : closing;
    if (error)
        ::unlinkat(folder, name.constData(), 0);
    return error;
}

// The temporary file takes the name only while nothing else has it (EEXIST otherwise).
int renameWithoutReplacing(int folder, const QByteArray &from, const QByteArray &to, const QByteArray &data)
{
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
#endif
    // A second link fails on any name taken, and the temporary one is then dropped.
    if (::linkat(folder, from.constData(), folder, to.constData(), 0) == 0) {
        ::unlinkat(folder, from.constData(), 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    const int error = writeInPlace(folder, to, data);
    if (!error)
        ::unlinkat(folder, from.constData(), 0);
    return error;
}

} // namespace

ExportFolder::ExportFolder(const QString &folder)
    : m_path(folder)
    , m_prefix(prefixFor(folder))
{
    const QByteArray local = QFile::encodeName(folder.isEmpty() ? u"."_s : folder);
    m_fd = ::open(local.constData(), FolderFlags);
    if (m_fd < 0) {
        m_missing = errno == ENOENT || errno == ENOTDIR;
        m_openError = reason(errno);
    }
}

ExportFolder::~ExportFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ExportFolder::isTaken(const QString &name) const
{
    struct stat info
    { };
    return isOpen() && ::fstatat(m_fd, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool ExportFolder::isSameFolder(const ExportFolder &other) const
{
    struct stat mine
    { };
    struct stat theirs
    { };
    return isOpen() && other.isOpen() && ::fstat(m_fd, &mine) == 0 && ::fstat(other.m_fd, &theirs) == 0
        && mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

bool ExportFolder::remove(const QString &name) const
{
    return isOpen() && isFileName(name) && ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0) == 0;
}

ExportResult ExportFolder::writeFile(const QString &name, const QByteArray &data, Overwrite overwrite) const
{
    const QString path = filePath(name);
    const QByteArray local = QFile::encodeName(name);
    struct stat present
    { };
    const bool taken = ::fstatat(m_fd, local.constData(), &present, AT_SYMLINK_NOFOLLOW) == 0;
    if (taken && overwrite == Overwrite::Refuse)
        return {{}, u"%1 exists already; it was left as it is."_s.arg(path)};
    if (taken && !S_ISREG(present.st_mode))
        return {{}, u"%1 is no regular file; it was left as it is."_s.arg(path)};

    const Temporary temporary = createTemporary(m_fd, local);
    if (temporary.fd < 0)
        return {{}, u"%1 could not be created: %2"_s.arg(path, reason(temporary.error))};
    int error = writeAll(temporary.fd, data);
    // A replacement keeps the permissions of the file it replaces, and is on the disk before the name
    // leaves the old file.
    if (!error && taken)
        ::fchmod(temporary.fd, present.st_mode & 07777);
    if (!error && taken && ::fsync(temporary.fd) != 0)
        error = errno;
    const int closing = closeChecked(temporary.fd);
    error = error ? error : closing;
    if (!error && overwrite == Overwrite::Replace) {
        // The name itself is replaced, whatever stands there by now: a link is replaced, never followed.
        if (::renameat(m_fd, temporary.name.constData(), m_fd, local.constData()) != 0)
            error = errno;
    } else if (!error) {
        error = renameWithoutReplacing(m_fd, temporary.name, local, data);
    }
    if (error) {
        ::unlinkat(m_fd, temporary.name.constData(), 0);
        if (error == EEXIST && overwrite == Overwrite::Refuse)
            return {{}, u"%1 exists already; it was left as it is."_s.arg(path)};
        return {{}, u"%1 could not be written: %2"_s.arg(path, reason(error))};
    }
    return {{path}, {}};
}
