#include "aci/impl/aci_Cell.h"

#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/occ/occ_query.h"
#include "kernel/topology.h"

namespace {

constexpr int kMaxWalk = 1000000;

CSHELL* NthShell(const CELL3D* cell, int n) {
    if (!cell || n < 1) return nullptr;
    CSHELL* s = cell->cshell();
    for (int i = 1; s && i < n; ++i) s = s->next();
    return s;
}

// True when the face's cell-face attribute names the cell on one of its sides.
bool Bounds(const FACE* face, const CELL3D* cell) {
    return face && cell && (front_cell(face) == cell || back_cell(face) == cell);
}

// The faces of the cell's cell faces, shell by shell, in list order.
void CellFaces(const CELL3D* cell, std::vector<FACE*>& out) {
    int guard = 0;
    for (CSHELL* s = cell ? cell->cshell() : nullptr; s && guard < kMaxWalk; s = s->next())
        for (CFACE* cf = s->cface(); cf && ++guard < kMaxWalk; cf = cf->next())
            if (cf->face()) out.push_back(cf->face());
}

void FaceCoedges(const FACE* face, std::vector<COEDGE*>& out) {
    for (LOOP* l = face->loop(); l; l = l->next()) l->coedges(out);
}

// The union of the face boxes in world coordinates; false when a face box fails.
bool CellBox(const CELL3D* cell, SPAbox& box) {
    std::vector<FACE*> faces;
    CellFaces(cell, faces);
    if (faces.empty()) return false;
    const BODY* body = get_owning_body(faces.front());
    const SPAtransf* t = (body && body->transform()) ? &body->transform()->transform() : nullptr;
    for (FACE* f : faces) {
        const SPAbox fb = get_face_box(f, t);
        if (fb.empty()) return false;
        box |= fb;
    }
    return true;
}

}  // namespace

int aci_Cell::CountShells(const CELL3D* cell) { return cell ? cell->count_cshells() : 0; }

int aci_Cell::CountFacesInShell(const CELL3D* cell, int n) {
    CSHELL* s = NthShell(cell, n);
    int count = 0;
    int guard = 0;
    for (CFACE* cf = s ? s->cface() : nullptr; cf && ++guard < kMaxWalk; cf = cf->next()) {
        if (!cf->face() || !find_cface_attrib(cf->face())) return 0;
        if (Bounds(cf->face(), cell)) ++count;
    }
    return count;
}

FACE* aci_Cell::GetFirstFaceInShell(const CELL3D* cell, int n) {
    CSHELL* s = NthShell(cell, n);
    int guard = 0;
    for (CFACE* cf = s ? s->cface() : nullptr; cf && ++guard < kMaxWalk; cf = cf->next())
        if (Bounds(cf->face(), cell)) return cf->face();
    return nullptr;
}

FACE* aci_Cell::GetNextFaceInCell(const CELL3D* cell, const FACE* face) {
    std::vector<FACE*> faces;
    CellFaces(cell, faces);
    bool seen = false;
    for (FACE* f : faces) {
        if (seen && f != face && Bounds(f, cell)) return f;
        if (f == face) seen = true;
    }
    return nullptr;
}

void aci_Cell::GetFaces(const CELL3D* cell, ENTITY_LIST& list) {
    std::vector<FACE*> faces;
    CellFaces(cell, faces);
    for (FACE* f : faces) list.add(f);
}

void aci_Cell::GetCoedges(const CELL3D* cell, ENTITY_LIST& list) {
    std::vector<FACE*> faces;
    CellFaces(cell, faces);
    for (FACE* f : faces) {
        std::vector<COEDGE*> coedges;
        FaceCoedges(f, coedges);
        for (COEDGE* c : coedges) list.add(c);
    }
}

void aci_Cell::GetCoedgesUnique(const CELL3D* cell, ENTITY_LIST& list) {
    std::vector<FACE*> faces;
    CellFaces(cell, faces);
    ENTITY_LIST edges;
    for (FACE* f : faces) {
        std::vector<COEDGE*> coedges;
        FaceCoedges(f, coedges);
        for (COEDGE* c : coedges) {
            if (!c->edge() || edges.lookup(c->edge()) >= 0) continue;
            edges.add(c->edge());
            list.add(c);
        }
    }
}

void aci_Cell::GetVertices(const CELL3D* cell, ENTITY_LIST& list) {
    std::vector<FACE*> faces;
    CellFaces(cell, faces);
    for (FACE* f : faces) {
        std::vector<COEDGE*> coedges;
        FaceCoedges(f, coedges);
        for (COEDGE* c : coedges) {
            if (!c->edge()) continue;
            if (c->edge()->start()) list.add(c->edge()->start());
            if (c->edge()->end()) list.add(c->edge()->end());
        }
    }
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
        default: return 1;
    }
}

bool aci_Cell::GetBBox(CELL3D* cell, cax_BBox* box) {
    SPAbox b;
    bool ok = false;
    aci_InModifyBracket([&](outcome&) {
        ok = CellBox(cell, b);
        if (!ok) aci_StoreErrorMessage("GetBBox: error from get_face_box");
    });
    if (!ok) return false;
    if (box) {
        const SPAposition lo = b.low(), hi = b.high();
        *box = cax_BBox{lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()};
    }
    return true;
}

bool aci_Cell::GetMassProp(CELL3D* cell, double* volume, cax_Point* centroid, cax_Transform* inertia,
                           double accuracy) {
    double vol = 0.0;
    SPAposition c;
    SPAmatrix tensor;
    const outcome result = aci_InQueryBracket([&](outcome& r) {
        SPAbox box;
        if (!CellBox(cell, box)) {
            r = outcome(kernel_err::BAD_ARGUMENT);
            return;
        }
        double moments[3];
        SPAunit_vector axes[3];
        double achieved = 0.0;
        r = api_ct_cell_mass_pr(cell, box.mid(), SPAunit_vector(0, 0, 1), 0, accuracy, vol, c, tensor, moments,
                                axes, achieved);
    });
    if (!result.ok()) {
        aci_StoreAcisError(result.error_number());
        return false;
    }
    if (vol < 0.0) return false;
    if (volume) *volume = vol;
    if (centroid) *centroid = cax_Point{c.x(), c.y(), c.z()};
    if (inertia)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) inertia->m[i][j] = tensor.element(i, j);
    return true;
}
