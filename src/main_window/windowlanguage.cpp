/*
 * Installs Qt's Japanese base translation on the application object, with a named child translator
 * as the mark that this is done.
 */
#include "main_window/windowlanguage.h"

#include <cstdio>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace windowlanguage {

bool useJapanese()
{
    QCoreApplication *application = QCoreApplication::instance();
    // Without an application there is no parent for the translator.
    if (!application)
        return false;
    const QString name = u"qtJapanese"_s;
    if (application->findChild<QTranslator *>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto *translator = new QTranslator(application);
    translator->setObjectName(name);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), u"qtbase"_s, u"_"_s, folder)) {
        // Removing the named child lets a later call try the load again; left in place, it would
        // be found above and reported as success.
        delete translator;
        static bool told = false;
        if (!std::exchange(told, true))
            std::fprintf(stderr,
                "sorvane: Qt's Japanese translations (qtbase_ja.qm) are not in %s; Qt's "
                "dialogs speak English.\n",
                qPrintable(folder));
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace windowlanguage
