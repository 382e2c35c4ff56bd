#include "app/dep/dep_Graph.h"

#include <algorithm>

void dep_Graph::AddNode(unsigned id, const std::vector<unsigned>& parentIds, bool flag) {
    auto it = m_Index.find(id);
    if (it != m_Index.end()) {
        m_Nodes[it->second].parents = parentIds;
        m_Nodes[it->second].flag = flag;
        return;
    }
    m_Index.emplace(id, m_Nodes.size());
    m_Nodes.push_back(Node{id, parentIds, flag, true});
}

void dep_Graph::RemoveNode(unsigned id) {
    auto it = m_Index.find(id);
    if (it == m_Index.end()) return;
    m_Nodes[it->second].alive = false;
    m_Nodes[it->second].parents.clear();
    m_Index.erase(it);
    m_Edited.Clear(id);
}

std::vector<unsigned> dep_Graph::GetParents(unsigned id) const {
    auto it = m_Index.find(id);
    return it == m_Index.end() ? std::vector<unsigned>() : m_Nodes[it->second].parents;
}

std::vector<unsigned> dep_Graph::GetNext(unsigned id) const {
    std::vector<unsigned> next;
    for (const Node& n : m_Nodes)
        if (n.alive && std::find(n.parents.begin(), n.parents.end(), id) != n.parents.end()) next.push_back(n.id);
    return next;
}

std::vector<unsigned> dep_Graph::Order(std::vector<unsigned>* cycle) const {
    // Depth first from each node in the order added, a node placed once all its parents are:
    // linear in nodes and edges, and without recursion, since chains of parents may be as long
    // as the list.
    const std::size_t n = m_Nodes.size();
    enum : std::uint8_t { kNew = 0, kOpen = 1, kDone = 2 };
    std::vector<std::uint8_t> state(n, kNew);
    std::vector<unsigned> order;
    order.reserve(m_Index.size());
    struct Frame {
        std::size_t node;
        std::size_t next;   // the parent to look at next
    };
    std::vector<Frame> stack;
    for (std::size_t start = 0; start < n; ++start) {
        if (!m_Nodes[start].alive || state[start] != kNew) continue;
        state[start] = kOpen;
        stack.push_back({start, 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            const std::vector<unsigned>& parents = m_Nodes[f.node].parents;
            bool descended = false;
            while (f.next < parents.size()) {
                auto it = m_Index.find(parents[f.next++]);
                if (it == m_Index.end()) continue;
                const std::size_t p = it->second;
                if (state[p] == kDone) continue;
                if (state[p] == kOpen) {
                    // The frames from p up to here are a cycle, each a parent of the one below it:
                    // from the top down they come parents first.
                    if (cycle) {
                        cycle->clear();
                        std::size_t j = stack.size();
                        do {
                            --j;
                            cycle->push_back(m_Nodes[stack[j].node].id);
                        } while (j > 0 && stack[j].node != p);
                    }
                    return {};
                }
                state[p] = kOpen;
                stack.push_back({p, 0});
                descended = true;
                break;
            }
            if (descended) continue;
            state[f.node] = kDone;
            order.push_back(m_Nodes[f.node].id);
            stack.pop_back();
        }
    }
    return order;
}
