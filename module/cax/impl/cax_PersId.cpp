/*
 * Builds and compares two-part identifiers and unpacks the single-int form.
 */
#include "cax/impl/cax_PersId.h"

cax_PersId cax_CreatePersId(int first, int second) { return cax_PersId{first, second}; }

int cax_IsEqualPersId(cax_PersId a, cax_PersId b) { return (a.first == b.first && a.second == b.second) ? 1 : 0; }

// 0x300005 has low part 5, feature 1 and flag 1, giving {5, 3}; -1 gives {1048575, -1}.
cax_PersId cax_ConvertOldStylePersId(int oldId) {
    const int low = oldId & 0xFFFFF;
    const int featureId = oldId >> 21;  // arithmetic shift keeps the sign
    const int flag = (oldId >> 20) & 1;
    return cax_PersId{low, featureId * 2 + flag};
}
