/*
 * Decodes one asked-for cell apart while its entry's whole picture is still being read. The entry
 * is entered first; an ask then plans the cell and hands a helper copies of the path and plan,
 * with the gate and flags shared. The helper takes only the gate's lock, while an ask takes the
 * object's lock and then the gate's.
 */
#include "files/askedcells.h"

#include "diagnostics/logcategories.h"

void AskedCells::enter(
    int index, const QByteArray &path, const firstcell::Plan &plan, std::shared_ptr<CellGate> gate)
{
    const std::lock_guard lock(m_mutex);
    m_index = index;
    m_path = path;
    m_plan = plan;
    m_gate = std::move(gate);
}

void AskedCells::ask(BackgroundWork &work, int index, cellforesight::Target at,
    const BackgroundWork::Flag &search, Post post, PostInPicture postInPicture)
{
    const std::lock_guard lock(m_mutex);
    if (m_decoding)
        m_decoding->store(true); // replaced by this ask
    // Done before the checks below, so even an ask that is turned down ends the earlier decode.
    m_decoding.reset();
    if (index != m_index || !m_gate || search->load())
        return;
    const std::optional<firstcell::Plan> plan = firstcell::planCell(m_plan, at.grid, at.cell);
    if (!plan)
        return;
    {
        const std::lock_guard gateLock(m_gate->mutex);
        if (!m_gate->open)
            return;
    }
    qCDebug(readingLog, "cell %d of %d x %d of entry %d asked for while it is read", int(at.cell),
        int(at.grid.columns), int(at.grid.rows), index);
    m_decoding = work.flag(BackgroundWork::Kind::Helper);
    work.start(BackgroundWork::Kind::Helper,
        [path = m_path, plan = *plan, gate = m_gate, decoding = m_decoding, search, index, at,
            post = std::move(post), postInPicture = std::move(postInPicture)] {
            // From the whole picture where its decode has passed the cell's lines, before or meanwhile.
            const auto fromLines = [&] {
                const std::optional<Cell> inPicture = gate->inLines(plan.cell);
                if (!inPicture)
                    return false;
                postInPicture(index, at, *inPicture);
                gate->apart.reset(); // no longer the cell shown
                return true;
            };
            if (decoding->load() || search->load())
                return;
            {
                const std::lock_guard lock(gate->mutex);
                if (!gate->open || fromLines())
                    return;
            }
            const QImage cell = firstcell::decodeCell(path, plan, decoding);
            if (cell.isNull())
                return;
            // Everything is checked again, as the gate may have shut, a newer ask come or the
            // lines passed the cell during the decode. The lock is held through the post, so the
            // gate cannot shut between check and post.
            const std::lock_guard lock(gate->mutex);
            if (!gate->open || decoding->load() || search->load() || fromLines())
                return;
            post(index, at, cell);
            gate->apart = CellGate::Apart {at, plan.cell};
        });
}

void AskedCells::cancel()
{
    const std::lock_guard lock(m_mutex);
    if (m_decoding)
        m_decoding->store(true);
    m_decoding.reset();
    // Without a gate, later asks return early until another entry is entered.
    m_gate.reset();
    m_index = -1;
}
