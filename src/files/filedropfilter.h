#pragma once

#include "viewer/viewerstate.h"

#include <QList>
#include <QObject>

// Makes the widgets it watches drop targets for files. The answer is copy, for dragged data that names
// local files from a source that offers to copy them; anything else has no effect and nothing is taken,
// so that the window never answers move or link (a file manager told move deletes the original). A drop
// of files hands them on in the order given.
class FileDropFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void watch(QWidget *target);

Q_SIGNALS:
    void filesDropped(const QList<ListedFile> &files);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
