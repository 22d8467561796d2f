/*
 * Answers drag and drop events for the watched widgets, and keeps the dragged list between events
 * so that moves need not fetch it again. Enter and move only decide whether copy is offered; the
 * drop reads the list, or passes a long one on unread, and signals the outcome. Leave and drop
 * both empty the stored list.
 */
#include "files/filedropfilter.h"

#include "files/droppedfiles.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

QByteArray FileDropFilter::offeredUriList(const QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !event->possibleActions().testFlag(Qt::CopyAction))
        return {};
    // Qt writes a list of addresses out anew at every look (some milliseconds per thousand): the list of
    // a drag is looked at once, however often it is moved.
    if (m_listed != data) {
        // A guarded pointer turns null when its data is destroyed, so new data at the same address
        // is still fetched.
        m_listed = data;
        m_list = data->data(QString::fromLatin1(droppedfiles::UriListType));
    }
    return m_list;
}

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
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (droppedfiles::carriesLocalFiles(offeredUriList(drag))) {
            // Set before accept(), which keeps this action whatever the source proposed.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        m_listed.clear();
        m_list.clear();
        return QObject::eventFilter(watched, event);
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QByteArray uriList = offeredUriList(drop);
        m_listed.clear();
        m_list.clear();
        // Exactly 262144 bytes are still read here; one more goes on unread. A long list without
        // local files falls through, yields an empty list below and is ignored.
        if (uriList.size() > LongListBytes && droppedfiles::carriesLocalFiles(uriList)) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            Q_EMIT longListDropped(uriList);
            return true;
        }
        const QList<ListedFile> files = droppedfiles::localFiles(uriList);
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
