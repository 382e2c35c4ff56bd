#pragma once
// A feature of the feature kernel, as far as the geometric model and the mesh tools use it: its
// maps of replaced persistent ids, one per entity kind (0 cells, 1 faces, 2 coedges, 3
// vertices), each from an old id to the ids that replaced it; whether it is suppressed; and the
// entities it names, as two lists of hit records. The feature owns its maps and records.
#include <memory>
#include <string>
#include <vector>

#include "app/bmg/bmg_HitRecord.h"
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

    // The feature's name (an instance feature's is the instance name).
    const std::string& GetName() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    bool IsSuppressed() const { return m_Suppressed; }
    void SetSuppressed(bool suppressed) { m_Suppressed = suppressed; }

    // Adds an entity the feature names to its first (list 0) or second (list 1) list.
    void AddFeatureEntity(int list, const bmg_HitRecord& record);
    // New copies of the entity records of the two lists, appended to the outputs; the caller
    // deletes them.
    void GetFeatureEntities(std::vector<bmg_HitRecord*>& first, std::vector<bmg_HitRecord*>& second) const;

private:
    std::string m_Name;
    bool m_Suppressed = false;
    std::vector<bmg_HitRecord> m_Entities[2];
    std::unique_ptr<ftr_PersIdMap> m_PersIdMaps[kPersIdMapKinds];
};
