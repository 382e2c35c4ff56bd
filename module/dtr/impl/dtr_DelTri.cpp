/*
 * Caches the circumcentre and radii of one triangle and answers questions about its edges and
 * boundary corners. VirtCCentre works in the stretched plane, the virtual radii are measured from
 * its result, and CCentre carries that result back to (u, v) by barycentric weights.
 * IsCircumRadReliable then evaluates that centre on the face to judge it in space. Values are
 * computed on first request and no method resets them, so the corners' parameters, stretches and
 * translates must be final before the first call.
 */
#include "dtr/impl/dtr_DelTri.h"

#include <cmath>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {
const char kSource[] = "dtr/impl/dtr_DelTri";
[[noreturn]] void Fail(const char* reason, int line) { mut_ThrowMesException(reason, kSource, line); }
}  // namespace

// The table follows the numeric order of dtr_TriType, so a new enumerator needs its name at the
// same position and a new upper limit in the range check. Values outside 0..12 get the UNKNOWN
// name instead of reading past the table.
const char* dtr_TriTypeName(dtr_TriType type) {
    static const char* const names[] = {"dtr_I_TYPE",  "dtr_J_TYPE",  "dtr_C_TYPE",       "dtr_T_TYPE",
                                        "dtr_N_TYPE",  "dtr_NT_TYPE", "dtr_F_TYPE",       "dtr_FJ_TYPE",
                                        "dtr_E_TYPE",  "dtr_CE_TYPE", "dtr_OUTSIDE_TYPE", "dtr_INSIDE_TYPE",
                                        "dtr_UNKNOWN_TYPE"};
    const int i = static_cast<int>(type);
    return (i >= 0 && i <= 12) ? names[i] : "dtr_UNKNOWN_TYPE";
}

dtr_DelTri::dtr_DelTri(dtr_DelPoint* p0, dtr_DelPoint* p1, dtr_DelPoint* p2, dtr_DelEdge* e0, dtr_DelEdge* e1,
                       dtr_DelEdge* e2, int index)
    : m_Pt{p0, p1, p2}, m_Edge{e0, e1, e2}, m_Index(index) {}

// Only the two lazily allocated centres belong to the triangle; corners, edges and neighbours are
// left alone. A centre that was not requested is null, which delete accepts.
dtr_DelTri::~dtr_DelTri() {
    delete m_RealCentre;
    delete m_VirtCentre;
}

const gsl_Point& dtr_DelTri::VirtCCentre() {
    if (m_VirtCentreDone) return *m_VirtCentre;
    const double x0 = m_Pt[0]->x(true), y0 = m_Pt[0]->y(true);
    const double dx1 = m_Pt[1]->x(true) - x0, dy1 = m_Pt[1]->y(true) - y0;
    const double dx2 = m_Pt[2]->x(true) - x0, dy2 = m_Pt[2]->y(true) - y0;
    // Twice the signed area in the virtual plane, positive for counter-clockwise corners. For
    // (0,0), (1,0), (0,1) it is 1, a and b are both 1, q is 0.5, and the centre comes out as (0.5,
    // 0.5).
    const double d = dy2 * dx1 - dx2 * dy1;
    gsl_Point centre;
    if (std::fabs(d) >= 1e-10) {
        const double a = dx1 * dx1 + dy1 * dy1;
        const double b = dx2 * dx2 + dy2 * dy2;
        const double q = 0.5 / d;
        centre.Set(x0 + (a * dy2 - b * dy1) * q, y0 + (b * dx1 - a * dx2) * q, 0.0);
    } else {
        // Raised while neighbours are asked for their centres. It stops the recursion: two
        // adjacent flat triangles would otherwise call each other without end.
        m_Degenerate = true;
        if (m_Type == dtr_UNKNOWN_TYPE) Fail("dtr_DelTri in computing circumcentre -- two points collinear", __LINE__);
        bool found = false;
        for (dtr_DelTri* n : m_Ngbr) {
            if (!n || n->m_Degenerate) continue;
            const bool outside = n->type() == dtr_OUTSIDE_TYPE;
            // A centre is borrowed only when both triangles are outside or both are not. This
            // triangle is judged by its stored letter, the neighbour by type(), which also counts
            // exclusion.
            if ((m_Type == dtr_OUTSIDE_TYPE) != outside) continue;
            const gsl_Point& c = n->VirtCCentre();
            // The neighbour's own centre may have turned out degenerate only now.
            if (n->m_Degenerate) continue;
            // The coordinates are copied, so this centre stays valid even if the neighbour is
            // deleted later.
            centre.Set(c.X(), c.Y(), 0.0);
            found = true;
            break;
        }
        // Since dx and dy are relative to corner 0, 3 * x0 + dx1 + dx2 is the sum of the three x
        // values. Corners (0,0), (1,0), (2,0) give (1, 0).
        if (!found)
            centre.Set((3 * x0 + dx1 + dx2) / 3.0, (3 * y0 + dy1 + dy2) / 3.0, 0.0);
        m_Degenerate = false;
    }
    m_VirtCentre = new gsl_Point(centre);
    m_VirtCentreDone = true;
    return *m_VirtCentre;
}

// Measured from corner 0, which is as good as any corner for a true circumcentre. With a borrowed
// centre or a centroid the corners may be at different distances, and the value holds for corner 0
// only.
double dtr_DelTri::GetVirtualRadiusSquared() {
    if (!m_RadiusSqDone) {
        const gsl_Point& c = VirtCCentre();
        const double dx = m_Pt[0]->x(true) - c.X(), dy = m_Pt[0]->y(true) - c.Y();
        m_VirtRadiusSq = dx * dx + dy * dy;
        m_RadiusSqDone = true;
    }
    return m_VirtRadiusSq;
}

double dtr_DelTri::GetVirtualRadius() {
    if (!m_RadiusDone) {
        m_VirtRadius = std::sqrt(GetVirtualRadiusSquared());
        m_RadiusDone = true;
    }
    return m_VirtRadius;
}

// The result is cached without regard to the face, so the face of the first call decides it for
// good. A flat triangle throws here even when VirtCCentre found a substitute centre for it.
const gsl_Point& dtr_DelTri::CCentre(const gml_FaceGI* face) {
    if (m_RealCentreDone) return *m_RealCentre;
    const gsl_Point& vc = VirtCCentre();
    double u[3], v[3];
    bool unwrap = false;
    if (face && face->Type() != 1) {
        double period = 0.0;
        const bool periodic = face->ParamPeriodU(period) || face->ParamPeriodV(period);
        if (periodic) {
            const double tol = gsl_Util::GetTolerance(0);
            // One shifted corner is enough to switch unwrapping on, and then each corner gets its
            // own translate. Otherwise corners on both sides of a seam would be blended into a
            // point far from the triangle. The result is not folded back into the base period.
            for (const dtr_DelPoint* p : m_Pt)
                if (std::fabs(p->GetVirtualTranslateU()) > tol || std::fabs(p->GetVirtualTranslateV()) > tol)
                    unwrap = true;
        }
    }
    for (int i = 0; i < 3; ++i) {
        u[i] = m_Pt[i]->x(false) + (unwrap ? m_Pt[i]->GetVirtualTranslateU() : 0.0);
        v[i] = m_Pt[i]->y(false) + (unwrap ? m_Pt[i]->GetVirtualTranslateV() : 0.0);
    }
    const double X0 = m_Pt[0]->x(true), Y0 = m_Pt[0]->y(true);
    const double X1 = m_Pt[1]->x(true), Y1 = m_Pt[1]->y(true);
    const double X2 = m_Pt[2]->x(true), Y2 = m_Pt[2]->y(true);
    const double cx = vc.X(), cy = vc.Y();
    const double g = (Y2 - Y0) * (X1 - X0) - (Y1 - Y0) * (X2 - X0);
    if (std::fabs(g) < 1e-10) Fail("dtr_DelTri in computing circumcentre", __LINE__);
    // Each weight is the signed area of the centre with two corners, divided by the whole area g;
    // the three add up to 1. For (0,0), (1,0), (0,1) and centre (0.5, 0.5) they are l0 = 0, l1 =
    // 0.5, l2 = 0.5, the middle of the long side.
    const double l1 = ((X2 - cx) * (Y0 - cy) - (Y2 - cy) * (X0 - cx)) / g;
    const double l0 = ((Y2 - cy) * (X1 - cx) - (Y1 - cy) * (X2 - cx)) / g;
    const double l2 = ((Y1 - cy) * (X0 - cx) - (X1 - cx) * (Y0 - cy)) / g;
    m_RealCentre = new gsl_Point(l0 * u[0] + l1 * u[1] + l2 * u[2], l0 * v[0] + l1 * v[1] + l2 * v[2], 0.0);
    m_RealCentreDone = true;
    return *m_RealCentre;
}

// The centroid stands in for the circumcentre, which is exact only for an equilateral image. The
// face must not be null, and the corners are evaluated at their parameters without translates.
float dtr_DelTri::ApproxCircumRadius(const gml_FaceGI* face) {
    gsl_Point q[3];
    for (int i = 0; i < 3; ++i) face->EvaluatePositionAtUV(q[i], m_Pt[i]->x(false), m_Pt[i]->y(false));
    const float cx = static_cast<float>((q[0].X() + q[1].X() + q[2].X()) / 3.0);
    const float cy = static_cast<float>((q[0].Y() + q[1].Y() + q[2].Y()) / 3.0);
    const float cz = static_cast<float>((q[0].Z() + q[1].Z() + q[2].Z()) / 3.0);
    const float dx = static_cast<float>(q[0].X()) - cx;
    const float dy = static_cast<float>(q[0].Y()) - cy;
    const float dz = static_cast<float>(q[0].Z()) - cz;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Without a seam the circumcentre is evaluated on the surface and the larger distance to corners 0
// and 1 is returned. With a seam the centroid of the corner images and corner 0 are used instead.
double dtr_DelTri::ReliabilityRadius(const gml_FaceGI* face) {
    gsl_Point q[3];
    if (!face->HasUSeam() && !face->HasVSeam()) {
        const gsl_Point& c = CCentre(face);
        gsl_Point centre;
        face->EvaluatePositionAtUV(centre, c.X(), c.Y());
        face->EvaluatePositionAtUV(q[0], m_Pt[0]->x(false), m_Pt[0]->y(false));
        face->EvaluatePositionAtUV(q[1], m_Pt[1]->x(false), m_Pt[1]->y(false));
        return std::max(q[0].GetDistance(centre), q[1].GetDistance(centre));
    }
    for (int i = 0; i < 3; ++i) face->EvaluatePositionAtUV(q[i], m_Pt[i]->x(false), m_Pt[i]->y(false));
    const gsl_Point centroid((q[0].X() + q[1].X() + q[2].X()) / 3.0, (q[0].Y() + q[1].Y() + q[2].Y()) / 3.0,
                             (q[0].Z() + q[1].Z() + q[2].Z()) / 3.0);
    return q[0].GetDistance(centroid);
}

bool dtr_DelTri::IsCircumRadReliable(const gml_FaceGI* face) {
    switch (type()) {
    case dtr_J_TYPE:
    case dtr_T_TYPE:
    case dtr_NT_TYPE:
    case dtr_FJ_TYPE:
    case dtr_E_TYPE: return true;
    case dtr_I_TYPE:
    case dtr_N_TYPE:
    case dtr_INSIDE_TYPE: break;
    default: return false;
    }
    // IsOnSameBdyElement is not symmetric, so the order inside each pair matters as well as the
    // order of the pairs; the first match is used.
    static const int pairs[3][2] = {{0, 1}, {0, 2}, {2, 1}};
    const dtr_DelPoint* a = nullptr;
    const dtr_DelPoint* b = nullptr;
    for (const auto& pr : pairs) {
        if (m_Pt[pr[0]]->IsOnSameBdyElement(m_Pt[pr[1]])) {
            a = m_Pt[pr[0]];
            b = m_Pt[pr[1]];
            break;
        }
    }
    if (!a) return true;
    const double r = ReliabilityRadius(face);
    // r is a divisor below, so a vanishing radius throws instead of giving a meaningless quotient.
    if (std::fabs(r) < 1e-10) Fail("dtr_DelTri in computing circumcentre", __LINE__);
    const gsl_Point mid(a->GetPosition3D(), b->GetPosition3D());
    const gsl_Point& c = CCentre(face);
    gsl_Point centre;
    face->EvaluatePositionAtUV(centre, c.X(), c.Y());
    return !(mid.GetDistance(centre) * 0.5 / r < 0.667);
}

// When a coedge both starts and ends at v, the start test wins and the coedge itself is returned.
// On false, *coedge is left unwritten.
bool dtr_DelTri::GetCoedgeOut(const gml_VertexGI* v, int i, int j, const gml_CoedgeGI** coedge) const {
    for (int k : {i, j}) {
        const dtr_DelPoint* p = m_Pt[k];
        if (p->BdyElementType() != dtr_DPOnEdge) continue;
        // The cast relies on the rule that a dtr_DPOnEdge point has a gml_CoedgeGI as owner, hence
        // the kind test before it.
        const auto* c = static_cast<const gml_CoedgeGI*>(p->BdyElementOwner());
        if (!c) continue;
        if (c->StartVertex() == v) {
            *coedge = c;
            return true;
        }
        if (c->EndVertex() == v) {
            *coedge = c->Next();
            return true;
        }
    }
    return false;
}

// Edges are compared by address, so adjacent triangles must share the same edge object for this to
// find it.
dtr_DelEdge* dtr_DelTri::CommonEdge(const dtr_DelTri* other) const {
    if (!other) return nullptr;
    for (dtr_DelEdge* e : m_Edge)
        for (dtr_DelEdge* f : other->m_Edge)
            if (e == f) return e;
    return nullptr;
}

// Only this triangle's side of the link is written; the caller has to set the neighbour's side
// too.
void dtr_DelTri::SetNgbrAcross(const dtr_DelEdge* edge, dtr_DelTri* t) {
    for (int i = 0; i < 3; ++i)
        if (m_Edge[i] == edge) {
            m_Ngbr[i] = t;
            return;
        }
}

void dtr_DelTri::Print() const {
    if (typ_DebugFlags::GetDebugFlags(806) < 2) return;
    pnt_PrettyPrint::StartDebug(__FILE__, __LINE__);
    pnt_debugPrint << "Type:   " << dtr_TriTypeName(type()) << "\n";
    pnt_PrettyPrint::EndDebug();
    for (const dtr_DelPoint* p : m_Pt) p->Print(nullptr);
}
