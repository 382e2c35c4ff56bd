/*
 * Supplies do-nothing defaults for derived classes to override: names pass through unchanged,
 * index changes are ignored, no element is reinforced.
 */
#include "app/bme/bme_ReinforcementData.h"

bme_ReinforcementData::~bme_ReinforcementData() = default;
void bme_ReinforcementData::GetReinforcementNames(cow_List<cow_String>&) const {}
void bme_ReinforcementData::UpdateElementIndices(const int*) {}
void bme_ReinforcementData::RemoveElementIndices(const int*) {}
cow_List<int> bme_ReinforcementData::GetReinforcedElements() const { return cow_List<int>(); }
