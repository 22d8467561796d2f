#include "resources/uifont.h"

#include <QFontDatabase>

using namespace Qt::StringLiterals;

namespace uifont {

QStringList japaneseFamilies()
{
    return {u"ＭＳ Ｐゴシック"_s, u"IPAPGothic"_s, u"Noto Sans CJK JP"_s};
}

namespace {

// The families of the list that are installed, found once: a missing one would be looked for again, in
// vain, for every font made of the list.
QStringList installedFamilies()
{
    static const QStringList installed = [] {
        QStringList found;
        for (const QString &family : japaneseFamilies()) {
            if (QFontDatabase::hasFamily(family))
                found << family;
        }
        return found.isEmpty() ? japaneseFamilies() : found;
    }();
    return installed;
}

} // namespace

QFont japanese(qreal pointSize, bool bold)
{
    QFont font;
    font.setFamilies(installedFamilies());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace uifont
