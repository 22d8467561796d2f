#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

// The local paths that dragged data carries, in the order given: on Linux a file manager's text/uri-list
// of file: URLs. Web URLs and other data carry none.
namespace droppedfiles {

// The file list holds a signed 16-bit count of paths; a larger drop keeps its first MaxFiles entries.
constexpr qsizetype MaxFiles = 32767;

[[nodiscard]] QStringList localPaths(const QList<QUrl> &urls);
// Whether any of the URLs is a local file: what a drag over the window asks at every move.
[[nodiscard]] bool carriesLocalFiles(const QList<QUrl> &urls);

} // namespace droppedfiles
