/*
 * Posts each box edit to the intent queue as a call of edited(), which hands the text to the
 * viewer model, signals the accepted count or a correction, and then asks for a split. Locking
 * combines two independent flags.
 */
#include "viewer/gridmodel.h"

#include "intents/intentqueue.h"
#include "viewer/countreading.h"
#include "viewer/viewermodel.h"

using namespace Qt::StringLiterals;

GridModel::GridModel(ViewerModel &viewer, IntentQueue &intents, QObject *parent)
    : QObject(parent)
    , m_viewer(viewer)
    , m_intents(intents)
{
    connect(&m_viewer, &ViewerModel::framesShownChanged, this, [this](bool shown) {
        m_framesShown = shown;
        Q_EMIT lockedChanged(isLocked());
    });
}

void GridModel::columnsEdited(const QString &text)
{
    m_intents.post([this, text] { edited(Axis::Columns, text); }, {Foreseen::Kind::ColumnsText, text});
}

void GridModel::rowsEdited(const QString &text)
{
    m_intents.post([this, text] { edited(Axis::Rows, text); }, {Foreseen::Kind::RowsText, text});
}

void GridModel::edited(Axis axis, const QString &text)
{
    if (axis == Axis::Columns)
        m_viewer.setColumnsText(text);
    else
        m_viewer.setRowsText(text);

    const std::optional<qint16> count = usableCount(text);
    if (!count) {
        // For "abc" the nested call stores "1", signals it as accepted and splits, then this run
        // splits once more. The recursion ends because "1" is itself usable.
        const QString corrected = u"1"_s;
        Q_EMIT(axis == Axis::Columns ? columnsCorrected(corrected) : rowsCorrected(corrected));
        edited(axis, corrected); // the corrected entry is an edit of its own: it cuts before this run goes on
    } else {
        Q_EMIT(axis == Axis::Columns ? columnsAccepted(*count) : rowsAccepted(*count));
    }
    m_viewer.split(); // a grid that cannot be cut leaves the previous one on screen
}

void GridModel::setLocked(bool locked)
{
    // The signal carries the combined state, so unlocking still reports true while frames are
    // shown.
    m_locked = locked;
    Q_EMIT lockedChanged(isLocked());
}
