#pragma once

#include <QObject>
#include <QString>

class ViewerModel;

// The rules of the column and the row box. Every change of a box's text re-cuts the picture; an
// entry that is no usable count, or below 1, is corrected to "1" first. While locked (during playback)
// the boxes and their spinners take no input, and so while the cells shown are the frames of an
// animation, which no grid cuts.
class IntentQueue;

class GridModel : public QObject
{
    Q_OBJECT

public:
    GridModel(ViewerModel &viewer, IntentQueue &intents, QObject *parent = nullptr);

    // The box's text has changed: by typing, pasting or a spinner click. An intent, in the viewer's queue.
    void columnsEdited(const QString &text);
    void rowsEdited(const QString &text);

    void setLocked(bool locked);
    [[nodiscard]] bool isLocked() const { return m_locked || m_framesShown; }

Q_SIGNALS:
    // The text the box must show instead. The model handles it as an edit of its own at once, nested in
    // the edit it corrects; the window only shows it, without reporting it back as a change.
    void columnsCorrected(const QString &text);
    void rowsCorrected(const QString &text);
    // A usable count was entered: the box's spinner counts on from it.
    void columnsAccepted(int count);
    void rowsAccepted(int count);
    void lockedChanged(bool locked);

private:
    enum class Axis { Columns, Rows };
    void edited(Axis axis, const QString &text);

    ViewerModel &m_viewer;
    IntentQueue &m_intents;
    bool m_locked = false;
    bool m_framesShown = false;
};
