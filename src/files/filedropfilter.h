#pragma once

#include <QObject>
#include <QStringList>

// Makes the widgets it watches drop targets for files. Dragged data that carries local files is offered
// the copy effect, anything else no effect; a drop of files hands their paths on in the order given.
class FileDropFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void watch(QWidget *target);

Q_SIGNALS:
    void filesDropped(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
