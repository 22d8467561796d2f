#pragma once

#include "viewer/viewerstate.h"

#include <QByteArray>
#include <QList>

// The local files that dragged data names, in the order given: on Linux a file manager's text/uri-list
// of file: URLs. Web URLs, files on other hosts and other data name none.
namespace droppedfiles {

// The file list holds a signed 16-bit count of entries; a larger drop keeps its first MaxFiles entries.
constexpr qsizetype MaxFiles = 32767;

// The MIME type of the dragged file list.
inline constexpr char UriListType[] = "text/uri-list";

// The local files of a text/uri-list, in its order: each a file: URL with no host or "localhost",
// nothing but an absolute path, and no NUL byte in it. Its bytes are the URL's percent-decoded bytes,
// whatever their encoding. Bytes that a URL may not hold as they are (a name sent
// unencoded in an encoding other than UTF-8, spaces) are taken as percent-encoded, so that no byte of a
// path is lost to a conversion into text.
[[nodiscard]] QList<ListedFile> localFiles(const QByteArray &uriList);
// Whether any entry of the list is a local file: what a drag over the window asks at every move.
[[nodiscard]] bool carriesLocalFiles(const QByteArray &uriList);

} // namespace droppedfiles
