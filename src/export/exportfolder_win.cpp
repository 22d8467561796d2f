/*
 * Writes export files into a folder that is named by its path, with no handle held between calls.
 * The constructor checks once that the path leads to a folder, and the error text it leaves
 * decides isOpen() from then on. writeFile() looks at what stands at the name, writes the data
 * under a temporary name in the same folder, and has move() give it the final one.
 */
#include "export/exportfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <windows.h>

using namespace Qt::StringLiterals;

// Windows has no folder descriptors to create files by: the folder is named by its path for each file,
// and a file is moved to its name by MoveFileEx, which replaces only when told to and never follows a link.
namespace {

QString systemReason()
{
    return qt_error_string(int(::GetLastError()));
}

bool move(const QString &from, const QString &to, bool replace)
{
    // Without the replace flag the move fails on a name that is taken, which is what keeps a file
    // that appeared meanwhile.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return ::MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
               reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()), flags)
        != 0;
}

} // namespace

ExportFolder::ExportFolder(const QString &folder)
    : m_path(folder)
    , m_prefix(prefixFor(folder))
{
    const QFileInfo info(folder.isEmpty() ? u"."_s : folder);
    // isDir() follows links, so a link to a folder counts as one. Either text set below makes
    // isOpen() false.
    if (!info.isDir()) {
        m_missing = true;
        m_openError = info.exists() ? u"Not a directory"_s : u"No such file or directory"_s;
    }
}

ExportFolder::~ExportFolder() = default;

bool ExportFolder::isTaken(const QString &name) const
{
    const QFileInfo info(filePath(name));
    // exists() follows a link and answers false for one that leads nowhere, so the link itself is
    // asked for too.
    return isOpen() && (info.exists() || info.isSymLink());
}

bool ExportFolder::isSameFolder(const ExportFolder &other) const
{
    const auto canonical = [](const QString &path) {
        return QFileInfo(path.isEmpty() ? u"."_s : path).canonicalFilePath();
    };
    return isOpen() && other.isOpen()
        && canonical(m_path).compare(canonical(other.m_path), Qt::CaseInsensitive) == 0;
}

bool ExportFolder::remove(const QString &name) const
{
    return isOpen() && isFileName(name) && QFile::remove(filePath(name));
}

ExportResult ExportFolder::writeFile(const QString &name, const QByteArray &data, Overwrite overwrite) const
{
    const QString path = filePath(name);
    const QFileInfo present(path);
    const bool taken = present.exists() || present.isSymLink();
    if (taken && overwrite == Overwrite::Refuse)
        return {{}, u"%1 exists already; it was left as it is."_s.arg(path)};
    if (taken && (present.isSymLink() || !present.isFile()))
        return {{}, u"%1 is no regular file; it was left as it is."_s.arg(path)};

    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QFile temporary;
    for (int attempt = 0; attempt < 100 && !temporary.isOpen(); ++attempt) {
        // At most 208 characters: two dots, 200 of the name and six random ones.
        QString temporaryName = u'.' + name.left(200) + u'.';
        for (int i = 0; i < 6; ++i)
            temporaryName +=
                QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)]);
        temporary.setFileName(filePath(temporaryName));
        // NewOnly fails on a name that exists, and another is then drawn, up to 100 times; a
        // failure for another reason ends the write at once.
        if (!temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly) && temporary.exists())
            continue;
        if (!temporary.isOpen())
            return {{}, u"%1 could not be created: %2"_s.arg(path, temporary.errorString())};
    }
    if (!temporary.isOpen())
        return {{}, u"%1 could not be created: %2"_s.arg(path, temporary.errorString())};
    const bool written = temporary.write(data) == data.size() && temporary.flush();
    const QString writeError = temporary.errorString();
    temporary.close();
    if (!written || temporary.error() != QFileDevice::NoError) {
        temporary.remove();
        return {{}, u"%1 could not be written: %2"_s.arg(path, writeError)};
    }
    if (!move(temporary.fileName(), path, overwrite == Overwrite::Replace)) {
        // The error is read before the temporary file is removed, as that makes system calls of
        // its own.
        const DWORD error = ::GetLastError();
        const QString why = systemReason();
        temporary.remove();
        // The name was free at the check above and was taken before the move.
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            return {{}, u"%1 exists already; it was left as it is."_s.arg(path)};
        return {{}, u"%1 could not be written: %2"_s.arg(path, why)};
    }
    return {{path}, {}};
}
