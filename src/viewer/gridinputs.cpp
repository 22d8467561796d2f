#include "viewer/gridinputs.h"

#include "main_window/sorvanecontrols.h"
#include "main_window/updown.h"
#include "viewer/cellviewer.h"
#include "viewer/countreading.h"

#include <QLineEdit>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

GridInputs::GridInputs(SorvaneControls &controls, CellViewer &viewer, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_viewer(viewer)
{
    bind(controls.TextTate, controls.UpDownTate);
    bind(controls.TextYoko, controls.UpDownYoko);
}

void GridInputs::bind(QLineEdit *box, UpDown *spinner)
{
    connect(box, &QLineEdit::textChanged, this, [this, box, spinner] { countChanged(box, spinner); });
    connect(spinner, &UpDown::valueChanged, box, [box](int value) { box->setText(QString::number(value)); });
}

void GridInputs::countChanged(QLineEdit *box, UpDown *spinner)
{
    const std::optional<qint16> count = readCount(box->text());
    if (!count || *count < 1) {
        box->setText(u"1"_s); // runs this handling again, nested, before going on
    } else {
        // The next arrow click counts on from what was typed.
        const QSignalBlocker quiet(spinner);
        spinner->setValue(*count);
    }
    m_viewer.SplitImage(); // a grid that cannot be cut leaves the previous one on screen
}

void GridInputs::LockSplitInputs(bool lock)
{
    m_controls.TextTate->setEnabled(!lock);
    m_controls.UpDownTate->setEnabled(!lock);
    m_controls.TextYoko->setEnabled(!lock);
    m_controls.UpDownYoko->setEnabled(!lock);
}
