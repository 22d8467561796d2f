/*
 * Handles paths as plain text and writes files by name into a folder that was opened beforehand. A
 * write passes two gates, an open folder and a plain file name, before writeFile() gets the data,
 * and the outcome goes to the export log.
 */
#include "export/exportfolder.h"

#include "diagnostics/logcategories.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Outside Windows a backslash is an ordinary character in a file name.
bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == u'/' || c == u'\\';
#else
    return c == u'/';
#endif
}

qsizetype lastSeparator(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isSeparator(path.at(i)))
            return i;
    }
    return -1;
}

} // namespace

QString ExportFolder::folderOf(const QString &path)
{
    // The separator stays with the folder: "out/a.png" splits into "out/" and "a.png". Without
    // one, -1 + 1 gives an empty folder and nameOf() returns the whole path.
    return path.left(lastSeparator(path) + 1);
}

QString ExportFolder::nameOf(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString ExportFolder::prefixFor(const QString &folder)
{
    // An empty folder stays empty; adding a slash would turn a relative name into one at the root.
    if (folder.isEmpty() || isSeparator(folder.back()))
        return folder;
    return folder + u'/';
}

bool ExportFolder::isFileName(const QString &name)
{
    // A separator, "." or ".." would lead away from the opened folder, and a null character would
    // cut the name short in system calls.
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
        && lastSeparator(name) < 0 && !name.contains(QChar::Null);
}

QString ExportFolder::filePath(const QString &name) const
{
    return m_prefix + name;
}

QString ExportFolder::reason(int error)
{
#ifdef __GLIBC__
    // The text of the C locale: strerror() speaks the user's language, the messages around it do not.
    if (const char *description = ::strerrordesc_np(error))
        return QString::fromLatin1(description);
    return QStringLiteral("error %1").arg(error);
#else
    return QString::fromLocal8Bit(std::strerror(error));
#endif
}

ExportResult ExportFolder::write(const QString &name, const QByteArray &data, Overwrite overwrite) const
{
    if (!isOpen())
        return {{}, u"%1 could not be created: %2"_s.arg(filePath(name), m_openError)};
    if (!isFileName(name))
        return {{}, u"%1 names no file; nothing was written."_s.arg(filePath(name))};
    ExportResult result = writeFile(name, data, overwrite);
    if (result.ok())
        qCDebug(exportLog, "%s written, %lld bytes", qUtf8Printable(filePath(name)), qlonglong(data.size()));
    else
        qCDebug(
            exportLog, "%s not written: %s", qUtf8Printable(filePath(name)), qUtf8Printable(result.error));
    return result;
}
