#pragma once

#include "app/headlessexport.h"

struct CommandLine;

// sorvane --sheet OUT FILE: the cells of the one file laid out again as one picture of the grid's columns
// and rows (see CellSheet), without a window. The cells are those the window would show: cut by the grid
// of --grid (as the boxes read it), or with --frames the frames of an animation. OUT is never replaced.
namespace sheetexport {

// The exit status: success when the picture was written.
[[nodiscard]] int run(const CommandLine &line, const headlessexport::Report &report);

} // namespace sheetexport
