#pragma once
// gml_ScopedGCBitVect: component sets per part instance: a copy-on-write map from an instance
// (scope) id to the set of components of that instance's model.

#include "app/cow/cow_List.h"
#include "app/cow/cow_Map.h"
#include "gml/impl/gml_GCBitVect.h"

class gml_ScopedGCBitVect : public cow_Map<unsigned, gml_GCBitVect> {
public:
    // The ids in increasing order.
    cow_List<unsigned> Ids() const { return Keys(); }
    // The set of the id, or null.
    const gml_GCBitVect* GetGCs(unsigned id) const { return ConstGet(id); }
};
