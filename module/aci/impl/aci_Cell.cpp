/*
 * Answers questions about one 3-D cell by walking the kernel's linked lists. Faces are reached by
 * two routes: lists and boxes go through the cell's own cell faces, while the shell walks follow
 * the face list of a kernel shell and keep the faces whose cell-face attribute leads back to the
 * cell. Containment and mass properties are kernel calls run inside a query bracket; their
 * failures are recorded in the interface state and show in the return value. Mass properties first
 * need the cell's box, whose centre is their reference point.
 */
#include "aci/impl/aci_Cell.h"

#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "cax/impl/cax_Transform.h"
#include "kernel/box_cache.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

// Bounds the list walks, so that a list linked back onto itself ends the walk instead of hanging
// it.
constexpr int kMaxWalk = 1000000;

// The n-th shell counted from 1; a number of 1 or less means the first.
CSHELL* NthShell(const CELL3D* cell, int n) {
    if (!cell) return nullptr;
    CSHELL* s = cell->cshell();
    // For n = 3 this takes two steps; a cell with only two shells ends on null, which WalkStart
    // accepts.
    for (int i = 1; s && i < n; ++i) s = s->next();
    return s;
}

bool CellOf(const CFACE* cf, const CELL3D* cell) { return cf && cf->cshell() && cf->cshell()->cell() == cell; }

// Whether the face's cell faces put the cell behind it (tested first) or in front of it.
bool Bounds(const ATTRIB_FACECFACE* a, const CELL3D* cell) {
    return a && (CellOf(a->back_cface(), cell) || CellOf(a->front_cface(), cell));
}

// The first face of the kernel shell that holds the face of the shell's first cell face.
FACE* WalkStart(const CSHELL* s) {
    if (!s || !s->cface() || !s->cface()->face()) return nullptr;
    SHELL* shell = s->cface()->face()->shell();
    // Starts from the shell's first face rather than the cell face's own face; otherwise faces
    // earlier in the list would be missed.
    return shell ? shell->first_face() : nullptr;
}

// The faces of the cell's cell faces, shell by shell, in list order.
void CellFaces(const CELL3D* cell, std::vector<FACE*>& out) {
    int guard = 0;
    // The guard runs on across shells, so it limits the cell faces of the whole cell. A face with
    // the cell on both sides has two cell faces here and is pushed twice; the entity lists and box
    // unions that take the result are not changed by a repeat.
    for (CSHELL* s = cell ? cell->cshell() : nullptr; s && guard < kMaxWalk; s = s->next())
        for (CFACE* cf = s->cface(); cf && ++guard < kMaxWalk; cf = cf->next())
            if (cf->face()) out.push_back(cf->face());
}

const SPAtransf* BodyTransf(const CELL3D* cell) {
    const LUMP* lump = cell ? cell->lump() : nullptr;
    const BODY* body = lump ? lump->body() : nullptr;
    // Null stands for no transformation, and the caller then leaves the coordinates alone. The
    // pointer refers into the body's transform and is good only as long as that exists.
    return (body && body->transform()) ? &body->transform()->transform() : nullptr;
}

cax_Point Pt(const SPAposition& p) { return cax_Point{p.x(), p.y(), p.z()}; }

}  // namespace

void aci_CellFaceList(const CELL3D* cell, ENTITY_LIST& list) {
    std::vector<FACE*> faces;
    CellFaces(cell, faces);
    for (FACE* f : faces) list.add(f);
}

int aci_Cell::CountShells(const CELL3D* cell) { return cell ? cell->count_cshells() : 0; }

FACE* aci_Cell::GetFirstFaceInShell(const CELL3D* cell, int n) {
    int guard = 0;
    // A face without the attribute is merely passed over here, whereas CountFacesInShell gives up
    // on it. A first face can therefore be found in a shell whose count is 0.
    for (FACE* f = WalkStart(NthShell(cell, n)); f && ++guard < kMaxWalk; f = f->next_face())
        if (Bounds(find_cface_attrib(f), cell)) return f;
    return nullptr;
}

int aci_Cell::CountFacesInShell(const CELL3D* cell, int n) {
    int count = 0;
    int guard = 0;
    for (FACE* f = WalkStart(NthShell(cell, n)); f && ++guard < kMaxWalk; f = f->next_face()) {
        const ATTRIB_FACECFACE* a = find_cface_attrib(f);
        // Drops what was counted so far: one face without the attribute makes the whole answer 0,
        // not a partial count.
        if (!a) return 0;
        if (Bounds(a, cell)) ++count;
    }
    return count;
}

FACE* aci_Cell::GetNextFaceInCell(const CELL3D* cell, const FACE* face) {
    if (!face || aci_Face::IsShell(face)) return nullptr;
    int guard = 0;
    // Goes on from the given face, so no shell number is needed, but it does not move on to the
    // cell's next shell. To visit those faces, start again with GetFirstFaceInShell and the next
    // number.
    for (FACE* f = face->next_face(); f && ++guard < kMaxWalk; f = f->next_face())
        if (Bounds(find_cface_attrib(f), cell)) return f;
    return nullptr;
}

void* aci_Cell::GetFirstFaceGCInShell(const CELL3D* cell, int n) {
    FACE* f = GetFirstFaceInShell(cell, n);
    return f ? aci_BackPointer::GetGC(f, false) : nullptr;
}

void* aci_Cell::GetNextFaceGCInCell(const CELL3D* cell, const FACE* face) {
    FACE* f = GetNextFaceInCell(cell, face);
    return f ? aci_BackPointer::GetGC(f, false) : nullptr;
}

void* aci_Cell::GetNextCellFirstFaceGC(const CELL3D* cell) {
    int guard = 0;
    // Other kinds of cell are stepped over. The search ends at the first 3-D cell even if that one
    // yields no object, so null does not prove that no cells follow.
    for (CELL* c = cell ? cell->next() : nullptr; c && ++guard < kMaxWalk; c = c->next())
        if (is_CELL3D(c)) return GetFirstFaceGCInShell(static_cast<CELL3D*>(c), 1);
    return nullptr;
}

void aci_Cell::GetFaces(const CELL3D* cell, ENTITY_LIST& list) { aci_CellFaceList(cell, list); }

void aci_Cell::GetCoedges(const CELL3D* cell, ENTITY_LIST& list) {
    std::vector<FACE*> faces;
    CellFaces(cell, faces);
    for (FACE* f : faces) aci_Face::GetCoedges(f, list);
}

void aci_Cell::GetCoedgesUnique(const CELL3D* cell, ENTITY_LIST& list) {
    // An edge between two faces of the cell has a coedge in each; the one met first is kept. Edges
    // already represented in the caller's list are not looked at, only those met in this call.
    ENTITY_LIST scratch, edges;
    GetCoedges(cell, scratch);
    for (int i = 0; i < scratch.iteration_count(); ++i) {
        auto* c = static_cast<COEDGE*>(scratch[i]);
        if (!c->edge() || edges.lookup(c->edge()) >= 0) continue;
        edges.add(c->edge());
        list.add(c);
    }
}

void aci_Cell::GetVertices(const CELL3D* cell, ENTITY_LIST& list) {
    std::vector<FACE*> faces;
    CellFaces(cell, faces);
    for (FACE* f : faces)
        for (LOOP* l = f->loop(); l; l = l->next()) {
            // Start vertices are enough on a closed loop, where each coedge ends at the vertex the
            // next one starts from.
            std::vector<COEDGE*> coedges;
            l->coedges(coedges);
            for (COEDGE* c : coedges)
                if (c->start()) list.add(c->start());
        }
}

SPAbox aci_Cell::GetFaceBox(const CELL3D* cell) {
    SPAbox box;
    std::vector<FACE*> faces;
    CellFaces(cell, faces);
    for (FACE* f : faces) box |= get_face_box(f);
    return box;
}

int aci_Cell::EvalPoint(CELL3D* cell, const cax_Point& point) {
    point_containment cont = point_unknown;
    const outcome result = aci_InQueryBracket([&](outcome& r) {
        r = api_ct_point_in_cell(SPAposition(point.x, point.y, point.z), cell, cont);
    });
    if (!result.ok()) {
        aci_StoreErrorMessage("failed to query point in cell - error");
        return 0;
    }
    switch (cont) {
        case point_inside: return 0;
        case point_boundary: return 2;
        // Also takes point_unknown, the value set before the call, so an undecided answer reads as
        // outside.
        default: return 1;
    }
}

bool aci_Cell::GetBBox(CELL3D* cell, cax_BBox* out) {
    SPAbox box;
    bool ok = true;
    // A kept box saves both the bracket and the face walk. It is held in the body's own frame; the
    // transformation is applied further down to the local corners, never to the kept box.
    if (const SPAbox* kept = get_box_container(cell).get_ver_box()) {
        box = *kept;
    } else {
        const outcome result = aci_InModifyBracketNoUpdate([&](outcome&) {
            std::vector<FACE*> faces;
            CellFaces(cell, faces);
            // Without faces the union would be an empty box; the error makes the bracket fail, so
            // that box is not stored on the cell.
            if (faces.empty()) sys_error(kernel_err::BAD_ARGUMENT, cell);
            for (FACE* f : faces) box |= get_face_box(f);
        });
        // Only a complete union is kept. If a later face fails, the boxes joined so far still give
        // the answer and the result stays true, but the next call computes again.
        if (result.ok())
            get_box_container(cell).set_ver_box(box);
        else if (box.empty()) {
            ok = false;
            aci_StoreErrorMessage("GetBBox: error from get_face_box");
        }
    }
    SPAposition lo(0, 0, 0), hi(0, 0, 0);
    if (!box.empty()) {
        lo = box.low();
        hi = box.high();
    }
    if (const SPAtransf* t = BodyTransf(cell)) {
        lo = lo * *t;
        hi = hi * *t;
    }
    if (out) *out = cax_BBox{lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()};
    return ok;
}

bool aci_Cell::GetMassProp(CELL3D* cell, double* volume, cax_Point* centroid, cax_Transform* inertia,
                           double accuracy) {
    cax_BBox box{};
    // The result is not tested: a failed box query leaves its message and the calculation goes on
    // with the box it filled in. The reference point is the middle of each range, so x from 2 to 6
    // gives 4.
    GetBBox(cell, &box);
    const SPAposition root(0.5 * (box.minX + box.maxX), 0.5 * (box.minY + box.maxY), 0.5 * (box.minZ + box.maxZ));
    double vol = 0.0;
    SPAposition c;
    SPAmatrix tensor;
    const outcome result = aci_InQueryBracket([&](outcome& r) {
        double moments[3];
        SPAunit_vector axes[3];
        double achieved = 0.0;
        r = api_ct_cell_mass_pr(cell, root, SPAunit_vector(0, 0, 1), 0, accuracy, vol, c, tensor, moments, axes,
                                achieved);
    });
    if (!result.ok()) {
        aci_StoreAcisError(result.error_number());
        return false;
    }
    if (volume) *volume = vol;
    // A negative volume has already been handed out at this point, but centroid and inertia stay
    // untouched and no error is recorded. The caller can tell this case from a kernel failure by
    // the volume.
    if (vol < 0.0) return false;
    if (centroid) *centroid = Pt(c);
    if (inertia)
        for (int i = 0; i < 3; ++i)
            cax_Transform_SetRow(inertia, i,
                                 cax_Vector{tensor.element(i, 0), tensor.element(i, 1), tensor.element(i, 2)});
    return true;
}
