#include "files/filestepper.h"

bool FileStepper::taken(const ViewerState &state, qint16 index) const
{
    // Indices outside the list (FileNum may point past a shorter list after a drop) are never read.
    if (index < 0 || index >= state.FileMax || index >= state.FileList.size())
        return false;
    return m_loader(state.FileList.at(index)) != PictureLoader::Status::InvalidPicture;
}

std::optional<qint16> FileStepper::findFirst(const ViewerState &state) const
{
    for (qint16 i = 0; i < state.FileMax; ++i) {
        if (taken(state, i))
            return i;
    }
    return std::nullopt;
}

bool FileStepper::next(ViewerState &state) const
{
    state.FileNum = qint16(state.FileNum + 1);
    if (state.FileNum >= state.FileMax) {
        state.FileNum = qint16(state.FileMax - 1);
        return false;
    }
    for (qint16 i = state.FileNum; i < state.FileMax; ++i) {
        if (taken(state, i)) {
            state.FileNum = i;
            return true;
        }
    }
    return false;
}

bool FileStepper::previous(ViewerState &state) const
{
    state.FileNum = qint16(state.FileNum - 1);
    if (state.FileNum < 0) {
        state.FileNum = 0;
        return false;
    }
    for (qint16 i = state.FileNum; i >= 0; --i) {
        if (taken(state, i)) {
            state.FileNum = i;
            return true;
        }
    }
    return false;
}
