#pragma once
// The dependency graph of a feature list: one node per feature with the ids of its parents, in
// the order the features were added. Parents that are not nodes (part instances, features that
// add no node) give no ordering. Order() gives the regeneration order: every node after all its
// parents; a node comes as soon as its parents allow after the nodes added before it (depth
// first from each node in the order added), so an acyclic list regenerates in list order
// wherever its dependencies allow. Cost: linear in nodes and edges.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/uti/uti_BitSet.h"

class dep_Graph {
public:
    dep_Graph() = default;

    // Adds a node (or replaces the parents of an existing one; it keeps its place). The flag
    // marks a node whose edits propagate to its followers; kept, not used for the order.
    void AddNode(unsigned id, const std::vector<unsigned>& parentIds, bool flag);
    // Room for that many nodes (a graph built from a whole list).
    void Reserve(std::size_t nodes) {
        m_Nodes.reserve(nodes);
        m_Index.reserve(nodes);
    }
    // Removes a node; the edges that pointed at it from its followers are dropped with it.
    void RemoveNode(unsigned id);
    bool HasNode(unsigned id) const { return m_Index.count(id) != 0; }
    std::size_t NumNodes() const { return m_Index.size(); }
    // The parents given for the node (empty for an unknown id).
    std::vector<unsigned> GetParents(unsigned id) const;
    // The nodes that name this node as a parent, in the order they were added.
    std::vector<unsigned> GetNext(unsigned id) const;
    // The nodes a change touched (set by the kernel, cleared by whoever consumed them).
    uti_BitSet& GetEditedNodes() { return m_Edited; }
    const uti_BitSet& GetEditedNodes() const { return m_Edited; }

    // The regeneration order. When the graph has a cycle the order is empty and `cycle` (when
    // given) receives the ids of one cycle, in dependency order.
    std::vector<unsigned> Order(std::vector<unsigned>* cycle = nullptr) const;

private:
    struct Node {
        unsigned id = 0;
        std::vector<unsigned> parents;
        bool flag = false;
        bool alive = true;
    };
    std::vector<Node> m_Nodes;                       // in the order added (removed ones stay dead)
    std::unordered_map<unsigned, std::size_t> m_Index;   // id -> position in m_Nodes
    uti_BitSet m_Edited;
};
