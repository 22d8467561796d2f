#pragma once

class QIODevice;

// Whether a GIF runs on to its trailer. The walk follows the file's blocks from its start (the screen
// descriptor and colour table, then images and extensions, each ending with an empty sub-block) and stops
// at the trailer byte, so data after it is not read. A byte that starts no block ends the walk too.
[[nodiscard]] bool gifReachesEnd(QIODevice &device);
