#include "bgm/impl/bgm_AdaptiveSize.h"

#include "app/cow/cow_List.h"

int bgm_AdaptiveSize::s_DebugFlag = 0;

bgm_AdaptiveSize::~bgm_AdaptiveSize() = default;

int bgm_AdaptiveSize::DebugFlag() { return s_DebugFlag; }

void bgm_AdaptiveSize::SetDebugFlag(int level) { s_DebugFlag = level; }

bool bgm_AdaptiveSize::GetSizesOnEdge(unsigned, cow_List<float>& positions, cow_List<float>& sizes) const {
    positions.Clear();
    sizes.Clear();
    return false;
}
