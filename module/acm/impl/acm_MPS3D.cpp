#include "acm/impl/acm_MPS3D.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace {

constexpr int kWalkGuard = 100000;

SPAposition Mid(const SPAposition& a, const SPAposition& b) {
    return SPAposition((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, (a.z() + b.z()) / 2);
}

std::vector<COEDGE*> LoopOf(const FACE* f) {
    std::vector<COEDGE*> cs;
    if (f && f->loop()) f->loop()->coedges(cs);
    return cs;
}

FACE* FaceOf(const COEDGE* c) { return c && c->loop() ? c->loop()->face() : nullptr; }

void StoreOutcome(const char* message, const outcome& o) {
    aci_StoreErrorMessage(message);
    aci_StoreAcisError(o.error_number());
}

bool Copy(BODY* in, BODY*& out) {
    out = nullptr;
    if (!api_copy_body(in, out).ok() || !out) {
        aci_StoreErrorMessage("Error - api_copy_body");
        return false;
    }
    return true;
}

// The cell face attribute of a face; null (message stored) when there is none.
ATTRIB_FACECFACE* CellData(const FACE* f, const char* message) {
    ATTRIB_FACECFACE* a = f ? find_cface_attrib(f) : nullptr;
    if (!a) aci_StoreErrorMessage(message);
    return a;
}

// Takes the lumps that hold neither faces nor wires (left by the unions of the wires) out of
// the body and deletes them; false (message stored) when the kernel refuses.
bool DropEmptyLumps(BODY* body) {
    std::vector<LUMP*> empty;
    LUMP* keptLast = nullptr;
    for (LUMP* l = body->lump(); l;) {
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
    if (keptLast) keptLast->set_next(nullptr);
    for (LUMP* l : empty) {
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

// ---------------------------------------------------------------------------------------------
acm_MPS3D::acm_MPS3D(CELL3D* cell, VERTEX** corners, int cornerCount, cax_CoedgeMpTable** records, int recordCount)
    : acm_MPS(records, recordCount, corners, cornerCount) {
    aci_DirectAccess access;
    m_bottom = m_top = nullptr;
    m_prism = false;
    m_cell = cell;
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
    if (!CheckFaceCorners() || !DetectPrism() || !FillEdgeMidPoints() || !FillFaceMidPoints() ||
        !ComputeCellMidPt() || !MkRadialEdges() || !BuildCellFaces())
        return false;

    // Outer quadrilaterals, stitched face after face so that each joins what is there.
    std::vector<FACE*> cellFaces;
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
            if (IsNotCorner(c->start())) continue;
            BODY* sheet = nullptr;
            if (!RetSG(c->start(), f, sheet)) return false;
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
    body = result;
    return true;
}

// --- the cell ------------------------------------------------------------------------------------
bool acm_MPS3D::CheckFaceCorners() {
    for (CFACE* cf : m_cellFaces)
        if (CountCorners(cf->face()) < 3) return false;
    return true;
}

bool acm_MPS3D::RetCellPartner(COEDGE* k, COEDGE*& partner) const {
    COEDGE* p = k ? k->partner() : nullptr;
    if (!p) return false;
    if (p->partner() == k) {
        partner = p;
        return true;
    }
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
            if (FaceOf(p) == m_top) {
                m_bottom = m_top = nullptr;
                return true;
            }
        }
        m_prism = true;
        return true;
    }
    m_bottom = m_top = nullptr;
    return true;
}

bool acm_MPS3D::FillFaceMidPoints() {
    aci_EntryHook();
    for (CFACE* cf : m_cellFaces) {
        FaceCentre e{cf->face(), SPAposition()};
        if (!ComputeFaceMidPt(e.face, e.centre)) return false;
        m_faceCentres.push_back(e);
        if (static_cast<int>(m_faceCentres.size()) >= kMaxFaces) {
            aci_StoreErrorMessage("ERROR - face array bound exceeded");
            return false;
        }
    }
    return true;
}

bool acm_MPS3D::RetFaceMidPt(const FACE* face, SPAposition& centre) const {
    for (const FaceCentre& e : m_faceCentres)
        if (e.face == face) {
            centre = e.centre;
            return true;
        }
    aci_StoreErrorMessage("RetFaceMidPt  face not listed ");
    return false;
}

bool acm_MPS3D::PointInCell(const SPAposition& p) const {
    point_containment cont = point_unknown;
    const outcome o = api_ct_point_in_cell(p, m_cell, cont);
    return o.ok() && cont == point_inside;
}

bool acm_MPS3D::ComputeCellMidPt() {
    aci_EntryHook();
    if (m_prism) return PrismCellMidPt();
    double x = 0, y = 0, z = 0;
    for (const FaceCentre& e : m_faceCentres) {
        x += e.centre.x();
        y += e.centre.y();
        z += e.centre.z();
    }
    const double n = static_cast<double>(m_faceCentres.size());
    m_cellCentre = SPAposition(x / n, y / n, z / n);
    if (!ImproveCellMidPt(m_cellCentre)) return false;
    if (!PointInCell(m_cellCentre)) {
        aci_StoreErrorMessage("ERROR*** Cell too concave to be meshed, subdivide further");
        return false;
    }
    return true;
}

bool acm_MPS3D::ImproveCellMidPt(SPAposition p) {
    m_visibilityTests = 0;
    for (;;) {
        CFACE* worst = nullptr;
        bool visible = false;
        ++m_visibilityTests;
        if (!IsVisibleFromFaces(p, worst, visible)) return false;
        if (visible) break;
        if (m_visibilityTests >= kMaxVisibilityTests) return false;
        if (!MidPointToOppositeFace(worst, p)) return false;
    }
    m_cellCentre = p;
    return true;
}

SPAunit_vector acm_MPS3D::InwardNormal(CFACE* f, const SPAposition& at) const {
    SPAunit_vector n = f->face()->geometry()->equation().point_normal(at);
    if (f->face()->sense() == FORWARD) n = -n;
    if (f->sense() == REVERSED) n = -n;
    return n;
}

bool acm_MPS3D::IsVisibleFromFaces(const SPAposition& p, CFACE*& worst, bool& visible) {
    double smallest = 1.0;
    worst = nullptr;
    for (CFACE* cf : m_cellFaces) {
        SPAposition F;
        if (!RetFaceMidPt(cf->face(), F)) return false;
        const SPAvector d = p - F;
        const double len = d.len();
        const double dot = len > 0 ? (InwardNormal(cf, F) % d) / len : 0.0;
        if (dot < smallest) {
            smallest = dot;
            worst = cf;
        }
    }
    visible = m_cellFaces.empty() || smallest > 0.01;
    return true;
}

CFACE* acm_MPS3D::RetOppositeFace(CFACE* g) {
    SPAposition G;
    if (!RetFaceMidPt(g->face(), G)) return nullptr;
    const SPAunit_vector ng = InwardNormal(g, G);
    double smallest = 1.0;
    CFACE* best = nullptr;
    for (CFACE* cf : m_cellFaces) {
        if (cf == g) continue;
        SPAposition F;
        if (!RetFaceMidPt(cf->face(), F)) return nullptr;
        const double dot = InwardNormal(cf, F) % ng;
        if (dot < smallest) {
            smallest = dot;
            best = cf;
        }
    }
    return best;
}

bool acm_MPS3D::MidPointToOppositeFace(CFACE* g, SPAposition& p) {
    if (!g) return false;
    CFACE* o = RetOppositeFace(g);
    SPAposition G, O;
    if (!o || !RetFaceMidPt(g->face(), G) || !RetFaceMidPt(o->face(), O)) return false;
    p = Mid(G, O);
    return true;
}

bool acm_MPS3D::PrismCellMidPt() {
    aci_EntryHook();
    auto endPoint = [&](FACE* end, SPAposition& out) -> bool {
        SPAposition c;
        if (!RetFaceMidPt(end, c)) return false;
        SPAvector sum(0, 0, 0);
        for (COEDGE* k : LoopOf(end)) {
            const SPAposition* M = RetEdgeMidPt(k->edge());
            if (!M) return false;
            COEDGE* p = nullptr;
            SPAposition side;
            if (!RetCellPartner(k, p) || !RetFaceMidPt(FaceOf(p), side)) return false;
            sum += side - *M;
        }
        out = c + sum / static_cast<double>(CountCorners(end));
        return true;
    };
    SPAposition pb, pt;
    if (!endPoint(m_bottom, pb) || !endPoint(m_top, pt)) return false;
    m_cellCentre = Mid(pb, pt);
    if (PointInCell(m_cellCentre)) return true;
    if (LateralEdgesStraight()) {
        aci_StoreErrorMessage("ERROR*** Cell too concave to be meshed, subdivide further");
        return false;
    }
    return CellMidPtFromEdges();
}

bool acm_MPS3D::CollectLateralEdges(std::vector<EDGE*>& edges) {
    edges.clear();
    for (CFACE* cf : m_cellFaces) {
        FACE* f = cf->face();
        if (m_prism && (f == m_bottom || f == m_top)) continue;
        for (COEDGE* k : LoopOf(f)) {
            COEDGE* p = nullptr;
            if (!RetCellPartner(k, p)) return false;
            FACE* pf = FaceOf(p);
            if (pf == m_bottom || pf == m_top) continue;
            bool seen = false;
            for (EDGE* e : edges) seen = seen || e == k->edge();
            if (!seen) edges.push_back(k->edge());
        }
    }
    return true;
}

bool acm_MPS3D::LateralEdgesStraight() {
    std::vector<EDGE*> edges;
    if (!CollectLateralEdges(edges)) return false;
    for (EDGE* e : edges)
        if (!e->geometry() || e->geometry()->equation().type() != straight_type) return false;
    return true;
}

bool acm_MPS3D::CellMidPtFromEdges() {
    std::vector<EDGE*> edges;
    if (!CollectLateralEdges(edges)) return false;
    double s[3] = {0, 0, 0};
    int n = 0;
    for (EDGE* e : edges) {
        if (!HasMidPoint(e)) continue;
        const SPAposition* M = RetEdgeMidPt(e);
        if (!M) return false;
        s[0] += M->x();
        s[1] += M->y();
        s[2] += M->z();
        ++n;
    }
    for (double& v : s)
        if (std::fabs(v) > 1e-10 && n > 0) v /= n;
    m_cellCentre = SPAposition(s[0], s[1], s[2]);
    if (!PointInCell(m_cellCentre)) {
        aci_StoreErrorMessage("ERROR*** Cell too concave to be meshed, subdivide further");
        return false;
    }
    return true;
}

// --- radial edges of the cell ------------------------------------------------------------------
bool acm_MPS3D::MkRadialEdges() {
    aci_EntryHook();
    for (CFACE* cf : m_cellFaces) {
        SPAposition c;
        if (!RetFaceMidPt(cf->face(), c) || !MkFaceRadialEdges(cf->face(), c)) return false;
    }
    for (CFACE* cf : m_cellFaces)
        if (!MkCellRadialEdge(cf)) return false;
    return true;
}

bool acm_MPS3D::MkCellRadialEdge(CFACE* cf) {
    aci_EntryHook();
    FACE* f = cf->face();
    const bool end = f == m_bottom || f == m_top;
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
            n = std::max(3, static_cast<int>(count));
        } else if (FaceOf(p) == m_top) {
            MT = RetEdgeMidPt(k->edge());
        }
    }
    if (!MB || !MT || dB + dT <= 0) return false;
    BODY* wb = nullptr;
    BODY* wt = nullptr;
    if (!RetNewWire(CB, *MB, wb) || !RetNewWire(CT, *MT, wt)) return false;
    auto range = [](BODY* b, double& s, double& e) -> const curve* {
        WIRE* w = WireOf(b);
        COEDGE* c = w ? w->coedge() : nullptr;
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
        pts.push_back(SPAposition((dB * PT.x() + dT * PB.x()) / (dB + dT), (dB * PT.y() + dT * PB.y()) / (dB + dT),
                                  (dB * PT.z() + dT * PB.z()) / (dB + dT)));
    }
    pts.push_back(FF);
    return AddCubicWire(static_cast<int>(pts.size()), pts.data(),
                        "Array bound exceeded acm_MPS::MkCurvedFaceRadialEdge");
}

// --- the hexahedra -------------------------------------------------------------------------------
bool acm_MPS3D::BuildCellFaces() {
    aci_EntryHook();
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
    for (const Quad& q : m_quads) {
        FACE* f = q.sheet->lump()->shell()->face();
        CFACE* back = new CFACE(f, FORWARD);
        new ATTRIB_FACECFACE(f, nullptr, back);
    }
    for (const InternalFace& e : m_internal) {
        FACE* f = e.sheet->lump()->shell()->face();
        CFACE* front = new CFACE(f, REVERSED);
        CFACE* back = new CFACE(f, FORWARD);
        new ATTRIB_FACECFACE(f, front, back);
    }
    return true;
}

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
    for (int i = 0; i < 4; ++i) {
        BODY* stored = nullptr;
        if (!RetNewWire(ends[i][0], ends[i][1], stored) || !Copy(stored, copies[i])) return false;
    }
    // The loop must run C2, C, C1, M (counter-clockwise about the plane's normal).
    EDGE* firstEdge = WireOf(copies[0])->coedge()->edge();
    if (!UniteClosedWire(copies, firstEdge, C2, "Error - api_unite wires", nullptr)) return false;
    BODY* closed = copies[3];
    const SPAvector n = (C2 - M) * (C1 - M);
    if (n.len() <= 0) {
        aci_StoreErrorMessage("Error - in acm_MPS3D::MkInternalFace degenerate internal face");
        return false;
    }
    PLANE* plane = new PLANE(M, SPAunit_vector(n));
    if (!CoverClosedWire(closed, plane, false)) return false;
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

bool acm_MPS3D::IsOuterEdgeCoedge(const COEDGE* c) {
    const COEDGE* p = c ? c->partner() : nullptr;
    if (!p || p->partner() != c) return false;
    const FACE* f = FaceOf(c);
    const FACE* g = FaceOf(p);
    return f && g && f->sides() == SINGLE_SIDED && g->sides() == SINGLE_SIDED;
}

COEDGE* acm_MPS3D::FindInternalPartner(COEDGE* c) {
    COEDGE* p = c ? c->partner() : nullptr;
    for (int i = 0; p && p != c && i < kWalkGuard; ++i, p = p->partner()) {
        const FACE* f = FaceOf(p);
        if (f && f->sides() == DOUBLE_SIDED) return p;
    }
    return nullptr;
}

bool acm_MPS3D::JoinAxisPartners(const std::vector<FACE*>& outerFaces) {
    aci_EntryHook();
    for (FACE* f : outerFaces) {
        const std::vector<COEDGE*> cs = LoopOf(f);
        COEDGE* x = nullptr;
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
        COEDGE* cx = x->start() == ix->start() ? ix->next() : ix->previous();
        COEDGE* cy = y->start() == iy->start() ? iy->previous() : iy->next();
        if (!cx || !cy || cx->edge() != cy->edge()) return false;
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

bool acm_MPS3D::BuildHexCells(const std::vector<FACE*>& outerFaces) {
    aci_EntryHook();
    const std::size_t corners = m_corners.size();
    std::vector<ENTITY*> used;
    std::vector<CELL3D*> cells;
    // The used-face array holds three outer faces per corner and a hexahedron six cell faces:
    // a cell where more faces meet at a corner is refused instead of overrunning them.
    auto markUsed = [&](FACE* f) -> int {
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
    if (cells.size() != corners) {
        aci_StoreErrorMessage("ERROR*** data corruption detected");
        return false;
    }
    LUMP* lump = outerFaces.empty() || !outerFaces.front()->shell() ? nullptr : outerFaces.front()->shell()->lump();
    if (!lump) return false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i]->set_lump(lump);
        cells[i]->set_next(i + 1 < cells.size() ? cells[i + 1] : nullptr);
    }
    ATTRIB_CELL* attrib = new ATTRIB_CELL(lump, nullptr);
    attrib->set_cell(cells.front());
    return true;
}
