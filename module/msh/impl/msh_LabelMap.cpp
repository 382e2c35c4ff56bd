/*
 * Finds display texts by a linear search of a constant table, so a new label needs just a new row
 * there.
 */
#include "msh/impl/msh_LabelMap.h"

#include <cstring>

namespace {
struct Label {
    const char* key;
    const char* text;
};
const Label kLabels[] = {
    {"msh_SmoothProgress", "Applying mesh smoothing"},
    {"msh_SmoothUnits", "iterations"},
    {"msh_MergeProgress", "Merging meshes..."},
    {"msh_RgnMeshProgress", "Generating region meshes"},
    {"msh_RgnMeshProgress_Units", "regions"},
    {"msh_MeshAssociation", "Error: Failed to associate mesh with geometry"},
};
}  // namespace

atr_String msh_LabelMap::LabelString(const char* key) {
    // strcmp must not receive a null pointer, so null is answered before the search.
    if (!key) return atr_String();
    for (const Label& label : kLabels)
        if (std::strcmp(label.key, key) == 0) return atr_String(label.text);
    return atr_String();
}
