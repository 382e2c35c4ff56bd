#pragma once
// The sets and surfaces the writers carry, from the part's regions: geometry sets and surfaces
// (rgnF_GeomSet, rgnF_SidedSet) become sets of the nodes and elements on their faces and cells,
// and surfaces of the solid faces under their faces, both keeping their part entities; mesh sets
// and mesh surfaces (rgnF_MeshSet, rgnF_MeshSidedSet) keep their nodes, elements and element
// faces. A region that names components or members of no mesh of the part is left out with a
// line in notes saying so.
#include <string>
#include <vector>

#include "mwr/impl/mwr_ExportMesh.h"

class ftr_FeatureList;

// A set (and with surface, a surface) of the given part entities, as a geometry set of them.
// Returns false, adding nothing, when none of them carries elements.
bool mwr_AddEntityRegion(mwr_ExportMesh& mesh, const std::string& name, const std::vector<mwr_Entity>& entities,
                         bool surface);
// A set "FACE<n>" and a surface "FACE<n>_S" for every part face with elements on it, and a set
// "CELL<n>" for every cell, so that a deck can name any face and any cell of the part.
void mwr_AddPartRegions(mwr_ExportMesh& mesh);
// The regions of the feature list whose members lie on the part instance.
void mwr_AddRegions(mwr_ExportMesh& mesh, const ftr_FeatureList& list, int instance, std::vector<std::string>& notes);
