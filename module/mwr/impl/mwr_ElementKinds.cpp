/*
 * Finds the row of a fixed table that gives an element class its MSH and VTK codes and node
 * orders, and rejects a mesh holding elements that have no row. The check uses the same lookup as
 * the writers' callers can, so null from mwr_KindOf means the class cannot be written.
 */
#include "mwr/impl/mwr_ElementKinds.h"

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "app/shp/shp_Topology.h"
#include "mwr/impl/mwr_ExportMesh.h"

namespace {

// MSH's ten-node tetrahedron takes the mid-side nodes of 23 and 13 in the other order; VTK's
// order is the library's for all six.
const mwr_Kind kKinds[] = {
    {"TRI3", 2, 3, 3, 2, 5, {0, 1, 2}, {0, 1, 2}},
    {"TRI6", 2, 6, 3, 9, 22, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
    {"QUAD4", 2, 4, 4, 3, 9, {0, 1, 2, 3}, {0, 1, 2, 3}},
    {"QUAD8", 2, 8, 4, 16, 23, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}},
    {"TET4", 3, 4, 4, 4, 10, {0, 1, 2, 3}, {0, 1, 2, 3}},
    {"TET10", 3, 10, 4, 11, 24, {0, 1, 2, 3, 4, 5, 6, 7, 9, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
};

}  // namespace

const mwr_Kind* mwr_KindOf(const bme_ElementClass& cls) {
    const shp_Topology* shape = cls.GetShape();
    // The order arrays cover just the nodes of the plain shape, so a class whose node count
    // differs from its shape's has no kind.
    if (!shape || shape->IsGasket() || static_cast<int>(cls.NumNodesPerElem()) != shape->NumNodes()) return nullptr;
    int index = -1;
    // Each index is a row position in kKinds, so the cases and the table's row order must change
    // together: shp_TET10 gives 5, the sixth row.
    switch (shape->Primitive()) {
    case shp_TRI3: index = 0; break;
    case shp_TRI6: index = 1; break;
    case shp_QUAD4: index = 2; break;
    case shp_QUAD8: index = 3; break;
    case shp_TET4: index = 4; break;
    case shp_TET10: index = 5; break;
    default: return nullptr;
    }
    return &kKinds[index];
}

void mwr_CheckKinds(const mwr_ExportMesh& mesh, const std::string& format) {
    const bme_ElementData& elements = mesh.Record().GetElementData();
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        // A class without elements writes nothing, so its type does not matter. The first other
        // class without a kind ends the check.
        if (cls->GetNumElems() == 0 || mwr_KindOf(*cls)) continue;
        throw mwr_Error("the element type " + std::string(cls->GetElemType().c_str()) + " (" +
                        std::to_string(cls->GetNumElems()) + " elements) cannot be written to " + format +
                        ": it holds linear and quadratic triangles, quadrilaterals and tetrahedra only");
    }
}
