#pragma once
// gml_BoolMap: what a Boolean between instances did to the persistent ids of the blank's edges,
// faces and cells. One map per kind, from an old id to the ids of the entities of that kind that
// replaced it; an id the Boolean left alone is absent from its map.

#include "app/ftr/ftr_Feature.h"

class gml_BoolMap {
public:
    ftr_PersIdMap& GetEdgeMap() { return m_Edges; }
    ftr_PersIdMap& GetFaceMap() { return m_Faces; }
    ftr_PersIdMap& GetCellMap() { return m_Cells; }
    const ftr_PersIdMap& GetEdgeMap() const { return m_Edges; }
    const ftr_PersIdMap& GetFaceMap() const { return m_Faces; }
    const ftr_PersIdMap& GetCellMap() const { return m_Cells; }

    // Appends the new id to the list of the old one (made when absent), once.
    static void AddMapping(ftr_PersIdMap& map, const ftr_PersId& oldId, const ftr_PersId& newId);
    // The new ids of an old one: empty when it is not mapped.
    static cow_List<ftr_PersId> NewIdsOf(const ftr_PersIdMap& map, const ftr_PersId& oldId);

    void Clear();

private:
    ftr_PersIdMap m_Edges;
    ftr_PersIdMap m_Faces;
    ftr_PersIdMap m_Cells;
};
