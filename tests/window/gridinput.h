#pragma once

#include "main_window/mainwindow.h"

#include <QString>
#include <QStringList>

// Input to the grid boxes, their spinners and the controls around them, given to the main window as a
// user gives it: through the window system (the window finds the control under the pointer and the
// focus), unless a word says it is sent to a control itself. Words:
//   upT, downT, upY, downY   a click on an arrow of UpDownTate or UpDownYoko
//   @upT, @downY             the same click sent to the arrow itself
//   slipT                    a press on UpDownTate's up arrow released over the thumbnail (no click)
//   next, thumb              a click on BtnNEXT, on the thumbnail Image1
//   intoT:X, intoY:X         a click into TextTate or TextYoko, X pixels from its left edge
//   k:KEY                    a key to the focus: a character, or bs del left right home end, s-left
//                            s-right s-home s-end s-del (with Shift), up down tab space pgdn ctrl-a ctrl-v
//                            ctrl-z
//   @T:KEY, @Y:KEY           a key sent to TextTate or TextYoko itself
//   im:TEXT, pre:TEXT        an input method's text committed, or composed, to the focus
namespace gridinput {

void give(MainWindow &window, const QString &word);
void give(MainWindow &window, const QStringList &words);

// Before any input: box texts ("T=12", "Y=3"), the focus ("focus:TextTate"), a box's selection
// ("select:TextTate:0:1", from 0, one character long, or "-1" long for a selection made backwards) and
// keys typed into a box ("keys:TextTate:5"), which it can undo.
void prepare(MainWindow &window, const QStringList &setup);

// Everything the input above can change that the window shows: the boxes' texts, cursors and
// selections, the spinners' values, the counters, the cell shown and the focus.
[[nodiscard]] QString shown(const MainWindow &window);

} // namespace gridinput
