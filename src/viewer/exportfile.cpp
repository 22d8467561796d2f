#include "viewer/exportfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

ExportResult failed(const QString &message)
{
    return {{}, message};
}

} // namespace

ExportResult writeExportFile(const QString &path, const QByteArray &data, Overwrite overwrite)
{
    const QFileInfo info(path);
    const bool present = info.exists() || info.isSymLink();
    if (present && overwrite == Overwrite::Refuse)
        return failed(u"%1 exists already; it was left as it is."_s.arg(path));
    if (present && (info.isSymLink() || !info.isFile()))
        return failed(u"%1 is no regular file; it was left as it is."_s.arg(path));

    if (overwrite == Overwrite::Replace) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
            return failed(u"%1 could not be written: %2"_s.arg(path, file.errorString()));
        return {{path}, {}};
    }
    // Created here and now or not at all: a file that appeared since the check above is not replaced.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failed(u"%1 could not be created: %2"_s.arg(path, file.errorString()));
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.remove();
        return failed(u"%1 could not be written: %2"_s.arg(path, reason));
    }
    return {{path}, {}};
}
