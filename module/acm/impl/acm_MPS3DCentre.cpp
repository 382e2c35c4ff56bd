// The cell centre of acm_MPS3D (members): the face centres, their mean moved towards opposite
// faces until every face sees it, and on prisms the centre taken from the lateral edges.

#include "acm/impl/acm_MPS3D.h"

#include <cmath>

#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_MPS3DInternal.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/geometry.h"
#include "kernel/topology.h"

using namespace acm_mps3d;

namespace {

SPAposition Mid(const SPAposition& a, const SPAposition& b) {
    return SPAposition((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, (a.z() + b.z()) / 2);
}

}  // namespace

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

// Looks the face up by pointer. A face that is not one of the cell's own is refused with a
// message, and centre keeps its old value.
bool acm_MPS3D::RetFaceMidPt(const FACE* face, SPAposition& centre) const {
    for (const FaceCentre& e : m_faceCentres)
        if (e.face == face) {
            centre = e.centre;
            return true;
        }
    aci_StoreErrorMessage("RetFaceMidPt  face not listed ");
    return false;
}

// A kernel failure and a point on the boundary both count as not inside.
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
    // The visibility test only compares directions with the normal at each face centre, so a point
    // can pass it and still lie outside a concave cell. Containment is therefore checked
    // separately.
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
        // Five tests allow at most four moves. A move replaces the point instead of refining it,
        // so the search could otherwise swing between the same few positions.
        if (m_visibilityTests >= kMaxVisibilityTests) return false;
        if (!MidPointToOppositeFace(worst, p)) return false;
    }
    m_cellCentre = p;
    return true;
}

// The surface normal is flipped when the face and its cell face have the same sense, and kept when
// they differ. FORWARD with FORWARD gives -n, FORWARD with REVERSED flips twice and gives n, and
// REVERSED with REVERSED gives -n.
SPAunit_vector acm_MPS3D::InwardNormal(CFACE* f, const SPAposition& at) const {
    SPAunit_vector n = f->face()->geometry()->equation().point_normal(at);
    if (f->face()->sense() == FORWARD) n = -n;
    if (f->sense() == REVERSED) n = -n;
    return n;
}

// For each face, takes the cosine between its inward normal and the direction from its centre to
// p, and keeps the smallest. With an inward normal (0,0,1) and a face centre at the origin, p =
// (3,0,4) gives 0.8, and p = (1,0,0) gives 0 and is not visible. A point on the face centre also
// counts as 0. When visible comes back false, worst is set.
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

// The opposite face is the one whose inward normal points most directly against that of g. Two
// parallel walls facing each other give -1, the lowest possible value.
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

// Moves each end centre by the mean offset from the end's edge mid-points to the centres of the
// adjoining side faces, then takes the middle of the two results. On a straight prism of height 10
// the side centres lie 5 above the bottom edges, so both ends arrive at half height.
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
    // With straight lateral edges the cell is refused at once. With curved ones the mean of the
    // lateral mid-points is tried before giving up.
    if (LateralEdgesStraight()) {
        aci_StoreErrorMessage("ERROR*** Cell too concave to be meshed, subdivide further");
        return false;
    }
    return CellMidPtFromEdges();
}

// Gathers the edges between two side faces. On a triangular prism the three sides have twelve
// coedges; six border an end and are skipped, and the other six are three edges met twice, which
// the seen test reduces to three.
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
    // An edge without geometry counts as not straight.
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
        // Edges without a mid-point are left out of both the sum and the count, so they do not
        // pull the mean.
        if (!HasMidPoint(e)) continue;
        const SPAposition* M = RetEdgeMidPt(e);
        if (!M) return false;
        s[0] += M->x();
        s[1] += M->y();
        s[2] += M->z();
        ++n;
    }
    // Sums of 1e-10 or less are left as they are, and the test on n keeps the division away when
    // no edge contributed.
    for (double& v : s)
        if (std::fabs(v) > 1e-10 && n > 0) v /= n;
    m_cellCentre = SPAposition(s[0], s[1], s[2]);
    if (!PointInCell(m_cellCentre)) {
        aci_StoreErrorMessage("ERROR*** Cell too concave to be meshed, subdivide further");
        return false;
    }
    return true;
}
