/*
 * Answers questions about 3-D cells by unwrapping the handles, calling aci_Cell or the kernel and
 * wrapping the result. Null handles are passed on as null pointers instead of being refused here,
 * and the lambdas answer 0 themselves, so results have to be judged by the outputs. The four list
 * queries share ListOut.
 */
#include "aci/impl/aci_caxCell.h"

#include "aci/impl/aci_Cell.h"
#include "aci/impl/aci_SplitCellFlag.h"
#include "aci/impl/aci_caxGuard.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/entity_list.h"
#include "kernel/topology.h"

namespace {

// Runs fill on a local kernel list and converts it only afterwards, so the caller's list is not
// touched while the cell is being read. With a null out the query still runs and its result is
// dropped.
template <class F>
int ListOut(cax_CELL* cell, cax_ENTITY_LIST* out, F&& fill) {
    return aci_CaxN([&] {
        ENTITY_LIST list;
        fill(AcisOrNull(cell), list);
        if (out) Cax(list, out);
        return 0;
    });
}

}  // namespace

int cax_Cell_SetSplitCell() {
    aci_SetSplitCellFlag();
    return 0;
}

int cax_Cell_ClearSplitCell() {
    aci_ClearSplitCellFlag();
    return 0;
}

int cax_Cell_EvalPoint(cax_CELL* cell, cax_Point* point, int* out) {
    return aci_CaxF([&] {
        const int code = point ? aci_Cell::EvalPoint(AcisOrNull(cell), *point) : 0;
        if (out) *out = code;
        return 0;
    });
}

int cax_Cell_GetBBox(cax_CELL* cell, cax_BBox* out) {
    return aci_CaxF([&] {
        aci_Cell::GetBBox(AcisOrNull(cell), out);
        return 0;
    });
}

int cax_Cell_GetCoedges(cax_CELL* cell, cax_ENTITY_LIST* out) {
    return ListOut(cell, out, [](CELL3D* c, ENTITY_LIST& l) { aci_Cell::GetCoedges(c, l); });
}

int cax_Cell_GetCoedgesUnique(cax_CELL* cell, cax_ENTITY_LIST* out) {
    return ListOut(cell, out, [](CELL3D* c, ENTITY_LIST& l) { aci_Cell::GetCoedgesUnique(c, l); });
}

int cax_Cell_GetFaces(cax_CELL* cell, cax_ENTITY_LIST* out) {
    return ListOut(cell, out, [](CELL3D* c, ENTITY_LIST& l) { aci_Cell::GetFaces(c, l); });
}

int cax_Cell_GetVertices(cax_CELL* cell, cax_ENTITY_LIST* out) {
    return ListOut(cell, out, [](CELL3D* c, ENTITY_LIST& l) { aci_Cell::GetVertices(c, l); });
}

int cax_Cell_GetCellInFront(cax_FACE* face, cax_CELL* out) {
    return aci_CaxN([&] {
        // The kernel is asked only when there is a face; otherwise the caller receives a null
        // cell, not an untouched handle.
        if (out) *out = Cax(AcisOrNull(face) ? front_cell(AcisOrNull(face)) : nullptr);
        return 0;
    });
}

int cax_Cell_GetCellInBack(cax_FACE* face, cax_CELL* out) {
    return aci_CaxN([&] {
        if (out) *out = Cax(AcisOrNull(face) ? back_cell(AcisOrNull(face)) : nullptr);
        return 0;
    });
}

int cax_Cell_CountShells(cax_CELL* cell, int* out) {
    return aci_CaxN([&] {
        if (out) *out = aci_Cell::CountShells(AcisOrNull(cell));
        return 0;
    });
}

int cax_Cell_CountFacesInShell(cax_CELL* cell, int shell, int* out) {
    return aci_CaxN([&] {
        if (out) *out = aci_Cell::CountFacesInShell(AcisOrNull(cell), shell);
        return 0;
    });
}

int cax_Cell_GetFirstFaceInShell(cax_CELL* cell, int shell, cax_FACE* out) {
    return aci_CaxN([&] {
        if (out) *out = Cax(aci_Cell::GetFirstFaceInShell(AcisOrNull(cell), shell));
        return 0;
    });
}

int cax_Cell_GetNextFaceInCell(cax_CELL* cell, cax_FACE* face, cax_FACE* out) {
    return aci_CaxN([&] {
        // The walk keeps no state in this layer: the caller passes the last face back in to get
        // the next one.
        if (out) *out = Cax(aci_Cell::GetNextFaceInCell(AcisOrNull(cell), AcisOrNull(face)));
        return 0;
    });
}

int cax_Cell_GetMassProp(cax_CELL* cell, double* volume, cax_Point* centroid, cax_Transform* inertia,
                         double accuracy) {
    return aci_CaxF([&] {
        // The status is 0 even when the outputs were left untouched. A caller who must tell can
        // preset volume to -1, since a negative volume is not written.
        aci_Cell::GetMassProp(AcisOrNull(cell), volume, centroid, inertia, accuracy);
        return 0;
    });
}
