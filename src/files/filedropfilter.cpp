#include "files/filedropfilter.h"

#include "files/droppedfiles.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace {

// The dragged file list, or nothing where the source does not offer to copy. Qt would turn a copy the
// source does not offer into the action the source proposes, so copy is asked for only where offered.
QByteArray offeredUriList(const QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !event->possibleActions().testFlag(Qt::CopyAction))
        return {};
    return data->data(QString::fromLatin1(droppedfiles::UriListType));
}

} // namespace

void FileDropFilter::watch(QWidget *target)
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool FileDropFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (droppedfiles::carriesLocalFiles(offeredUriList(drag))) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QList<ListedFile> files = droppedfiles::localFiles(offeredUriList(drop));
        if (files.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        Q_EMIT filesDropped(files);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
