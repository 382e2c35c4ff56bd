/*
 * Records id replacements as one-to-many maps, keeping new ids in the order they were first added
 * and returning lookups by value.
 */
#include "gml/impl/gml_BoolMap.h"

void gml_BoolMap::AddMapping(ftr_PersIdMap& map, const ftr_PersId& oldId, const ftr_PersId& newId) {
    cow_List<ftr_PersId>* ids = map.Find(oldId);
    if (!ids) {
        map.Insert(oldId, cow_List<ftr_PersId>());
        // Looked up again because the append must reach the list held by the map, not the
        // temporary passed in.
        ids = map.Find(oldId);
    }
    for (int i = 0; i < ids->Size(); ++i)
        if (ids->ConstGet(i) == newId) return;
    ids->Append(newId);
}

cow_List<ftr_PersId> gml_BoolMap::NewIdsOf(const ftr_PersIdMap& map, const ftr_PersId& oldId) {
    const cow_List<ftr_PersId>* ids = map.Find(oldId);
    return ids ? *ids : cow_List<ftr_PersId>();
}

void gml_BoolMap::Clear() {
    m_Edges.Clear();
    m_Faces.Clear();
    m_Cells.Clear();
}
