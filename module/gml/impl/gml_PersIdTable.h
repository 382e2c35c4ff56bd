#pragma once
// gml_PersIdTable: the persistent-id hash table of the geometric model's lookup (for the model's
// sources only).
//
// A fixed number of buckets, each a chain of {id, component} nodes; a new node goes to the head
// of its chain and inserting an id already present replaces that node's component. The bucket
// of an id is its number modulo the bucket count, taken into [0, count) so that a negative
// (damaged or foreign) number still lands in the table. The nodes live in one array (linked by
// position), so that a table filled in id order is read in memory order.

#include <algorithm>
#include <vector>

#include "cax/impl/cax_Types.h"

class gml_GeometricComponent;

class gml_PersIdTable {
public:
    explicit gml_PersIdTable(int buckets) : m_Heads(static_cast<std::size_t>(std::max(1, buckets)), kNone) {
        m_Nodes.reserve(m_Heads.size());
    }

    int BucketCount() const { return static_cast<int>(m_Heads.size()); }
    int BucketOf(const cax_PersId& id) const {
        const int n = BucketCount();
        const int b = id.first % n;
        return b < 0 ? b + n : b;
    }

    void Insert(const cax_PersId& id, gml_GeometricComponent* component) {
        int& head = m_Heads[static_cast<std::size_t>(BucketOf(id))];
        for (int n = head; n != kNone; n = Node(n).next)
            if (Same(Node(n).id, id)) {
                Node(n).component = component;
                return;
            }
        m_Nodes.push_back({id, component, head});
        head = static_cast<int>(m_Nodes.size()) - 1;
    }

    gml_GeometricComponent* Find(const cax_PersId& id) const {
        for (int n = m_Heads[static_cast<std::size_t>(BucketOf(id))]; n != kNone; n = Node(n).next)
            if (Same(Node(n).id, id)) return Node(n).component;
        return nullptr;
    }

    // Unlinks the node of the id when it holds the component (its slot is not reused).
    void Remove(const cax_PersId& id, const gml_GeometricComponent* component) {
        int* link = &m_Heads[static_cast<std::size_t>(BucketOf(id))];
        for (; *link != kNone; link = &Node(*link).next)
            if (Same(Node(*link).id, id)) {
                if (Node(*link).component == component) *link = Node(*link).next;
                return;
            }
    }

private:
    static constexpr int kNone = -1;
    struct Entry {
        cax_PersId id;
        gml_GeometricComponent* component;
        int next;
    };
    Entry& Node(int i) { return m_Nodes[static_cast<std::size_t>(i)]; }
    const Entry& Node(int i) const { return m_Nodes[static_cast<std::size_t>(i)]; }
    static bool Same(const cax_PersId& a, const cax_PersId& b) { return a.first == b.first && a.second == b.second; }

    std::vector<int> m_Heads;
    std::vector<Entry> m_Nodes;
};
