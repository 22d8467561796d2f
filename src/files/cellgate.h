#pragma once

#include <mutex>

// The cells of one entry of a search on their way: open until the entry's own load has ended, after which
// nothing of them is posted, so that its refusal or its whole picture always comes after them.
struct CellGate
{
    std::mutex mutex;
    bool open = true;
    bool posted = false;
};
