#pragma once

#include "benchsupport.h"
#include "inputs.h"

#include <QList>
#include <QStringList>

// The figures of the benchmark. Each one is measured side by side with its baseline in the same run,
// alternating between the two so that a slow spell of the machine falls on both.
namespace figures {

// From the drop of one file on the thumbnail to the first cell painted, through the real window, against
// Qt's image reader decoding the same file in the same process.
[[nodiscard]] QList<bench::Row> dropToFirstCell(const inputs::Files &files);

// Peak resident memory of a process that shows a cell of the 24 MP picture in the window, against a
// bare Qt Widgets process that decodes the picture and shows one window.
[[nodiscard]] QList<bench::Row> peakMemory(const inputs::Files &files);

// One step to the next cell and its paint: on the 4 x 4 grid of the 24 MP picture, against the same
// step on a picture of the cell's size cut 1 x 1, and against a bare paint of such a picture.
[[nodiscard]] QList<bench::Row> cellStep(const inputs::Files &files);

// The timer's ticks while playing at 0.1 s through a burst in many files.
[[nodiscard]] QList<bench::Row> playbackPacing(const inputs::Files &files);

// From starting the process to its window shown, against a bare Qt Widgets window program.
[[nodiscard]] QList<bench::Row> startUp();

// The measurements taken in a process of their own: `arguments` are the mode and its file. Returns the
// exit code of the child.
[[nodiscard]] int runChild(const QStringList &arguments);

} // namespace figures
