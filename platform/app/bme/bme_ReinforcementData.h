#pragma once
// Interface of a mesh's reinforcement data (the embedded-element reinforcements a mesh carries).
// The record only holds it; the system's meshes supply the implementation.
#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"

class bme_ReinforcementData {
public:
    bme_ReinforcementData() = default;
    bme_ReinforcementData(const bme_ReinforcementData&) = default;
    bme_ReinforcementData& operator=(const bme_ReinforcementData&) = default;
    virtual ~bme_ReinforcementData();
    // Names of the reinforcements (none here).
    virtual void GetReinforcementNames(cow_List<cow_String>& names) const;
    virtual void UpdateElementIndices(const int* oldToNew);
    virtual void RemoveElementIndices(const int* removed);
    virtual cow_List<int> GetReinforcedElements() const;
};
