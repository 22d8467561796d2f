#pragma once

#include <QObject>

class CellViewer;
class QLineEdit;
class UpDown;
struct SorvaneControls;

// The column and row boxes with their spinners. Every change of a box re-cuts the picture at once; an
// entry that is no usable count, or below 1, is corrected to "1" first.
class GridInputs : public QObject
{
    Q_OBJECT

public:
    GridInputs(SorvaneControls &controls, CellViewer &viewer, QObject *parent = nullptr);

    // Disables the two boxes and their spinners while `lock` is true, enables them otherwise.
    void LockSplitInputs(bool lock);

private:
    void bind(QLineEdit *box, UpDown *spinner);
    void countChanged(QLineEdit *box, UpDown *spinner);

    SorvaneControls &m_controls;
    CellViewer &m_viewer;
};
