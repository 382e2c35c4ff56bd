/*
 * Implements a triangulation node that carries parametric coordinates, a 3D position and the
 * boundary element it lies on. The type decides how the untyped owner is read: as a coedge for a
 * point on an edge, as a vertex for a point on a vertex. The boundary tests rest on that pairing
 * and compare addresses. The searches for a neighbouring coedge or an internal edge start at the
 * entry edge and follow the ring that the edges keep around this point, so they need that ring to
 * be closed.
 */
#include "dtr/impl/dtr_DelPoint.h"

#include "app/gsl/gsl_Functions.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelTri.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"

const char* dtr_DPTypeName(dtr_DPType type) {
    switch (type) {
    case dtr_DPOnEdge: return "dtr_DPOnEdge";
    case dtr_DPOnVertex: return "dtr_DPOnVertex";
    case dtr_DPSuperVertex: return "dtr_DPSuperVertex";
    case dtr_DPInternal: return "dtr_DPInternal";
    case dtr_DPUnknown: return "dtr_DPUnknown";
    }
    // Reached only by a value outside the enumerators.
    return "dtr_DPUnknown";
}

dtr_DelPoint::dtr_DelPoint() : m_Position(new gsl_Point()) {}

dtr_DelPoint::dtr_DelPoint(int index) : m_Position(new gsl_Point()), m_Index(index) {}

// The position is copied into an object this point owns, and the destructor deletes it. The owner
// is only referred to.
dtr_DelPoint::dtr_DelPoint(double u, double v, double coedgeParam, const gsl_Point& position, int index,
                           dtr_DPType type, const void* owner)
    : m_U(u), m_V(v), m_CoedgeParam(coedgeParam), m_Position(new gsl_Point(position)), m_Index(index), m_Type(type),
      m_Owner(owner) {}

dtr_DelPoint::dtr_DelPoint(double u, double v, double coedgeParam, const gsl_Point& position, int index,
                           dtr_DelEdge* edge)
    : m_U(u), m_V(v), m_CoedgeParam(coedgeParam), m_Position(new gsl_Point(position)), m_Index(index),
      m_Edge(edge) {}

dtr_DelPoint& dtr_DelPoint::operator=(const dtr_DelPoint& o) {
    if (this == &o) return *this;
    m_U = o.m_U;
    m_V = o.m_V;
    m_StretchU = o.m_StretchU;
    m_StretchV = o.m_StretchV;
    m_VirtTransU = o.m_VirtTransU;
    m_VirtTransV = o.m_VirtTransV;
    m_OrigTransU = o.m_OrigTransU;
    m_OrigTransV = o.m_OrigTransV;
    m_CoedgeParam = o.m_CoedgeParam;
    m_Index = o.m_Index;
    m_Type = o.m_Type;
    m_Owner = o.m_Owner;
    m_Edge = o.m_Edge;
    m_Visited = o.m_Visited;
    m_AuxValue = o.m_AuxValue;
    m_ValueCached = o.m_ValueCached;
    m_CachedValue = o.m_CachedValue;
    return *this;
}

dtr_DelPoint::~dtr_DelPoint() { delete m_Position; }

// A u stretch within 1e-8 of zero counts as not yet set, so the first factors are stored instead
// of multiplied, which would leave zero. From zero, (2, 3) stores (2, 3) and answers true; (0.5,
// 2) then gives (1, 6) and answers false. The v stretch is not tested.
bool dtr_DelPoint::ScaleStretch(double su, double sv) {
    if (gsl_RealEqual(m_StretchU, 0.0, 1e-8)) {
        m_StretchU = su;
        m_StretchV = sv;
        return true;
    }
    m_StretchU *= su;
    m_StretchV *= sv;
    return false;
}

namespace {
bool CoedgeEndsAt(const gml_CoedgeGI* coedge, const void* vertex) {
    return coedge && vertex &&
           (static_cast<const void*>(coedge->StartVertex()) == vertex ||
            static_cast<const void*>(coedge->EndVertex()) == vertex);
}
}  // namespace

// A point on an edge must have this very coedge as owner, while a point on a vertex matches each
// coedge that starts or ends there. Other types never match.
bool dtr_DelPoint::IsOnCoedge(const gml_CoedgeGI* coedge) const {
    if (!coedge) return false;
    if (m_Type == dtr_DPOnEdge) return m_Owner == static_cast<const void*>(coedge);
    if (m_Type == dtr_DPOnVertex) return CoedgeEndsAt(coedge, m_Owner);
    return false;
}

// Wider than IsOnCoedge for points on an edge: a different coedge is also accepted when SameEdge
// says the two belong together. Vertex points get the same answer from both.
bool dtr_DelPoint::IsOnEdge(const gml_CoedgeGI* coedge) const {
    if (!coedge) return false;
    if (m_Type == dtr_DPOnEdge) {
        if (m_Owner == static_cast<const void*>(coedge)) return true;
        const auto* own = static_cast<const gml_CoedgeGI*>(m_Owner);
        return own && own->SameEdge(coedge);
    }
    return IsOnCoedge(coedge);
}

bool dtr_DelPoint::IsOnSameBdyElement(const dtr_DelPoint* other) const {
    if (!other) return false;
    if (m_Type == dtr_DPOnEdge) return other->m_Owner == m_Owner;
    if (m_Type == dtr_DPOnVertex) {
        if (other->m_Type != dtr_DPOnEdge) return false;
        // The other point's type was checked just above, so its owner can be read as a coedge
        // here.
        return CoedgeEndsAt(static_cast<const gml_CoedgeGI*>(other->m_Owner), m_Owner);
    }
    return false;
}

// Looks at the far end of each edge around this vertex point and returns the first coedge found
// there that starts or ends at the vertex. Null means a point of another type, no entry edge, or
// no such neighbour.
const gml_CoedgeGI* dtr_DelPoint::GetRadiatingBndrCoedge() const {
    if (m_Type != dtr_DPOnVertex || !m_Edge) return nullptr;
    const dtr_DelEdge* e = m_Edge;
    do {
        const dtr_DelPoint* far = e->other_end(this);
        if (far->m_Type == dtr_DPOnEdge) {
            const auto* coedge = static_cast<const gml_CoedgeGI*>(far->m_Owner);
            if (CoedgeEndsAt(coedge, m_Owner)) return coedge;
        }
        // The test comes after the step, so the entry edge is examined too, and a lone edge whose
        // successor is itself ends the loop after one pass.
        e = e->next_around_pt(this);
    } while (e && e != m_Edge);
    return nullptr;
}

// Returns the first edge around the point with a domain triangle on both sides. An edge with an
// empty triangle slot is passed over, so the answer is null if every edge here borders the outside
// or a gap.
dtr_DelEdge* dtr_DelPoint::GetInternalDelEdge() const {
    if (!m_Edge) return nullptr;
    dtr_DelEdge* e = m_Edge;
    do {
        const dtr_DelTri* a = e->AdjTri(0);
        const dtr_DelTri* b = e->AdjTri(1);
        if (a && b && a->IsDomainTri() && b->IsDomainTri()) return e;
        e = e->next_around_pt(this);
    } while (e && e != m_Edge);
    return nullptr;
}

void dtr_DelPoint::Print(const gml_FaceGI* face) const {
    // Nothing is printed unless debug flag 806 is at level 3 or higher.
    if (typ_DebugFlags::GetDebugFlags(806) < 3) return;
    pnt_PrettyPrint::StartDebug(__FILE__, __LINE__);
    auto pair = [](double a, double b) {
        pnt_debugPrint << "(" << a << " , " << b << ")" << "\n";
    };
    pnt_debugPrint << "Node index: " << m_Index << "\n";
    pnt_debugPrint << "PARAMETRIC COORDINATES     ";
    pair(m_U, m_V);
    pnt_debugPrint << "COEDGE PARAMETER IS        " << m_CoedgeParam << "\n";
    pnt_debugPrint << "VIRTUAL TRANSLATE OF THE PARAMETRIC COORDS  ";
    pair(m_VirtTransU, m_VirtTransV);
    pnt_debugPrint << "ORIGIN TRANSLATE OF THE PARAMETRIC COORDS  ";
    pair(m_OrigTransU, m_OrigTransV);
    pnt_debugPrint << "VIRTUAL STRETCH OF THE PARAMETRIC COORDS  ";
    pair(m_StretchU, m_StretchV);
    pnt_debugPrint << "FINAL VIRTUAL PARAMETRIC COORDS  ";
    pair(x(true), y(true));
    // The real-space line is evaluated on the face from u and v, not taken from the stored
    // position, and is left out when no face is given.
    if (face) {
        gsl_Point p;
        face->EvaluatePositionAtUV(p, m_U, m_V);
        pnt_debugPrint << "REAL SPACE COORDS   (" << p.X() << "   " << p.Y() << "  " << p.Z() << ")" << "\n";
    }
    pnt_debugPrint << "    classification:  " << dtr_DPTypeName(m_Type) << "\n";
    pnt_debugPrint << "\n";
    pnt_PrettyPrint::EndDebug();
}
