/*
 * Turns a key into the fixed user text stored for it, by comparing the key with each table entry
 * in turn and wrapping the matching text as an atr_String.
 */
#include "gme/impl/gme_LabelMap.h"

#include <cstring>

namespace {
// Both pointers refer to string literals, which live as long as the program, so nothing in the
// table is allocated or freed.
struct Label {
    const char* key;
    const char* text;
};
// The scan stops at the first match, so a key entered twice would hide its second text; otherwise
// the order is free. The marks %NUMEXPECTED% and %NUMFOUND% are returned as they stand, so they
// still have to be replaced after the lookup.
const Label kLabels[] = {
    {"gme_MeshOrderConvProgress1", "Converting mesh from linear to quadratic..."},
    {"gme_MeshOrderConvProgress2", "Converting mesh from quadratic to linear..."},
    {"gme_OrientElemsProgress", "Setting element orientations..."},
    {"gme_MeshOrderConvError", "Error: Failed to convert mesh order.\nYour mesh may be in a corrupted state"},
    {"gme_MeshOrderConvGasketError",
     "Error: Failed to convert Gasket mesh to regular mesh.\nYour mesh may be in a corrupted state."},
    {"gme_MeshOrderConvGasketError2",
     "Error: Failed to convert regular mesh to a gasket mesh.\nYour mesh may be in a corrupted state"},
    {"gme_ConvOrphanToGK", "Error: Orphan meshes cannot be converted\nfrom non-gasket to gasket types."},
    {"gme_ReinforcementBuilderError", "Error: skin mesh creation failed"},
    {"gme_NoCoordsSelected", "No coordinates selected."},
    {"gme_FlipNormal_BadRef", "Must choose a shell/2D element as the reference."},
    {"gme_FlipTangent_BadRef", "Must choose a beam/1D element as the reference."},
    {"gme_CreateElem_NumNodes", "Incorrect number of nodes: expected %NUMEXPECTED%, got %NUMFOUND%."},
    {"gme_InvalidLabel", "Error: The given label is either invalid or it already exists."},
    {"gme_UnknownElemType", "Unknown element type."},
    {"gme_DefaultElem_InvalidPrtAttribs", "Cannot compute default element type.\nThe part has invalid attributes."},
    {"gme_DefaultElem_TypeNA",
     "There is no default element type available\nfor the given combination of part attributes."},
};
}  // namespace

atr_String gme_LabelMap::LabelString(const char* key) {
    // A null key has to leave here, because strcmp may not be given a null pointer.
    if (!key) return atr_String();
    for (const Label& l : kLabels)
        if (std::strcmp(key, l.key) == 0) return atr_raw(l.text);
    return atr_String();
}
