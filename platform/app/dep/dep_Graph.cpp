#include "app/dep/dep_Graph.h"

#include <algorithm>
#include <functional>
#include <queue>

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
    const std::size_t n = m_Nodes.size();
    // pending[i]: parents of node i not yet placed (-1 for dead nodes); followers by position.
    std::vector<int> pending(n, -1);
    std::vector<std::vector<std::size_t>> followers(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!m_Nodes[i].alive) continue;
        pending[i] = 0;
        for (unsigned p : m_Nodes[i].parents) {
            auto it = m_Index.find(p);
            if (it == m_Index.end()) continue;
            followers[it->second].push_back(i);
            ++pending[i];
        }
    }
    // Ready nodes leave in the order they were added.
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
    for (std::size_t i = 0; i < n; ++i)
        if (pending[i] == 0) ready.push(i);
    std::vector<unsigned> order;
    order.reserve(m_Index.size());
    while (!ready.empty()) {
        const std::size_t i = ready.top();
        ready.pop();
        order.push_back(m_Nodes[i].id);
        for (std::size_t f : followers[i])
            if (--pending[f] == 0) ready.push(f);
    }
    if (order.size() == m_Index.size()) return order;
    if (cycle) *cycle = FindCycle(pending);
    return {};
}

std::vector<unsigned> dep_Graph::FindCycle(const std::vector<int>& pending) const {
    // Every node left with pending parents lies on a cycle or after one: walk back through
    // pending parents until a node repeats; the walk from its first visit is a cycle.
    std::size_t start = 0;
    while (start < pending.size() && pending[start] <= 0) ++start;
    if (start == pending.size()) return {};
    std::vector<std::size_t> walk;
    std::unordered_map<std::size_t, std::size_t> seenAt;
    std::size_t cur = start;
    while (!seenAt.count(cur)) {
        seenAt.emplace(cur, walk.size());
        walk.push_back(cur);
        std::size_t next = cur;
        for (unsigned p : m_Nodes[cur].parents) {
            auto it = m_Index.find(p);
            if (it != m_Index.end() && pending[it->second] > 0) {
                next = it->second;
                break;
            }
        }
        cur = next;
    }
    std::vector<unsigned> ids;
    for (std::size_t k = seenAt[cur]; k < walk.size(); ++k) ids.push_back(m_Nodes[walk[k]].id);
    std::reverse(ids.begin(), ids.end());   // parents first
    return ids;
}
