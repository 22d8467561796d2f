#pragma once

#include "files/picturesource.h"

namespace filesearch {

// Hooks into a search: `reading` before an entry is read, `read` with its outcome.
struct Hooks
{
    std::function<void(int index, const ListedFile &file)> reading;
    std::function<void(int index, const PictureLoader::Result &outcome)> read;
};

// Runs the search of the request on the calling thread, with FileStepper's rules, reading each entry
// through `load` after taking its stamp.
[[nodiscard]] PictureSource::Result run(const PictureSource::Request &request,
    const PictureSource::Load &load, const PictureSource::Stamp &stamp, const Hooks &hooks = {});

} // namespace filesearch
