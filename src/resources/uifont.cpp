#include "resources/uifont.h"

using namespace Qt::StringLiterals;

namespace uifont {

QStringList japaneseFamilies()
{
    return {u"ＭＳ Ｐゴシック"_s, u"IPAPGothic"_s, u"Noto Sans CJK JP"_s};
}

QFont japanese(qreal pointSize, bool bold)
{
    QFont font;
    font.setFamilies(japaneseFamilies());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace uifont
