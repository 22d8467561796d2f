#pragma once

#include "files/picturesource.h"
#include "viewer/cellforesight.h"

#include <QObject>

class IntentQueue;
class ViewerModel;

// The cells that the intents held behind a step's reading go to, while the first cell of the file read is
// on screen: as the intents are queued, the cell they will end on (see cellforesight.h) is asked of the
// search, and shown when it comes, if they still go there. The state record does not change.
class HeldStepCells : public QObject
{
    Q_OBJECT

public:
    HeldStepCells(
        ViewerModel &viewer, IntentQueue &intents, PictureSource &source, QObject *parent = nullptr);

    // The handlers of the cells asked for and of those from the whole picture's lines (the cell shown
    // again, or one the intents go to), for the step's next search; those of earlier searches are ignored
    // from then on.
    void handle(PictureSource::Handlers &handlers);
    // The first cell of entry `index` of the source's reading `reading` is on screen, cut with `grid`.
    void begin(quint64 reading, int index, CellGrid grid, qint16 fileMax);
    // No cell of the reading shows any more: its first cell was withdrawn, or its file taken.
    void end() { m_reading = 0; }
    // The preview withdrawn: what the record holds shows again (ViewerModel::withdrawPreview), and the
    // reading ends.
    void withdraw();
    // Once what the record holds is on screen again: the share of the whole picture's memory that the last
    // cell shown from its lines kept goes to the source, to be let go of off this thread.
    void letGo();

private:
    void follow();
    void arrived(quint64 search, int index, cellforesight::Target at, const Cell &cell, bool inPicture);

    ViewerModel &m_viewer;
    IntentQueue &m_intents;
    PictureSource &m_source;
    quint64 m_search = 0; // the number of the last handler given
    quint64 m_reading = 0; // the source's reading whose first cell shows, 0 when none
    int m_index = -1;
    qint16 m_fileMax = 0;
    cellforesight::Target m_shown; // the cell on screen
    cellforesight::Target m_wanted; // where the intents held behind the reading go
    QImage m_inPicture; // the lines of the last cell shown from the whole picture's, until letGo()
};
