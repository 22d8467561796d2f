#pragma once

#include "background/backgroundwork.h"
#include "files/cellgate.h"
#include "reading/firstcell.h"
#include "viewer/cellforesight.h"

#include <QByteArray>
#include <QImage>

#include <functional>
#include <memory>
#include <mutex>

// The cells asked for while the whole picture of an entry whose first cell was shown is decoded
// (PictureSource::askCell): each is decoded by itself from the plan of that first cell, on a helper
// thread beside the whole picture. Only the last ask counts: an ask cancels the decode of the one before.
// Shared by the search's thread, which says which entry it reads, and the window's, which asks.
class AskedCells
{
public:
    // Called with the cell decoded, under the lock of the entry's gate while it is open.
    using Post = std::function<void(int index, cellforesight::Target at, const QImage &cell)>;
    // The same with the cell from the lines of the whole picture decoded so far (CellGate::inLines),
    // where the whole picture's decode has passed it.
    using PostInPicture = std::function<void(int index, cellforesight::Target at, const Cell &cell)>;

    // The entry about to be read, with its first cell's plan: cells of it may be asked for until its gate
    // shuts.
    void enter(
        int index, const QByteArray &path, const firstcell::Plan &plan, std::shared_ptr<CellGate> gate);
    // Starts the decode of the cell on a helper of `work`, where `index` is the entry read and the cell is
    // worth a decode of its own; `search` is the search's cancellation flag. A cell whose lines the whole
    // picture's decode has passed, before or while it is decoded apart, is posted from them.
    void ask(BackgroundWork &work, int index, cellforesight::Target at, const BackgroundWork::Flag &search,
        Post post, PostInPicture postInPicture);
    // Ends the decode under way at its next read of the file: the entry is read, or the search cancelled.
    void cancel();

private:
    std::mutex m_mutex;
    int m_index = -1;
    QByteArray m_path;
    firstcell::Plan m_plan;
    std::shared_ptr<CellGate> m_gate;
    BackgroundWork::Flag m_decoding; // the flag of the last ask's decode
};
