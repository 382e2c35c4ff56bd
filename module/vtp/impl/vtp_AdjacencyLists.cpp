/*
 * Turns an entity list into a plain array of components in one pass, testing each candidate
 * against those already kept before the list is cleared.
 */
#include "vtp/impl/vtp_AdjacencyLists.h"

#include <cstddef>

#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_Functions.h"

namespace {

bool Keep(gml_GeometricComponent* gc, gml_GeometricComponent** kept, int n, vtp_ListFilter filter) {
    if (!gc) return false;
    if (filter.dropSoft && gml_IsSoftVirtTopo(gc)) return false;
    // The scan covers only what was kept so far, so the first occurrence wins: components A, B, A
    // give A, B.
    if (filter.dropRepeats)
        for (int i = 0; i < n; ++i)
            if (kept[i] == gc) return false;
    return true;
}

gml_GeometricComponent** Finish(gml_GeometricComponent** out, int& count) {
    if (count == 0 && out) {
        mem_Free(out);
        return nullptr;
    }
    return out;
}

}  // namespace

gml_GeometricComponent** vtp_FilterEntities(cax_ENTITY_LIST& list, vtp_ListFilter filter, int& count) {
    count = 0;
    // Sized for the case where nothing is dropped; if everything is, Finish frees it so that a
    // zero count comes with null.
    gml_GeometricComponent** out =
        list.count > 0 ? static_cast<gml_GeometricComponent**>(
                             mem_Malloc(sizeof(gml_GeometricComponent*) * static_cast<std::size_t>(list.count)))
                       : nullptr;
    for (int i = 0; i < list.count; ++i) {
        gml_GeometricComponent* gc = gml_GeometricComponent::GetFromBackPointer(cax_ENTITY{list.items[i]}, false);
        if (Keep(gc, out, count, filter)) out[count++] = gc;
    }
    cax_ClearEntityList(&list);
    return Finish(out, count);
}
