#pragma once
// gml_IdChangeMaps: what the last regeneration of a geometric model did to the numbering of its
// components. Per kind (vertices, coedges, faces, cells): old index -> new index for every
// component that kept its interface object under a new index, the indices of the components
// made new, and the old indices of the components removed.

#include <map>
#include <vector>

#include "gml/impl/gml_Types.h"

class gml_IdChangeMaps {
public:
    struct Kind {
        std::map<int, int> renumbered;   // old index -> new index
        std::vector<int> added;          // new indices
        std::vector<int> removed;        // old indices
        bool operator==(const Kind&) const = default;
    };

    gml_IdChangeMaps() = default;
    gml_IdChangeMaps(const gml_IdChangeMaps&) = default;
    gml_IdChangeMaps& operator=(const gml_IdChangeMaps&) = default;

    void Clear();
    bool IsEmpty() const;

    // The record of one kind; an unknown kind gives the vertex record (as the model's arrays do).
    Kind& Of(gml_CompType kind);
    const Kind& Of(gml_CompType kind) const;

    void AddRenumbered(gml_CompType kind, int oldIndex, int newIndex) { Of(kind).renumbered[oldIndex] = newIndex; }
    void AddNew(gml_CompType kind, int index) { Of(kind).added.push_back(index); }
    void AddRemoved(gml_CompType kind, int oldIndex) { Of(kind).removed.push_back(oldIndex); }
    // The new index of an old one: the renumbered index, the same index when it was neither
    // renumbered nor removed, -1 when it was removed.
    int NewIndex(gml_CompType kind, int oldIndex) const;

    bool operator==(const gml_IdChangeMaps&) const = default;

private:
    // vertices, coedges, faces, cells
    Kind m_Kinds[4];
};
