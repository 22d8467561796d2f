#pragma once

class QIODevice;

// Whether a TIFF holds every strip or tile its first directory lists: each offset plus its byte count
// within the file. The directory is the picture the reader shows; later directories are not read.
[[nodiscard]] bool tiffStripsInFile(QIODevice &device);
