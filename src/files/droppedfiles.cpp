#include "files/droppedfiles.h"

#include <QFile>
#include <QUrl>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Byte by byte, a URL of printable ASCII: any other byte is percent-encoded as it stands.
QByteArray encodedLine(QByteArrayView line)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(line.size());
    for (const char c : line) {
        const auto byte = uchar(c);
        if (byte > 0x20 && byte < 0x7f) {
            encoded.append(c);
        } else {
            encoded.append('%');
            encoded.append(Hex[byte >> 4]);
            encoded.append(Hex[byte & 0xf]);
        }
    }
    return encoded;
}

// Calls visit(url) for each entry of the list in order until it answers false.
template<typename Visit>
void forEachUrl(const QByteArray &uriList, Visit visit)
{
    QByteArrayView rest(uriList);
    if (rest.endsWith('\0')) // how some senders end the list
        rest.chop(1);
    while (!rest.isEmpty()) {
        qsizetype end = rest.indexOf('\n');
        if (end < 0)
            end = rest.size();
        const QByteArrayView line = rest.first(end).trimmed(); // also the CR of a CR LF
        rest = rest.sliced(qMin(end + 1, rest.size()));
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (!visit(QUrl::fromEncoded(encodedLine(line))))
            return;
    }
}

std::optional<ListedFile> localFile(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != u"file"_s)
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(u"localhost"_s, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Anything but the path would change which file is meant, or is no part of a local file's URL.
    if (!url.userInfo().isEmpty() || url.port() != -1 || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // The percent-encoded form keeps every byte that is no UTF-8 as it came.
    const QByteArray native = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!native.startsWith('/') || native.contains('\0'))
        return std::nullopt;
    return ListedFile {native, QFile::decodeName(native)};
}

} // namespace

namespace droppedfiles {

QList<ListedFile> localFiles(const QByteArray &uriList)
{
    QList<ListedFile> files;
    forEachUrl(uriList, [&files](const QUrl &url) {
        if (std::optional<ListedFile> file = localFile(url))
            files.append(std::move(*file));
        return true;
    });
    return files;
}

bool carriesLocalFiles(const QByteArray &uriList)
{
    bool found = false;
    forEachUrl(uriList, [&found](const QUrl &url) {
        found = localFile(url).has_value();
        return !found;
    });
    return found;
}

} // namespace droppedfiles
