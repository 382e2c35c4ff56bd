#pragma once
// Arrays of interface objects handed to callers: mem_Malloc'd arrays of pointers that the
// caller releases with mem_Free (the objects stay the model's).

#include <cstddef>

#include "aci/impl/aci_EntityList.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_GeometricComponent.h"

// A new array of n pointers; null for n <= 0.
template <class T>
T** gml_NewArray(int n) {
    return n > 0 ? static_cast<T**>(mem_Malloc(sizeof(T*) * static_cast<std::size_t>(n))) : nullptr;
}

// The interface objects of kind T named by the back pointers of the list's entities, in list
// order (entities without one left out), as a new array with their count; null when there is
// none. The list is released.
template <class T>
T** gml_ComponentArray(cax_ENTITY_LIST& list, int& count) {
    count = 0;
    T** out = gml_NewArray<T>(list.count);
    for (int i = 0; i < list.count; ++i)
        if (T* o = dynamic_cast<T*>(gml_GeometricComponent::GetFromBackPointer(cax_ENTITY{list.items[i]}, false)))
            out[count++] = o;
    cax_ClearEntityList(&list);
    if (count == 0) {
        mem_Free(out);
        out = nullptr;
    }
    return out;
}
