#pragma once
// The adjacency lists of the virtual cell and vertex: kernel entities mapped to the components
// their back pointers name (the virtual component over a child), softened topology left out and
// repeats dropped. Arrays are new (mem_Malloc; the caller frees them with mem_Free).

#include "aci/impl/aci_EntityList.h"
#include "gml/impl/gml_GeometricComponent.h"

struct vtp_ListFilter {
    bool dropSoft = false;     // leave out components marked soft virtual topology
    bool dropRepeats = false;  // keep the first occurrence of a component only
};

// The components of the list's entities by the filter, in list order, as a new array of
// pointers with their count (null with 0 when none); the list is released.
gml_GeometricComponent** vtp_FilterEntities(cax_ENTITY_LIST& list, vtp_ListFilter filter, int& count);
