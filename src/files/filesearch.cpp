/*
 * Answers one request by copying its list and position into a ViewerState of its own and letting
 * FileStepper walk that. The loader it hands to the stepper does the collecting: each entry tried
 * is stamped, loaded and noted in the reads, and the outcome that ends the search is kept with its
 * index. The state is dropped at the end, so the caller learns the new position from the result
 * alone.
 */
#include "files/filesearch.h"

#include "files/filestepper.h"

namespace filesearch {

PictureSource::Result run(const PictureSource::Request &request, const PictureSource::Load &load,
    const PictureSource::Stamp &stamp, const Hooks &hooks)
{
    ViewerState state;
    state.FileList = request.files;
    state.FileMax = request.fileMax;
    state.FileNum = request.fileNum;

    PictureSource::Result result;
    // FileStepper hands over the entries of state.FileList itself, which gives their index.
    const ListedFile *first = state.FileList.constData();
    const FileStepper::Loader loadEntry = [&](const ListedFile &file) {
        const int index = int(&file - first);
        if (hooks.reading)
            hooks.reading(index, file);
        // The stamp is taken before the load, so a file that changes while it is being read no
        // longer matches its stamp at a later check.
        result.reads.append({file.nativePath, stamp(file.nativePath)});
        PictureLoader::Result outcome = load(file.nativePath);
        if (hooks.read)
            hooks.read(index, outcome);
        const PictureLoader::Status status = outcome.status;
        if (status != PictureLoader::Status::InvalidPicture) {
            result.index = index;
            result.loaded = std::move(outcome);
        }
        return status;
    };
    const FileStepper stepper(loadEntry);

    bool taken = false;
    switch (request.direction) {
    case PictureSource::Direction::FromStart:
        taken = stepper.findFirst(state.FileList).has_value();
        break;
    case PictureSource::Direction::Forward:
        taken = stepper.next(state);
        break;
    case PictureSource::Direction::Backward:
        taken = stepper.previous(state);
        break;
    case PictureSource::Direction::Current:
        // The range is tested before at(), which needs a valid index: with three files, a fileNum
        // of -1 or 3 reads nothing and the index stays -1.
        taken = request.fileNum >= 0 && request.fileNum < request.files.size()
            && loadEntry(state.FileList.at(request.fileNum)) != PictureLoader::Status::InvalidPicture;
        break;
    }
    if (!taken)
        result.index = -1;
    return result;
}

} // namespace filesearch
