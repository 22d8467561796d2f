#pragma once

#include <QDir>
#include <QDirIterator>
#include <QStringList>

// Every file and folder below path, relative to it, hidden ones included, links not followed; sorted.
inline QStringList listing(const QString &path)
{
    QStringList entries;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(path).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}
