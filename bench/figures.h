#pragma once

#include "benchsupport.h"
#include "inputs.h"

#include <QList>
#include <QStringList>

// The figures of the benchmark. Each one is measured side by side with its baseline in the same run,
// alternating between the two so that a slow spell of the machine falls on both.
namespace figures {

// From the drop of one file on the thumbnail to its first cell painted, through the real window (the rest
// of the picture is read before the next drop, untimed), against Qt's image reader decoding the same file
// in the same process.
[[nodiscard]] QList<bench::Row> dropToFirstCell(const inputs::Files &files);
// From five clicks on BtnNEXT, made as soon as the first cell of the 24 MP picture is painted after its
// drop, to cell 5 (the second row's second) painted, against libjpeg-turbo's clipped decode of that cell.
[[nodiscard]] QList<bench::Row> stepDuringRead(const inputs::Files &files);

// Peak resident memory of a process that shows a cell of the 24 MP picture in the window, and of one that
// plays through three 24 MP pictures, against a bare Qt Widgets process that decodes the picture and shows
// it in a window.
[[nodiscard]] QList<bench::Row> peakMemory(const inputs::Files &files);

// One step to the next cell and its paint on the 4 x 4 grid of the 24 MP picture, against a bare paint of
// a picture of the cell's size.
[[nodiscard]] QList<bench::Row> cellStep(const inputs::Files &files);

// Playing at 0.1 s through three 24 MP pictures of 4 x 4: the timer's pace, and when each tick's cell is
// painted, the ticks that go on into the next file included.
[[nodiscard]] QList<bench::Row> playbackPacing(const inputs::Files &files);

// From starting the process to its window shown, against a bare Qt Widgets window that shows one label
// in the window's font.
[[nodiscard]] QList<bench::Row> startUp();

// From the drop of the 24 MP picture to the whole of it shown, in a process on one processor, cut 4 x 4
// against cut 1 x 1: the first cell's early decode must not make the whole picture later.
[[nodiscard]] QList<bench::Row> wholePictureOnOneProcessor(const inputs::Files &files);
// The child of that figure: the time from the drop to the window settled, cut `cells` x `cells`.
[[nodiscard]] int runOneProcessorChild(const QString &path, int cells);

// From Ctrl+Page Down onto the second of two 24 MP pictures, once the first is shown and the second has
// been read ahead, to the window settled with the new picture's first cell painted, against Qt's image
// reader decoding that file; and from Ctrl+Page Up onto the first of three, read ahead backward once a step
// back onto the second has settled.
[[nodiscard]] QList<bench::Row> fileStepOntoReadAhead(const inputs::Files &files);
// The child of figure 2 that steps through `files` with Ctrl+Page Down, giving the file list time to read
// ahead beside each file shown: its peak resident memory.
[[nodiscard]] int runSteppingMemoryChild(const QStringList &files);
// The children of figure 5: the main window (`start-window`) or a bare one of `bareSize` shown.
[[nodiscard]] int runStartChild(const QString &mode, QSize bareSize);

// The figures against other image viewers, on an X server of the benchmark's own (Xvfb), each program
// started as a user starts it, with the file on its command line, and watched from outside the same way:
// skipped with a note when Xvfb or the other viewer is not installed.
//
// Peak resident memory of Sorvane showing the 24 MP picture, once it is idle, against feh showing it.
[[nodiscard]] QList<bench::Row> peakMemoryAgainstFeh(const inputs::Files &files);
// From the start of the process to the picture on screen (for Sorvane, its first cell): the 640 x 480
// burst against sxiv, and, for information, the 24 MP picture against feh.
[[nodiscard]] QList<bench::Row> startToPictureAgainstPeers(const inputs::Files &files);

// The measurements taken in a process of their own: `arguments` are the mode and its file. Returns the
// exit code of the child.
[[nodiscard]] int runChild(const QStringList &arguments);

} // namespace figures
