#pragma once

#include "viewer/viewerstate.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QObject>
#include <QPointer>

class QDropEvent;

// Makes the widgets it watches drop targets for files. The answer is copy, for dragged data that names
// local files from a source that offers to copy them; anything else has no effect and nothing is taken,
// so that the window never answers move or link (a file manager told move deletes the original). A drop
// of files hands them on in the order given; a long list is handed on unread.
class FileDropFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void watch(QWidget *target);

    // A drop's file list of more bytes than this is handed on as it came, to be read off the window's
    // thread: some thousands of names.
    static constexpr qsizetype LongListBytes = 256 * 1024;

Q_SIGNALS:
    void filesDropped(const QList<ListedFile> &files);
    // A long list of dragged file addresses (text/uri-list), of which at least one is a local file.
    void longListDropped(const QByteArray &uriList);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The dragged file list, or nothing where the source does not offer to copy. Qt would turn a copy the
    // source does not offer into the action the source proposes, so copy is asked for only where offered.
    QByteArray offeredUriList(const QDropEvent *event);

    QPointer<const QMimeData> m_listed; // the data of the drag under way
    QByteArray m_list; // its list
};
