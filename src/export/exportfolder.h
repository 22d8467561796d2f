#pragma once

#include "export/exportfile.h"

#include <QString>

// The folder an export writes into, opened once: every file of the export is created in the folder that
// was opened, whatever its path names meanwhile (a folder renamed, or exchanged for a link, takes the files
// along). A file is written under a temporary name beside its own, all of it or nothing, and only then
// given its name; a file that fails half way is removed, so nothing of it is left. A name that is taken (by
// anything, a link that leads nowhere included) is never replaced unless it may be, and a replacement
// replaces the name itself, never what a link there leads to. The POSIX build opens the folder by file
// descriptor (exportfolder_posix.cpp); elsewhere the folder is named by its path (exportfolder_win.cpp).
class ExportFolder
{
public:
    // Opens folder; an empty path is the working directory.
    explicit ExportFolder(const QString &folder);
    ~ExportFolder();
    ExportFolder(const ExportFolder &) = delete;
    ExportFolder &operator=(const ExportFolder &) = delete;

    // The folder part of a file's path, as it is written ("dir/" of "dir/a.png", empty for "a.png"), so that
    // filePath() of the file's name gives the path back as it was.
    [[nodiscard]] static QString folderOf(const QString &path);
    // The last part of a file's path, the name it is written under.
    [[nodiscard]] static QString nameOf(const QString &path);

    [[nodiscard]] bool isOpen() const { return m_openError.isEmpty(); }
    // Why the folder could not be opened ("No such file or directory"); empty when it is open.
    [[nodiscard]] const QString &openError() const { return m_openError; }
    // True when the folder is missing, or its path leads to something else than a folder.
    [[nodiscard]] bool isMissing() const { return m_missing; }
    [[nodiscard]] const QString &path() const { return m_path; }

    // The path of a file of the folder, as the messages name it.
    [[nodiscard]] QString filePath(const QString &name) const;
    // True when something stands at the name in the folder, a link that leads nowhere included.
    [[nodiscard]] bool isTaken(const QString &name) const;
    // True when both are open and are the one folder, however their paths name it.
    [[nodiscard]] bool isSameFolder(const ExportFolder &other) const;

    // Writes the file of that name, a single path component. What stands at the name is left as it is
    // unless it may be replaced, and only a regular file is replaced.
    [[nodiscard]] ExportResult write(const QString &name, const QByteArray &data, Overwrite overwrite) const;

    // Removes a file this export wrote (by its name in the folder). False when it could not.
    bool remove(const QString &name) const;

    // Why a system call failed, in English whatever the locale ("No space left on device").
    [[nodiscard]] static QString reason(int error);

private:
    // write() once the folder is open and the name is a file's.
    [[nodiscard]] ExportResult writeFile(
        const QString &name, const QByteArray &data, Overwrite overwrite) const;
    // folder as a prefix of its files' paths: with a separator after it, or nothing for an empty path.
    [[nodiscard]] static QString prefixFor(const QString &folder);
    // One path component that names a file: not empty, no separator, neither "." nor "..".
    [[nodiscard]] static bool isFileName(const QString &name);

    QString m_path; // as given
    QString m_prefix; // m_path and a separator, or nothing
    QString m_openError;
    bool m_missing = false;
    int m_fd = -1; // POSIX: the folder
};
