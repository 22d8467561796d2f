#pragma once

#include <QFont>
#include <QStringList>

// The program's Japanese texts were laid out for "ＭＳ Ｐゴシック". Where that font is missing (any Linux
// desktop) the same texts fall back to IPA P Gothic, then to Noto Sans CJK JP, so that every text renders.
namespace uifont {

[[nodiscard]] QStringList japaneseFamilies();
[[nodiscard]] QFont japanese(qreal pointSize, bool bold = false);

} // namespace uifont
