// The hexahedra of acm_MPS3D (members): the cell faces and the internal faces of every split
// edge, collected per corner and stitched into the body whose cells are the hexahedra.

#include "acm/impl/acm_MPS3D.h"

#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_MPS3DInternal.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

using namespace acm_mps3d;

namespace {

bool Copy(BODY* in, BODY*& out) {
    out = nullptr;
    if (!api_copy_body(in, out).ok() || !out) {
        aci_StoreErrorMessage("Error - api_copy_body");
        return false;
    }
    return true;
}

}  // namespace

// --- the hexahedra -------------------------------------------------------------------------------
bool acm_MPS3D::BuildCellFaces() {
    aci_EntryHook();
    // An edge is met once from each of its two cell faces, but must get only one internal face.
    std::vector<EDGE*> seen;
    for (CFACE* cf : m_cellFaces) {
        FACE* f = cf->face();
        SPAposition c;
        if (!RetFaceMidPt(f, c) || !BuildQuadFaces(f, c, cf->sense() == REVERSED)) return false;
        for (COEDGE* k : LoopOf(f)) {
            bool known = false;
            for (EDGE* e : seen) known = known || e == k->edge();
            if (known) continue;
            seen.push_back(k->edge());
            if (HasMidPoint(k->edge()) && !MkInternalFace(k)) return false;
        }
    }
    // Quadrilaterals form the outer skin and have a hexahedron on one side only, so they get a
    // back cell face and no front. BuildHexCells refuses a face that carries no such attribute.
    for (const Quad& q : m_quads) {
        FACE* f = q.sheet->lump()->shell()->face();
        CFACE* back = new CFACE(f, FORWARD);
        new ATTRIB_FACECFACE(f, nullptr, back);
    }
    // An internal face separates two hexahedra, so it needs a cell face on each side. Each of the
    // two ends up in a different cell.
    for (const InternalFace& e : m_internal) {
        FACE* f = e.sheet->lump()->shell()->face();
        CFACE* front = new CFACE(f, REVERSED);
        CFACE* back = new CFACE(f, FORWARD);
        new ATTRIB_FACECFACE(f, front, back);
    }
    return true;
}

// Builds the four-sided face that belongs to one split edge, bounded by the edge's mid-point M,
// the centres C1 and C2 of the two faces meeting there, and the cell centre C.
bool acm_MPS3D::MkInternalFace(COEDGE* k) {
    aci_EntryHook();
    COEDGE* p = nullptr;
    if (!RetCellPartner(k, p)) return false;
    SPAposition C1, C2;
    if (!RetFaceMidPt(FaceOf(k), C1) || !RetFaceMidPt(FaceOf(p), C2)) return false;
    const SPAposition* Mp = RetEdgeMidPt(k->edge());
    if (!Mp) return false;
    const SPAposition M = *Mp, C = m_cellCentre;
    const SPAposition ends[4][2] = {{C2, C}, {C, C1}, {C1, M}, {M, C2}};
    BODY* copies[4] = {nullptr, nullptr, nullptr, nullptr};
    // The wires are copied because the stored ones are needed again: the wire from a face centre
    // to the cell centre borders the internal face of every split edge of that face.
    for (int i = 0; i < 4; ++i) {
        BODY* stored = nullptr;
        if (!RetNewWire(ends[i][0], ends[i][1], stored) || !Copy(stored, copies[i])) return false;
    }
    // The loop must run C2, C, C1, M (counter-clockwise about the plane's normal).
    EDGE* firstEdge = WireOf(copies[0])->coedge()->edge();
    if (!UniteClosedWire(copies, firstEdge, C2, "Error - api_unite wires", nullptr)) return false;
    BODY* closed = copies[3];
    // The cross product gives the normal that suits the loop order. With M at the origin, C2 =
    // (1,0,0), C1 = (0,1,0) and C = (1,1,0), n is (0,0,1) and C2, C, C1, M runs counter-clockwise
    // about it. If C1, C2 and M lie on one line, n is zero and no plane exists.
    const SPAvector n = (C2 - M) * (C1 - M);
    if (n.len() <= 0) {
        aci_StoreErrorMessage("Error - in acm_MPS3D::MkInternalFace degenerate internal face");
        return false;
    }
    PLANE* plane = new PLANE(M, SPAunit_vector(n));
    if (!CoverClosedWire(closed, plane, false)) return false;
    // The face must become double-sided here, since FindInternalPartner recognises internal faces
    // by that and IsOuterEdgeCoedge rules them out by it.
    if (!api_body_to_2d(closed).ok()) {
        aci_StoreErrorMessage("Error - api_body_to_2d");
        return false;
    }
    closed->lump()->shell()->face()->set_cont(BOTH_INSIDE);
    m_internal.push_back(InternalFace{k->edge(), closed});
    if (static_cast<int>(m_internal.size()) >= kMaxInternalFaces) {
        aci_StoreErrorMessage("Error - face array bound exceeded");
        return false;
    }
    return true;
}

bool acm_MPS3D::RetInternalFace(const EDGE* edge, BODY*& sheet) const {
    for (const InternalFace& e : m_internal)
        if (e.edge == edge) {
            sheet = e.sheet;
            return true;
        }
    return false;
}

// Walks depth first from face to face across shared edges. The size check stops the recursion if
// it gathers more faces than the cell has.
bool acm_MPS3D::CollectCellFaces(std::vector<FACE*>& list, FACE* face) {
    if (static_cast<int>(list.size()) > static_cast<int>(m_cellFaces.size())) return false;
    list.push_back(face);
    for (COEDGE* k : LoopOf(face)) {
        COEDGE* p = nullptr;
        if (!RetCellPartner(k, p)) return false;
        FACE* g = FaceOf(p);
        bool listed = false;
        for (FACE* x : list) listed = listed || x == g;
        if (!listed && !CollectCellFaces(list, g)) return false;
    }
    return true;
}

bool acm_MPS3D::FindJoiningCoedge(FACE* face, const std::vector<FACE*>& list, int index, COEDGE*& coedge) {
    const std::vector<COEDGE*> cs = LoopOf(face);
    // The most recently listed faces are tried first: for index 3 the order is list[2], list[1],
    // list[0].
    for (int j = index - 1; j >= 0; --j)
        for (COEDGE* k : cs) {
            COEDGE* p = nullptr;
            if (!RetCellPartner(k, p)) return false;
            if (FaceOf(p) == list[j]) {
                coedge = k;
                return true;
            }
        }
    return false;
}

// Returns the internal sheets in the order in which the face walk meets their edges, each one
// once. It fails if a sheet's edge was never met, because the body would then lack a wall.
bool acm_MPS3D::CollectInternalFaces(const std::vector<FACE*>& cellFaces, std::vector<BODY*>& sheets) {
    const std::size_t want = m_internal.size();
    for (FACE* f : cellFaces)
        for (COEDGE* k : LoopOf(f)) {
            if (sheets.size() >= want) break;
            if (!HasMidPoint(k->edge())) continue;
            BODY* s = nullptr;
            if (!RetInternalFace(k->edge(), s)) return false;
            bool listed = false;
            for (BODY* b : sheets) listed = listed || b == s;
            if (!listed) sheets.push_back(s);
        }
    return sheets.size() == want;
}

// True for half of an original cell edge, where exactly two quadrilaterals meet. A radial edge
// also carries an internal face, so its ring is longer than two and the first test rejects it.
bool acm_MPS3D::IsOuterEdgeCoedge(const COEDGE* c) {
    const COEDGE* p = c ? c->partner() : nullptr;
    if (!p || p->partner() != c) return false;
    const FACE* f = FaceOf(c);
    const FACE* g = FaceOf(p);
    return f && g && f->sides() == SINGLE_SIDED && g->sides() == SINGLE_SIDED;
}

// A null coedge gives null, which BuildHexCells relies on when it finds no starting edge.
COEDGE* acm_MPS3D::FindInternalPartner(COEDGE* c) {
    COEDGE* p = c ? c->partner() : nullptr;
    for (int i = 0; p && p != c && i < kWalkGuard; ++i, p = p->partner()) {
        const FACE* f = FaceOf(p);
        if (f && f->sides() == DOUBLE_SIDED) return p;
    }
    return nullptr;
}

// Links the internal faces that meet along the edge from a face centre to the cell centre. Each
// quadrilateral adds one link, between the internal faces on its two radial edges, so the four
// quadrilaterals of a four-cornered face supply the four links of the ring.
bool acm_MPS3D::JoinAxisPartners(const std::vector<FACE*>& outerFaces) {
    aci_EntryHook();
    for (FACE* f : outerFaces) {
        const std::vector<COEDGE*> cs = LoopOf(f);
        COEDGE* x = nullptr;
        // The two radial edges of a quadrilateral follow each other, so this finds the one that
        // runs into the face centre; the next one leaves it.
        for (COEDGE* c : cs)
            if (!IsOuterEdgeCoedge(c) && !IsOuterEdgeCoedge(c->next())) {
                x = c;
                break;
            }
        if (!x) return false;
        COEDGE* y = x->next();
        COEDGE* ix = FindInternalPartner(x);
        COEDGE* iy = FindInternalPartner(y);
        if (!ix || !iy) return false;
        // x ends at the face centre. If ix starts where x does, it ends there too and the axis
        // edge comes next; otherwise ix starts at the centre and the axis edge comes before it.
        // For y, which starts at the centre, the choice is the other way round.
        COEDGE* cx = x->start() == ix->start() ? ix->next() : ix->previous();
        COEDGE* cy = y->start() == iy->start() ? iy->previous() : iy->next();
        if (!cx || !cy || cx->edge() != cy->edge()) return false;
        // The direction of the axis edge decides which way the ring runs round it, so all
        // quadrilaterals of the face must link by the same rule.
        if (Coincident(cx->edge()->start_pos(), m_cellCentre))
            cy->set_partner(cx);
        else
            cx->set_partner(cy);
    }
    return true;
}

bool acm_MPS3D::AddUnique(ENTITY* entity, std::vector<ENTITY*>& array) {
    for (ENTITY* e : array)
        if (e == entity) return true;
    array.push_back(entity);
    return false;
}

// Takes each quadrilateral not yet used as the start of a hexahedron and gathers six sides:
// itself, its two neighbours across the outer edges, the internal faces at its two radial edges,
// and one more internal face opposite them. A box has 8 corners and 24 quadrilaterals, which gives
// 8 cells of three quadrilaterals each.
bool acm_MPS3D::BuildHexCells(const std::vector<FACE*>& outerFaces) {
    aci_EntryHook();
    const std::size_t corners = m_corners.size();
    std::vector<ENTITY*> used;
    std::vector<CELL3D*> cells;
    // The used-face array holds three outer faces per corner and a hexahedron six cell faces:
    // a cell where more faces meet at a corner is refused instead of overrunning them.
    auto markUsed = [&](FACE* f) -> int {
        // The result is 1 for a face already used, 0 for one newly marked and -1 for a refusal.
        for (ENTITY* e : used)
            if (e == f) return 1;
        if (used.size() >= 3 * corners) {
            aci_StoreErrorMessage("ERROR*** more than three faces meet at a corner of the cell");
            return -1;
        }
        AddUnique(f, used);
        return 0;
    };
    // The cell face of c's internal partner on c's side (message stored when there is none).
    auto internalSide = [](COEDGE* c, const char* message) -> CFACE* {
        COEDGE* ic = FindInternalPartner(c);
        ATTRIB_FACECFACE* a = ic ? CellData(FaceOf(ic), message) : nullptr;
        if (!ic) aci_StoreErrorMessage(message);
        if (!a) return nullptr;
        // Take a quadrilateral with normal +z whose coedge runs along +x: it lies towards +y and
        // the cell is below it. An internal coedge also running along +x belongs to a face hanging
        // down with normal +y, so its front looks into the cell. If it runs the other way, the
        // back does.
        return c->sense() == ic->sense() ? a->front_cface() : a->back_cface();
    };
    for (FACE* f : outerFaces) {
        const int state = markUsed(f);
        if (state < 0) return false;
        if (state > 0) continue;
        std::vector<CFACE*> hex;
        bool overrun = false;
        auto collect = [&](CFACE* cf) {
            if (!cf) return;
            if (hex.size() >= 6)
                overrun = true;
            else
                hex.push_back(cf);
        };
        ATTRIB_FACECFACE* a = CellData(f, "Cannot retrieve cell data for face ");
        if (!a) return false;
        collect(a->back_cface());
        const std::vector<COEDGE*> cs = LoopOf(f);
        for (COEDGE* c : cs) {
            if (IsOuterEdgeCoedge(c)) {
                FACE* g = FaceOf(c->partner());
                const int gs = markUsed(g);
                if (gs < 0) return false;
                // A neighbour that already belongs to another hexahedron is not collected again,
                // so this cell stays short of six sides and is refused below.
                if (gs > 0) continue;
                ATTRIB_FACECFACE* ga = CellData(g, "Cannot retrieve cell data for face ");
                if (!ga) return false;
                collect(ga->back_cface());
            } else {
                CFACE* cf = internalSide(c, "Cannot retrieve cell data for internal face ");
                if (!cf) return false;
                collect(cf);
            }
        }
        COEDGE* x = nullptr;
        for (COEDGE* c : cs)
            if (IsOuterEdgeCoedge(c) && !IsOuterEdgeCoedge(c->next())) {
                x = c;
                break;
            }
        // x leads from the corner to an edge mid-point, and its partner lies on the neighbouring
        // quadrilateral. Two steps back from there is that quadrilateral's other radial edge,
        // which starts at the mid-point of the third edge at the corner. The internal face there
        // is the one that the starting quadrilateral does not touch.
        COEDGE* z = x ? x->partner()->previous()->previous() : nullptr;
        CFACE* sixth = internalSide(z, "Cannot retrieve cell data for bottom face ");
        if (!sixth) return false;
        collect(sixth);
        if (overrun || hex.size() != 6) {
            // A cell that is not closed must not be handed out as a success.
            aci_StoreErrorMessage("ERROR*** data corruption detected");
            return false;
        }
        if (cells.size() >= corners) {
            aci_StoreErrorMessage("ERROR*** data corruption detected");
            return false;
        }
        CSHELL* shell = new CSHELL();
        // The six sides are chained in the order collected, and the last link is set to null so
        // that no older link survives.
        for (std::size_t i = 0; i < hex.size(); ++i) {
            hex[i]->set_cshell(shell);
            hex[i]->set_next(i + 1 < hex.size() ? hex[i + 1] : nullptr);
        }
        shell->set_cface(hex.front());
        CELL3D* cell = new CELL3D();
        cell->set_cshell(shell);
        shell->set_cell(cell);
        cells.push_back(cell);
    }
    // Each corner must have produced exactly one hexahedron.
    if (cells.size() != corners) {
        aci_StoreErrorMessage("ERROR*** data corruption detected");
        return false;
    }
    LUMP* lump = outerFaces.empty() || !outerFaces.front()->shell() ? nullptr : outerFaces.front()->shell()->lump();
    if (!lump) return false;
    // All cells are chained under the lump of the first quadrilateral, and the attribute then
    // needs only the head of the chain.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i]->set_lump(lump);
        cells[i]->set_next(i + 1 < cells.size() ? cells[i + 1] : nullptr);
    }
    ATTRIB_CELL* attrib = new ATTRIB_CELL(lump, nullptr);
    attrib->set_cell(cells.front());
    return true;
}
