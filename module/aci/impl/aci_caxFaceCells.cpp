/*
 * Answers yes-or-no questions about a face's sense and the cells on its sides, and computes entity
 * boxes. The flag queries all pass a predicate to FaceFlag, which handles the guard, the null face
 * and the conversion to 0 or 1; the box query has its own guard and asks the kernel directly.
 */
#include "aci/impl/aci_caxFaceCells.h"

#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_caxGuard.h"
#include "kernel/entity_list.h"
#include "kernel/occ/occ_query.h"
#include "kernel/topology.h"

namespace {

// The test never sees a null face, so predicates need no check of their own. The status tells a
// real "false" (0) from a missing face (1), even when out is null.
template <class F>
int FaceFlag(cax_FACE* face, int* out, F&& test) {
    return aci_CaxN([&] {
        FACE* f = face ? Acis(face) : nullptr;
        const bool value = f ? test(f) : false;
        if (out) *out = value ? 1 : 0;
        return f ? 0 : 1;
    });
}

}  // namespace

int cax_Face_GetSense(cax_FACE* face, int* forward) {
    return FaceFlag(face, forward, [](FACE* f) { return aci_Face::GetSense(f) == 1; });
}
int cax_Face_HasBackCell(cax_FACE* face, int* out) { return FaceFlag(face, out, aci_Face::HasBackCell); }
int cax_Face_HasBothCells(cax_FACE* face, int* out) { return FaceFlag(face, out, aci_Face::HasBothCells); }
int cax_Face_HasNoCells(cax_FACE* face, int* out) { return FaceFlag(face, out, aci_Face::HasNoCells); }
int cax_Face_IsSolidInside(cax_FACE* face, int* out) { return FaceFlag(face, out, aci_Face::IsSolidInside); }
int cax_Face_IsSolidOutside(cax_FACE* face, int* out) { return FaceFlag(face, out, aci_Face::IsSolidOutside); }
int cax_Face_IsShell(cax_FACE* face, int* out) { return FaceFlag(face, out, aci_Face::IsShell); }

int cax_Face_IsNormalInwards(cax_CELL* cell, cax_FACE* face, int* out) {
    return FaceFlag(face, out, [&](FACE* f) { return aci_Face::IsNormalInwards(cell ? Acis(cell) : nullptr, f); });
}

int cax_Face_GetBBox(cax_ENTITY* entity, cax_BBox* out) {
    return aci_CaxN([&] {
        // Written before anything can fail, so each early return leaves a box whose low corner
        // exceeds its high one, which no real box has.
        if (out) *out = cax_BBox{0, 0, 0, -1, -1, -1};
        ENTITY* e = entity ? Acis(entity) : nullptr;
        if (!e) return 1;
        if (is_COEDGE(e)) e = static_cast<COEDGE*>(e)->edge();
        ENTITY_LIST list;
        list.add(e);
        SPAposition lo, hi;
        if (!api_get_entity_box(list, lo, hi).ok()) return 1;
        if (out) *out = cax_BBox{lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()};
        return 0;
    });
}
