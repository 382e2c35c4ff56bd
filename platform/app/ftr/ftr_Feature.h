#pragma once
// A feature of the feature kernel, as far as the geometric model uses it: its maps of replaced
// persistent ids, one per entity kind (0 cells, 1 faces, 2 coedges, 3 vertices), each from an
// old id to the ids that replaced it. The feature owns its maps.
#include <memory>

#include "app/cow/cow_List.h"
#include "app/ftr/ftr_HashTable.h"
#include "app/ftr/ftr_PersId.h"

using ftr_PersIdMap = HashTable<ftr_PersId, cow_List<ftr_PersId>>;

class ftr_Feature {
public:
    static constexpr int kPersIdMapKinds = 4;

    ftr_Feature();
    ~ftr_Feature();
    ftr_Feature(const ftr_Feature&) = delete;
    ftr_Feature& operator=(const ftr_Feature&) = delete;

    // The map of the kind, or null when it was never created (or the kind is out of range).
    ftr_PersIdMap* GetPersIdMap(int kind) const;
    // Creates the map of the kind (an existing one is kept) and returns it; null for a kind out
    // of range.
    ftr_PersIdMap* CreatePersIdMap(int kind);

private:
    std::unique_ptr<ftr_PersIdMap> m_PersIdMaps[kPersIdMapKinds];
};
