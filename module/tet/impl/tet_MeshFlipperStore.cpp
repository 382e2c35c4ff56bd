// The store of one sweep of tet_MeshFlipper: the tetrahedra round each node it reads, the tries
// kept in its memory, a change made, and the slots closed up and the lists made again after it.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "tet/impl/tet_MeshFlipperSweep.h"

namespace tet_flip {

Flipper::Flipper(const std::vector<float>& xyz, std::vector<int>& tets, const std::vector<std::pair<double, int>>& poor,
                 std::vector<float>* grow, tet_MeshFlipper::Memory* memory)
    : m_Xyz(xyz), m_Grow(grow), m_Tets(tets), m_Around(memory ? memory->around : m_OwnAround), m_Memory(memory) {
    // The lists keep their room from the last sweep: filling them again allocates nothing.
    m_Around.resize(xyz.size() / 3);
    if (m_Memory) m_Q = std::move(m_Memory->quality);
    else m_Q.assign(tets.size() / 4, 2.0);
    if (m_Memory && m_Memory->tetsListed && m_Memory->tetStart.size() == m_Around.size() + 1) {
        // A node's list holds every tetrahedron round it, in increasing order, as the
        // lists made below hold them for the corners of the poor ones (the only ones read).
        m_Listed.assign(m_Around.size(), 0);
        return;
    }
    for (std::vector<int>& list : m_Around) list.clear();
    std::vector<char> near(m_Around.size(), 0);
    for (const auto& entry : poor)
        for (int k = 0; k < 4; ++k) near[static_cast<std::size_t>(m_Tets[4 * static_cast<std::size_t>(entry.second) + k])] = 1;
    for (std::size_t t = 0; t < m_Q.size(); ++t) {
        const int* v = &m_Tets[4 * t];
        if (!near[static_cast<std::size_t>(v[0])] && !near[static_cast<std::size_t>(v[1])] &&
            !near[static_cast<std::size_t>(v[2])] && !near[static_cast<std::size_t>(v[3])])
            continue;
        for (int k = 0; k < 4; ++k) m_Around[static_cast<std::size_t>(v[k])].push_back(static_cast<int>(t));
        if (!m_Memory) m_Q[t] = Quality(v);
    }
}

bool Flipper::TriedAlready(int t, bool splits) const {
    if (!m_Memory) return false;
    const long at = (splits ? m_Memory->splitTriedAt : m_Memory->flipTriedAt)[static_cast<std::size_t>(t)];
    if (at < 0) return false;
    // A try reads only the tetrahedra that share an edge with t; each change stamps every
    // corner of a tetrahedron it makes, removes or moves a corner of, so one of those
    // changed only where two corners of t (that edge's ends) are stamped after the try.
    int changed = 0;
    for (int node : Corners(t)) changed += m_Memory->changedAt[static_cast<std::size_t>(node)] > at;
    return changed < 2;
}

void Flipper::FoundNothing(int t, bool splits) {
    if (m_Memory) (splits ? m_Memory->splitTriedAt : m_Memory->flipTriedAt)[static_cast<std::size_t>(t)] = m_Memory->clock;
}

void Flipper::Compact() {
    // The node lists were taken from the memory's and changed: made again below.
    const bool relist = m_Memory && !m_Listed.empty() && !m_Memory->tetsListed;
    const bool moves = !m_Free.empty();
    std::vector<int>* slotOf = relist && moves ? &m_Memory->relistSlot : nullptr;  // by old slot: its new one
    if (slotOf) slotOf->assign(static_cast<std::size_t>(Count()), -1);
    std::size_t out = moves ? 0 : m_Tets.size();
    for (std::size_t i = out; i < m_Tets.size(); i += 4)
        if (m_Tets[i] >= 0) {
            for (int k = 0; k < 4; ++k) m_Tets[out + k] = m_Tets[i + k];
            if (m_Memory) {
                const std::size_t from = i / 4, to = out / 4;
                m_Q[to] = m_Q[from];
                m_Memory->flipTriedAt[to] = m_Memory->flipTriedAt[from];
                m_Memory->splitTriedAt[to] = m_Memory->splitTriedAt[from];
                if (slotOf) (*slotOf)[from] = static_cast<int>(to);
            }
            out += 4;
        }
    m_Tets.resize(out);
    if (m_Memory) {
        m_Q.resize(out / 4);
        m_Memory->flipTriedAt.resize(out / 4);
        m_Memory->splitTriedAt.resize(out / 4);
        m_Memory->quality = std::move(m_Q);
    }
    if (relist) Relist(moves);
}

void Flipper::Relist(bool moves) {
    tet_MeshFlipper::Memory& memory = *m_Memory;
    const std::vector<int>& oldStart = memory.tetStart;
    const std::vector<int>& oldList = memory.tetList;
    const std::size_t kept = oldStart.size() - 1, nodes = m_Around.size();
    std::vector<int>& start = memory.relistStart;
    std::vector<int>& list = memory.relistList;
    const std::vector<int>& slotOf = memory.relistSlot;
    const auto taken = [&](std::size_t v) { return v >= kept || m_Listed[v]; };
    start.resize(nodes + 1);
    start[0] = 0;
    for (std::size_t v = 0; v < nodes; ++v)
        start[v + 1] = start[v] + (taken(v) ? static_cast<int>(m_Around[v].size()) : oldStart[v + 1] - oldStart[v]);
    list.resize(static_cast<std::size_t>(start[nodes]));
    for (std::size_t v = 0; v < nodes; ++v) {
        int* to = list.data() + start[v];
        if (!taken(v)) {
            const int* from = oldList.data() + oldStart[v];
            const int* end = oldList.data() + oldStart[v + 1];
            if (moves) std::transform(from, end, to, [&](int t) { return slotOf[static_cast<std::size_t>(t)]; });
            else std::copy(from, end, to);
            continue;
        }
        for (int t : m_Around[v]) *to++ = moves ? slotOf[static_cast<std::size_t>(t)] : t;
        std::sort(list.data() + start[v], to);
    }
    std::swap(memory.tetStart, start);
    std::swap(memory.tetList, list);
    memory.tetsListed = true;
}

void Flipper::Apply(const Change& c) {
    // The new tetrahedra go into the lists of their corners, so those are read (made from
    // the memory's) first; its own no longer stand.
    for (const Tet& m : c.made)
        for (int node : m) List(node);
    if (m_Memory) m_Memory->tetsListed = false;
    if (m_Memory) {
        ++m_Memory->clock;
        m_Memory->changedAt.resize(m_Xyz.size() / 3, 0);
        for (int t : c.old)
            for (int node : Corners(t)) m_Memory->changedAt[static_cast<std::size_t>(node)] = m_Memory->clock;
        for (const Tet& m : c.made)
            for (int node : m) m_Memory->changedAt[static_cast<std::size_t>(node)] = m_Memory->clock;
    }
    for (int t : c.old) {
        for (int node : Corners(t)) {
            std::vector<int>& list = List(node);
            list.erase(std::find(list.begin(), list.end(), t));
        }
        m_Tets[4 * static_cast<std::size_t>(t)] = -1;
        m_Free.push_back(t);
    }
    for (const Tet& m : c.made) {
        int t;
        if (!m_Free.empty()) {
            t = m_Free.back();
            m_Free.pop_back();
        } else {
            t = Count();
            m_Tets.resize(m_Tets.size() + 4);
            m_Q.push_back(0.0);
            if (m_Memory) {
                m_Memory->flipTriedAt.push_back(-1);
                m_Memory->splitTriedAt.push_back(-1);
            }
        }
        if (m_Memory) {
            m_Memory->flipTriedAt[static_cast<std::size_t>(t)] = -1;
            m_Memory->splitTriedAt[static_cast<std::size_t>(t)] = -1;
        }
        std::copy(m.begin(), m.end(), m_Tets.begin() + 4 * static_cast<std::ptrdiff_t>(t));
        m_Q[static_cast<std::size_t>(t)] = Quality(m.data());
        for (int node : m) List(node).push_back(t);
    }
}

}  // namespace tet_flip
