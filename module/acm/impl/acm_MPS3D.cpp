/*
 * Turns one cell into a body of hexahedral cells. BuildHexBody prepares the mid-points, centres
 * and radial wires, then merges one outer quadrilateral sheet per face corner and one internal
 * sheet per split edge into a single growing body, and finally builds the cells on it. The members
 * share state through the object: the cell's face list is read once in the constructor, and what
 * one step stores the next steps look up by face, edge or end points. The radial edges towards the
 * cell centre are straight by default, and cubic on prisms where a straight one would not follow
 * the shape. A step that fails makes the whole build return false.
 */
#include "acm/impl/acm_MPS3D.h"

#include <algorithm>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Face.h"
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

void StoreOutcome(const char* message, const outcome& o) {
    aci_StoreErrorMessage(message);
    aci_StoreAcisError(o.error_number());
}

// Takes the lumps that hold neither faces nor wires (left by the unions of the wires) out of
// the body and deletes them; false (message stored) when the kernel refuses.
bool DropEmptyLumps(BODY* body) {
    std::vector<LUMP*> empty;
    LUMP* keptLast = nullptr;
    for (LUMP* l = body->lump(); l;) {
        // The successor is read before any relinking, because keeping or dropping this lump
        // changes the chain. With the chain A (empty), B (used), C (empty), B becomes the head of
        // the body and A and C go to the delete list.
        LUMP* next = l->next();
        bool used = false;
        for (SHELL* sh = l->shell(); sh && !used; sh = sh->next()) used = sh->face() || sh->wire();
        if (used) {
            if (keptLast)
                keptLast->set_next(l);
            else
                body->set_lump(l);
            keptLast = l;
        } else {
            empty.push_back(l);
        }
        l = next;
    }
    // The last kept lump may still point at an empty one, so the chain is ended here before
    // anything is deleted.
    if (keptLast) keptLast->set_next(nullptr);
    for (LUMP* l : empty) {
        // Both links are cut first, so that the deletion has no path from the empty lump to its
        // siblings or to the body.
        l->set_next(nullptr);
        l->set_body(nullptr);
        const outcome o = api_del_entity(l);
        if (!o.ok()) {
            StoreOutcome("Error trying to delete lump", o);
            return false;
        }
    }
    return true;
}

}  // namespace

namespace acm_mps3d {

// Only the first loop of the face is read. A null face or one without a loop gives an empty list,
// so callers that iterate over it do nothing.
std::vector<COEDGE*> LoopOf(const FACE* f) {
    std::vector<COEDGE*> cs;
    if (f && f->loop()) f->loop()->coedges(cs);
    return cs;
}

FACE* FaceOf(const COEDGE* c) { return c && c->loop() ? c->loop()->face() : nullptr; }

ATTRIB_FACECFACE* CellData(const FACE* f, const char* message) {
    ATTRIB_FACECFACE* a = f ? find_cface_attrib(f) : nullptr;
    if (!a) aci_StoreErrorMessage(message);
    return a;
}

}  // namespace acm_mps3d

// ---------------------------------------------------------------------------------------------
acm_MPS3D::acm_MPS3D(CELL3D* cell, VERTEX** corners, int cornerCount, cax_CoedgeMpTable** records, int recordCount)
    : acm_MPS(records, recordCount, corners, cornerCount) {
    aci_DirectAccess access;
    m_bottom = m_top = nullptr;
    m_prism = false;
    m_cell = cell;
    // The guard ends the walk even if the chain of cell faces is circular. A null cell leaves the
    // list empty, which BuildHexBody refuses.
    if (cell && cell->cshell())
        for (CFACE* cf = cell->cshell()->cface(); cf && static_cast<int>(m_cellFaces.size()) < kWalkGuard;
             cf = cf->next())
            m_cellFaces.push_back(cf);
}

acm_MPS3D::~acm_MPS3D() {
    aci_DirectAccess access;
    m_faceCentres.clear();
    m_internal.clear();
}

bool acm_MPS3D::GenerateHexs(BODY*& body) {
    return GenerateInBracket(body);
}

bool acm_MPS3D::BuildResult(BODY*& body) { return BuildHexBody(body); }

bool acm_MPS3D::BuildHexBody(BODY*& body) {
    aci_EntryHook();
    if (!m_cell || m_cellFaces.empty()) {
        aci_StoreErrorMessage("Error - in acm_MPS3D::BuildHexBody no cell to split");
        return false;
    }
    // The order matters. DetectPrism decides which rule ComputeCellMidPt uses, the prism rule
    // reads both edge mid-points and face centres, the radial edges end at the cell centre, and
    // BuildCellFaces asks for the finished wires by their end points.
    if (!CheckFaceCorners() || !DetectPrism() || !FillEdgeMidPoints() || !FillFaceMidPoints() ||
        !ComputeCellMidPt() || !MkRadialEdges() || !BuildCellFaces())
        return false;

    // Outer quadrilaterals, stitched face after face so that each joins what is there.
    std::vector<FACE*> cellFaces;
    // The list comes from a walk across shared edges, so every face after the first has an edge in
    // common with one listed before it. FindJoiningCoedge depends on that.
    if (!CollectCellFaces(cellFaces, m_cellFaces.front()->face())) return false;
    BODY* result = nullptr;
    std::vector<FACE*> outer;
    for (int i = 0; i < static_cast<int>(cellFaces.size()); ++i) {
        FACE* f = cellFaces[i];
        COEDGE* start = nullptr;
        if (i == 0)
            start = f->loop()->start();
        else if (!FindJoiningCoedge(f, cellFaces, i, start))
            return false;
        COEDGE* c = start;
        const int n = f->loop()->count_coedges();
        for (int j = 0; j < n; ++j, c = c->next()) {
            // A vertex that is not a corner gets no quadrilateral, so a four-cornered face with an
            // extra vertex on one side still yields four sheets.
            if (IsNotCorner(c->start())) continue;
            BODY* sheet = nullptr;
            if (!RetSG(c->start(), f, sheet)) return false;
            // The face is fetched before the sheet is handed to MergeSheet. The pointers in outer
            // must stay valid in the merged body, because JoinAxisPartners and BuildHexCells start
            // their walks from them.
            FACE* quad = sheet->lump()->shell()->face();
            if (!result)
                result = sheet;
            else if (!MergeSheet(result, sheet))
                return false;
            outer.push_back(quad);
        }
    }
    std::vector<BODY*> sheets;
    if (!CollectInternalFaces(cellFaces, sheets)) return false;
    for (BODY* s : sheets)
        if (!MergeSheet(result, s)) return false;
    if (!DropEmptyLumps(result) || !JoinAxisPartners(outer) || !BuildHexCells(outer)) return false;
    // The argument is written only here, so a failed build never hands out a partial body.
    body = result;
    return true;
}

// --- the cell ------------------------------------------------------------------------------------
bool acm_MPS3D::CheckFaceCorners() {
    for (CFACE* cf : m_cellFaces)
        if (CountCorners(cf->face()) < 3) return false;
    return true;
}

// Finds the coedge on the same edge that belongs to the neighbouring face of this cell. Where
// other cells share the edge, its plain partner may lie on a face that does not bound m_cell, so
// callers must not use partner() directly.
bool acm_MPS3D::RetCellPartner(COEDGE* k, COEDGE*& partner) const {
    COEDGE* p = k ? k->partner() : nullptr;
    if (!p) return false;
    // Two coedges that point at each other are the only ones on the edge, so no cell data is
    // needed.
    if (p->partner() == k) {
        partner = p;
        return true;
    }
    // With more coedges the ring is walked until a face has a side owned by m_cell. For a ring k,
    // a, b where the face of a bounds only other cells, a is passed over and b is returned. Coming
    // back to k means there is no partner.
    COEDGE* c = p;
    for (int i = 0; c && c != k && i < kWalkGuard; ++i, c = c->partner()) {
        FACE* f = FaceOf(c);
        if (!f || aci_Face::IsShell(f)) continue;
        ATTRIB_FACECFACE* a = CellData(f, "Cannot retrieve cell data for face ");
        if (!a) return false;
        for (CFACE* side : {a->front_cface(), a->back_cface()}) {
            if (!side) continue;
            if (!side->cshell()) {
                aci_StoreErrorMessage("Error Owner of front cface of an internal face is not a cshell");
                return false;
            }
            if (side->cshell()->cell() == m_cell) {
                partner = c;
                return true;
            }
        }
    }
    return false;
}

// Looks for exactly two faces that do not have four corners, and as many four-cornered faces as
// each of them has corners. A triangular prism has two ends and three sides and passes. A box has
// no such ends and takes the general path. Not being a prism is a normal result, so it returns
// true.
bool acm_MPS3D::DetectPrism() {
    m_bottom = m_top = nullptr;
    m_prism = false;
    int quads = 0, ends = 0;
    for (CFACE* cf : m_cellFaces) {
        if (CountCorners(cf->face()) == 4) {
            ++quads;
            continue;
        }
        if (!m_bottom)
            m_bottom = cf->face();
        else
            m_top = cf->face();
        ++ends;
    }
    if (ends == 2 && quads == CountCorners(m_bottom) && quads == CountCorners(m_top)) {
        for (COEDGE* c : LoopOf(m_bottom)) {
            COEDGE* p = nullptr;
            if (!RetCellPartner(c, p)) return false;
            // Ends that share an edge leave no full ring of sides between them, so the cell is
            // treated as general.
            if (FaceOf(p) == m_top) {
                m_bottom = m_top = nullptr;
                return true;
            }
        }
        m_prism = true;
        return true;
    }
    // Both ends are cleared so that the comparisons in MkCellRadialEdge match no face of a general
    // cell.
    m_bottom = m_top = nullptr;
    return true;
}

// --- radial edges of the cell ------------------------------------------------------------------
bool acm_MPS3D::MkRadialEdges() {
    aci_EntryHook();
    for (CFACE* cf : m_cellFaces) {
        SPAposition c;
        if (!RetFaceMidPt(cf->face(), c) || !MkFaceRadialEdges(cf->face(), c)) return false;
    }
    // This second pass must wait until every face has its own radial edges, because
    // MkCurvedCellRadialEdge on a side face fetches wires that lie in the two end faces.
    for (CFACE* cf : m_cellFaces)
        if (!MkCellRadialEdge(cf)) return false;
    return true;
}

bool acm_MPS3D::MkCellRadialEdge(CFACE* cf) {
    aci_EntryHook();
    FACE* f = cf->face();
    const bool end = f == m_bottom || f == m_top;
    // On a thin prism the edges to the sides are curved and those to the ends are straight. On
    // other prisms the sides get straight edges, and the ends get curved ones only when the
    // lateral edges are not all straight.
    if (m_prism && !end && IsThinPrism()) return MkCurvedCellRadialEdge(f);
    if (m_prism && end && !IsThinPrism() && !LateralEdgesStraight()) return MkCurvedAxisEdge(f);
    SPAposition pts[2];
    if (!RetFaceMidPt(f, pts[0])) return false;
    pts[1] = m_cellCentre;
    BODY* body = nullptr;
    if (!api_make_wire(nullptr, 2, pts, body).ok() || !body) {
        aci_StoreErrorMessage("Error api_make_wire failed in ");
        return false;
    }
    return AddWire(body, nullptr);
}

bool acm_MPS3D::IsThinPrism() {
    if (!m_prism) return false;
    std::vector<EDGE*> lateral;
    if (!CollectLateralEdges(lateral)) return false;
    const int n = CountCorners(m_bottom);
    double L = 0.0;
    for (EDGE* e : lateral) L += aci_Edge::GetLength(e);
    L /= n;
    double R = 0.0;
    for (FACE* end : {m_bottom, m_top}) {
        SPAposition c;
        if (!RetFaceMidPt(end, c)) return false;
        for (COEDGE* k : LoopOf(end)) {
            const SPAposition* M = RetEdgeMidPt(k->edge());
            if (!M) return false;
            R += (c - *M).len();
        }
    }
    // L is the mean lateral length and R / (2n) the mean distance from an end centre to its edge
    // mid-points, over both ends. With a mean distance of 5, a length of 1 gives 4 < 5 and is
    // thin, while a length of 2 gives 8 and is not.
    return 4.0 * L < R / (2.0 * n);
}

bool acm_MPS3D::AddCubicWire(int n, const SPAposition pts[], const char* boundMessage) {
    EDGE* e = nullptr;
    outcome o = api_mk_ed_cubic(n, pts, SPAvector(0, 0, 0), SPAvector(0, 0, 0), 0.01, e);
    if (!o.ok() || !e) {
        StoreOutcome("failed to create cubic edge - error:", o);
        return false;
    }
    BODY* body = nullptr;
    o = api_make_ewire(1, &e, body);
    if (!o.ok() || !body) {
        StoreOutcome("Failed to create wire from edge- error:", o);
        return false;
    }
    return AddWire(body, boundMessage);
}

// Bends the edge from an end centre to the cell centre the way the lateral edges bend. At two
// fractions, 0.33 and 0.66, it averages how far the lateral edges have moved from their corners
// and adds that to the end centre. Offsets (0,0,1), (0,0,1) and (0.3,0,1) shift the point by
// (0.1,0,1).
bool acm_MPS3D::MkCurvedAxisEdge(FACE* f) {
    aci_EntryHook();
    SPAposition c;
    if (!RetFaceMidPt(f, c)) return false;
    std::vector<COEDGE*> cs = LoopOf(f);
    COEDGE* first = nullptr;
    for (COEDGE* k : cs)
        if (!first && !IsNotCorner(k->start())) first = k;
    if (!first) return false;
    SPAposition q[2];
    for (int i = 1; i <= 2; ++i) {
        SPAvector sum(0, 0, 0);
        int n = 0;
        COEDGE* k = first;
        for (std::size_t j = 0; j < cs.size(); ++j, k = k->next()) {
            if (IsNotCorner(k->start())) continue;
            COEDGE* p = nullptr;
            // The partner on the side face runs against k and so ends at k's start, which makes
            // p->next() the lateral edge leaving that corner.
            if (!RetCellPartner(k, p) || !p->next()) return false;
            SPAposition at;
            if (!HalfSidePointAtFraction(p->next(), 0.33 * i, false, at)) return false;
            sum += at - k->start()->position();
            ++n;
        }
        if (n == 0) return false;
        q[i - 1] = c + sum / static_cast<double>(n);
    }
    const SPAposition pts[4] = {c, q[0], q[1], m_cellCentre};
    return AddCubicWire(4, pts, "Array bound exceeded");
}

// Makes the edge from the cell centre to a side face of a thin prism by blending two radial edges
// that already exist, one in the bottom and one in the top, both leading to this side. The curve
// thus follows the shape of both ends.
bool acm_MPS3D::MkCurvedCellRadialEdge(FACE* f) {
    aci_EntryHook();
    SPAposition CB, CT, FF;
    if (!RetFaceMidPt(m_bottom, CB) || !RetFaceMidPt(m_top, CT) || !RetFaceMidPt(f, FF)) return false;
    const SPAposition C = m_cellCentre;
    const double dB = (CB - C).len(), dT = (CT - C).len();
    const SPAposition* MB = nullptr;
    const SPAposition* MT = nullptr;
    int n = 3;
    for (COEDGE* k : LoopOf(f)) {
        COEDGE* p = nullptr;
        if (!RetCellPartner(k, p)) return false;
        if (FaceOf(p) == m_bottom) {
            MB = RetEdgeMidPt(k->edge());
            double count = 0;
            if (!RetRadialCount(p, count)) return false;
            // At least three steps are taken, which gives two inner points and four in all with
            // the two centres.
            n = std::max(3, static_cast<int>(count));
        } else if (FaceOf(p) == m_top) {
            MT = RetEdgeMidPt(k->edge());
        }
    }
    // A side that does not touch both ends is refused, and the sum must be positive because the
    // blend divides by it.
    if (!MB || !MT || dB + dT <= 0) return false;
    BODY* wb = nullptr;
    BODY* wt = nullptr;
    if (!RetNewWire(CB, *MB, wb) || !RetNewWire(CT, *MT, wt)) return false;
    auto range = [](BODY* b, double& s, double& e) -> const curve* {
        WIRE* w = WireOf(b);
        COEDGE* c = w ? w->coedge() : nullptr;
        // The wire may hand out any of its coedges, so the walk goes back to the first one. The
        // guard bounds it on a closed wire.
        for (int i = 0; c && c->previous() && c->previous() != c && i < kWalkGuard; ++i) c = c->previous();
        if (!c || !c->edge()->geometry()) return nullptr;
        s = c->start_param();
        e = c->end_param();
        if (c->sense() == REVERSED) {
            // Coedge parameters run against the curve: evaluate the curve at the negated values.
            s = -s;
            e = -e;
        }
        return &c->edge()->geometry()->equation();
    };
    double sB = 0, eB = 0, sT = 0, eT = 0;
    const curve* cb = range(wb, sB, eB);
    const curve* ct = range(wt, sT, eT);
    if (!cb || !ct) return false;
    std::vector<SPAposition> pts;
    pts.push_back(C);
    for (int i = 1; i < n; ++i) {
        const double r = static_cast<double>(i) / n;
        const SPAposition PB = cb->eval_position(sB + r * (eB - sB));
        const SPAposition PT = ct->eval_position(sT + r * (eT - sT));
        // Each end is weighted by the distance of the other one, so the point lies nearer the end
        // that is nearer the cell centre. With dB = 1 and dT = 3 it is 0.75 PB + 0.25 PT.
        pts.push_back(SPAposition((dB * PT.x() + dT * PB.x()) / (dB + dT), (dB * PT.y() + dT * PB.y()) / (dB + dT),
                                  (dB * PT.z() + dT * PB.z()) / (dB + dT)));
    }
    // The stored face centre itself is the last point, so the curve ends there and not at a
    // blended value near it.
    pts.push_back(FF);
    return AddCubicWire(static_cast<int>(pts.size()), pts.data(),
                        "Array bound exceeded acm_MPS::MkCurvedFaceRadialEdge");
}
