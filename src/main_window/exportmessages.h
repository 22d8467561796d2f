#pragma once

#include <QString>

// The window's words for what an export said. The writers tell their failures in English, for stderr and
// the logs; the window shows them in Japanese: each of the writers' messages has its Japanese form here,
// the names in it (paths, counts, the system's reason) carried over, and the system's reasons are told in
// Japanese too. A message without a Japanese form yet is shown as the writers gave it.
namespace exportmessages {

[[nodiscard]] QString japanese(const QString &message);

// The system's reason for a failed call, as ExportFolder::reason() words it, in Japanese; the reason
// itself where it is none of those.
[[nodiscard]] QString japaneseReason(const QString &reason);

// What the balloon says once a save has written its files (full paths, in the order written).
[[nodiscard]] QString savedCell(const QStringList &files);
[[nodiscard]] QString savedCells(const QStringList &files);
[[nodiscard]] QString savedAnimation(const QStringList &files);

// A file name whose suffix names none of the formats offered (such as "PNG､JPEG､WebP").
[[nodiscard]] QString unknownSuffix(const QString &path, const QString &offered);

} // namespace exportmessages
