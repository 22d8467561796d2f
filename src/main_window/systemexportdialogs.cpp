/*
 * Asks where an export shall be written and shows the error when one fails. The file questions
 * share askFile(), which runs a modal dialog and returns the chosen path, or an empty string when
 * the user cancels. They differ in caption, in the types offered and in whether replacing a file
 * is confirmed. Nothing is written here: the caller gets a path and judges its suffix itself.
 */
#include "main_window/systemexportdialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

struct FileType
{
    QString filter; // as the dialog lists it
    QString suffix; // added to a name typed without one
};

const QList<FileType> CellTypes {
    {u"PNG (*.png)"_s, u"png"_s}, {u"JPEG (*.jpg *.jpeg)"_s, u"jpg"_s}, {u"WebP (*.webp)"_s, u"webp"_s}};

// Asks for a file to write, of one of the types, the first offered first; one that exists is confirmed
// where asked to.
QString askFile(QWidget *parent, const QString &caption, const QString &suggested,
    const QList<FileType> &types, bool confirmReplacing = true)
{
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmReplacing);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const FileType &type : types)
        filters.append(type.filter);
    dialog.setNameFilters(filters);
    // The first type is the one selected at the start, so its suffix is the first default: "cell"
    // becomes "cell.png" in the cell dialogs.
    dialog.setDefaultSuffix(types.constFirst().suffix);
    const QFileInfo start(suggested);
    dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
    // Keeps the default suffix in step with the filter; without it "cell" typed under WebP would
    // still end in .png.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, types](const QString &filter) {
        for (const FileType &type : types) {
            if (type.filter == filter)
                dialog.setDefaultSuffix(type.suffix);
        }
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString path = dialog.selectedFiles().constFirst();
    // A platform dialog may hand back the name as typed.
    if (QFileInfo(path).suffix().isEmpty()) {
        // Only a name without a suffix is completed: "a.bmp" goes back as it is.
        for (const FileType &type : types) {
            if (type.filter == dialog.selectedNameFilter())
                path += u'.' + type.suffix;
        }
    }
    return path;
}

} // namespace

QString SystemExportDialogs::cellFile(QWidget *parent, const QString &suggested)
{
    return askFile(parent, u"画像を保存"_s, suggested, CellTypes);
}

QString SystemExportDialogs::cellFiles(QWidget *parent, const QString &suggested)
{
    // The chosen name is only the stem of the numbered files, so asking about replacing that very
    // name would mislead.
    return askFile(parent, u"全ての画像を保存 (名前_01､名前_02 ...)"_s, suggested, CellTypes, false);
}

QString SystemExportDialogs::animationFile(QWidget *parent, const QString &suggested)
{
    return askFile(parent, u"ｱﾆﾒｰｼｮﾝとして保存"_s, suggested,
        {{u"GIF (*.gif)"_s, u"gif"_s}, {u"WebP (*.webp)"_s, u"webp"_s}});
}

void SystemExportDialogs::showError(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, u"Sorvane"_s, text);
}
