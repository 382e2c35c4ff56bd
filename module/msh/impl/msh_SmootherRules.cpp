// The position rules of the node smoother: where a free, vertex or edge node should go (in the
// face's parameter space, or in three dimensions for edge nodes of the controlled passes), the
// projection of an edge candidate onto its coedge within the step limit, the bias and step limit
// of a coedge, and the marks that send nodes to the area-weighted rule.
#include <algorithm>
#include <cmath>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/shp/shp_Topology.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Smoother.h"
#include "mut/impl/mut_EdgeTurning.h"
#include "mut/impl/mut_GeoServices.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kWideAngle = 2.443460952792061;  // 140 degrees
constexpr float kThird = 0.333f;

double AngleBetween(const double* a, const double* b) {
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (la <= 0 || lb <= 0) return 0;
    const double c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
    return std::acos(std::clamp(c, -1.0, 1.0));
}

// The corner nodes of an element (at most four are used by the rules); returns their count.
int ElementCorners(const bme_ElementData& elements, unsigned element, int* out, int max) {
    unsigned cls = 0, index = 0;
    if (!elements.GetClassAndElemIndex(element, cls, index)) return 0;
    const bme_ElementClass* c = elements.GetClass(cls);
    const shp_Topology* shape = c->GetShape();
    const int* row = c->GetElemConnectivity(index);
    const int corners = std::min(shape ? shape->GetNumCorners() : static_cast<int>(c->NumNodesPerElem()), max);
    for (int k = 0; k < corners; ++k) out[k] = row[shape ? shape->CornerNode(k) : k];
    return corners;
}

// Surface elements the area rule weighs: 3- and 6-node triangles, 4-, 8- and 9-node quadrilaterals.
int AreaCorners(const bme_ElementData& elements, unsigned element, int* corners) {
    unsigned cls = 0, index = 0;
    if (!elements.GetClassAndElemIndex(element, cls, index)) return 0;
    const bme_ElementClass* c = elements.GetClass(cls);
    const shp_Topology* shape = c->GetShape();
    if (!shape) return 0;
    int n = 0;
    switch (shape->Primitive()) {
        case shp_TRI3:
        case shp_TRI6: n = 3; break;
        case shp_QUAD4:
        case shp_QUAD8:
        case shp_QUAD9: n = 4; break;
        default: return 0;
    }
    const int* row = c->GetElemConnectivity(index);
    for (int k = 0; k < n; ++k) corners[k] = row[k];
    return n;
}

void CoordsOf(const msh_NodeData& nodes, unsigned node, double* xyz) {
    const float* c = nodes.Coord(node);
    xyz[0] = c[0];
    xyz[1] = c[1];
    xyz[2] = c[2];
}

}  // namespace

// --------------------------------------------------------------------------- coedge rules

double msh_Smoother::BiasRatio(const gml_CoedgeGI* coedge, bool& biased) {
    biased = false;
    dns_EdgeDensity* density = coedge ? dns_GetDensity(coedge) : nullptr;
    if (!density || density->SeedCreator() != USER_CREATOR || density->Type() != SEED_BIASED) return 1.0;
    biased = true;
    double q = density->GetUserQd();
    if (coedge->StartVertex() != coedge->EndVertex() && !coedge->IncreasingParameter() && q != 0) q = 1.0 / q;
    return q;
}

double msh_Smoother::StepLimit(const gml_CoedgeGI* coedge) {
    if (!coedge) return 0;
    dns_EdgeDensity* density = dns_GetDensity(coedge);
    if (!density) return 0;
    gsl_Point range;
    coedge->ParameterRange(range);
    const double length = std::fabs(range.Y() - range.X());
    const int n = density->IntproNumElem();
    if (n <= 0) return 0;
    if (density->Type() == SEED_BIASED && n != 1) {
        const double q = density->GetUserQd();
        if (std::fabs(q - 1.0) > 0.1 && q > 0) {
            const double qq = q >= 1.0 ? q : 1.0 / q;
            return (qq - 1.0) * length / (std::pow(qq, n) - 1.0) / 3.0;
        }
    }
    return length / (3.0 * n);
}

// ---------------------------------------------------------------------- points and params

void msh_Smoother::PointAtParams(const gml_FaceGI* face, bool inPlaneXY, float u, float v, gsl_Point& point) {
    if (inPlaneXY || !face)
        point = gsl_Point(u, v, 0);
    else
        face->EvaluatePositionAtUV(point, u, v);
}

void msh_Smoother::ParamsOfPoint(const gml_FaceGI* face, bool inPlaneXY, const gsl_Point& point, float& u, float& v) {
    if (inPlaneXY || !face) {
        u = static_cast<float>(point.X());
        v = static_cast<float>(point.Y());
        return;
    }
    gsl_Point onFace, uv;
    face->ProjectOntoSurf(point, onFace);
    face->EvaluateParameters(uv, onFace);
    u = static_cast<float>(uv.X());
    v = static_cast<float>(uv.Y());
}

// -------------------------------------------------------------------------- face candidates

bool msh_Smoother::EvaluateSmoothedPos2D(const bme_ElementData& elements, const msh_NodeData& nodes, unsigned node,
                                         const msh_SurfaceData& surface, float& u, float& v) {
    if (surface.hasSeam) return EvaluateSmoothedPos2DWithSeam(elements, nodes, node, surface, u, v);
    return EvaluateSmoothedPos2DNoSeam(elements, nodes, node, surface.inPlaneXY, u, v);
}

void msh_Smoother::SeamCrossing(unsigned node, const int* neighbours, unsigned count, const msh_SurfaceData& surface,
                                bool& crossU, bool& crossV) const {
    crossU = crossV = false;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? surface.seamU : surface.seamV)) continue;
        float lo = m_Nodes[node].param[axis], hi = lo;
        for (unsigned i = 0; i < count; ++i) {
            const float p = m_Nodes[neighbours[i]].param[axis];
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
        const float half = axis == 0 ? surface.uHalf : surface.vHalf;
        (axis == 0 ? crossU : crossV) = std::fabs(half) < std::fabs(hi - lo);
    }
}

bool msh_Smoother::EvaluateSmoothedPos2DWithSeam(const bme_ElementData& elements, const msh_NodeData& nodes,
                                                 unsigned node, const msh_SurfaceData& surface, float& u, float& v) {
    const int* neighbours = nullptr;
    const unsigned count = NeighbourRow(node, neighbours);
    bool crossU = false, crossV = false;
    SeamCrossing(node, neighbours, count, surface, crossU, crossV);
    if (!crossU && !crossV) return EvaluateSmoothedPos2DNoSeam(elements, nodes, node, surface.inPlaneXY, u, v);
    if (count == 0) return false;
    SmoothNodeSmoothing2DWithSeam(neighbours, count, surface, crossU, crossV, u, v);
    return true;
}

void msh_Smoother::SmoothNodeSmoothing2DWithSeam(const int* neighbours, unsigned count, const msh_SurfaceData& surface,
                                                 bool crossU, bool crossV, float& u, float& v) const {
    double su = 0, sv = 0;
    for (unsigned i = 0; i < count; ++i) {
        float pu = m_Nodes[neighbours[i]].param[0], pv = m_Nodes[neighbours[i]].param[1];
        if (crossU && pu < surface.uMid) pu = pu - surface.uMin + surface.uMax;
        if (crossV && pv < surface.vMid) pv = pv - surface.vMin + surface.vMax;
        su += pu;
        sv += pv;
    }
    float mu = static_cast<float>(su / count), mv = static_cast<float>(sv / count);
    if (crossU && mu > surface.uMax) mu = mu - surface.uMax + surface.uMin;
    if (crossV && mv > surface.vMax) mv = mv - surface.vMax + surface.vMin;
    u = mu;
    v = mv;
}

bool msh_Smoother::EvaluateSmoothedPos2DNoSeam(const bme_ElementData& elements, const msh_NodeData& nodes,
                                               unsigned node, bool inPlaneXY, float& u, float& v) {
    const msh_SmoothNode& record = m_Nodes[node];
    const int* nb = nullptr;
    if (record.areaRule == 1 && NeighbourRow(node, nb) == 3 && record.role == msh_SmoothNode::kFree) {
        if (EvaluateSmoothedPos2DNoSeam3Valent(nodes, node, inPlaneXY, u, v)) return true;
        return m_FallbackToArea ? EvaluateSmoothedPos2DNoSeamArea(elements, node, u, v)
                                : EvaluateSmoothedPos2DNoSeamLaplacian(node, u, v);
    }
    if (record.areaRule == 0) return EvaluateSmoothedPos2DNoSeamLaplacian(node, u, v);
    return EvaluateSmoothedPos2DNoSeamArea(elements, node, u, v);
}

bool msh_Smoother::EvaluateSmoothedPos2DNoSeamLaplacian(unsigned node, float& u, float& v) const {
    const int* neighbours = nullptr;
    const unsigned count = NeighbourRow(node, neighbours);
    if (count == 0) {
        pnt_debugPrint << "k=0" << '\n';
        return false;
    }
    double su = 0, sv = 0;
    for (unsigned i = 0; i < count; ++i) {
        su += m_Nodes[neighbours[i]].param[0];
        sv += m_Nodes[neighbours[i]].param[1];
    }
    u = static_cast<float>(su / count);
    v = static_cast<float>(sv / count);
    return true;
}

bool msh_Smoother::EvaluateSmoothedPos2DNoSeamArea(const bme_ElementData& elements, unsigned node, float& u,
                                                   float& v) const {
    const int* row = nullptr;
    const unsigned count = ElementRow(node, row);
    double sumA = 0, su = 0, sv = 0;
    for (unsigned i = 0; i < count; ++i) {
        int c[4];
        const int n = AreaCorners(elements, static_cast<unsigned>(row[i]), c);
        if (n == 0) continue;
        auto P = [&](int k) { return m_Nodes[c[k]].param; };
        auto tri = [&](int a, int b, int d) {
            return std::fabs((static_cast<double>(P(d)[1]) - P(a)[1]) * (static_cast<double>(P(b)[0]) - P(a)[0]) -
                             (static_cast<double>(P(b)[1]) - P(a)[1]) * (static_cast<double>(P(d)[0]) - P(a)[0])) /
                   2.0;
        };
        const double area = n == 3 ? tri(0, 1, 2) : tri(0, 1, 2) + tri(0, 2, 3);
        double cu = 0, cv = 0;
        for (int k = 0; k < n; ++k) {
            cu += P(k)[0];
            cv += P(k)[1];
        }
        sumA += area;
        su += area * cu / n;
        sv += area * cv / n;
    }
    if (!(sumA > 0)) return false;
    u = static_cast<float>(su / sumA);
    v = static_cast<float>(sv / sumA);
    return true;
}

bool msh_Smoother::EvaluateSmoothedPos2DNoSeam3Valent(const msh_NodeData& nodes, unsigned node, bool inPlaneXY,
                                                      float& u, float& v) const {
    const int* nb = nullptr;
    if (NeighbourRow(node, nb) != 3) return false;
    double d[3][3];
    double here[3];
    if (!inPlaneXY) CoordsOf(nodes, node, here);
    for (int k = 0; k < 3; ++k) {
        if (inPlaneXY) {
            d[k][0] = static_cast<double>(m_Nodes[nb[k]].param[0]) - m_Nodes[node].param[0];
            d[k][1] = static_cast<double>(m_Nodes[nb[k]].param[1]) - m_Nodes[node].param[1];
            d[k][2] = 0;
        } else {
            double there[3];
            CoordsOf(nodes, static_cast<unsigned>(nb[k]), there);
            for (int i = 0; i < 3; ++i) d[k][i] = there[i] - here[i];
        }
    }
    const double A = AngleBetween(d[0], d[1]);
    const double B = AngleBetween(d[1], d[2]);
    const double C = 2 * kPi - A - B;
    const bool wa = A > kWideAngle, wb = B > kWideAngle, wc = C > kWideAngle;
    int target = -1;
    float f = kThird;
    if (wa + wb + wc == 1) {
        target = wa ? 2 : wb ? 0 : 1;  // toward the neighbour opposite the wide angle
    } else if (wa + wb + wc == 2) {
        f = -kThird;  // away from the neighbour the two wide angles share
        target = wa && wb ? 1 : wa && wc ? 0 : 2;
    } else {
        return false;
    }
    const float* p = m_Nodes[node].param;
    const float* q = m_Nodes[nb[target]].param;
    u = p[0] + f * (q[0] - p[0]);
    v = p[1] + f * (q[1] - p[1]);
    return true;
}

// -------------------------------------------------------------------------- edge candidates

bool msh_Smoother::BiasedEdgeCandidate(const gml_FaceGI* face, const gml_CoedgeGI* coedge, bool inPlaneXY,
                                       double ratio, unsigned previous, unsigned next, float& u, float& v) const {
    if (!coedge) return false;
    gsl_Point a, b;
    PointAtParams(face, inPlaneXY, m_Nodes[previous].param[0], m_Nodes[previous].param[1], a);
    PointAtParams(face, inPlaneXY, m_Nodes[next].param[0], m_Nodes[next].param[1], b);
    const double tPrev = coedge->EvaluateParameter(a);
    const double tNext = coedge->EvaluateParameter(b);
    gsl_Point at;
    coedge->EvaluatePosition(at, (tNext + ratio * tPrev) / (ratio + 1.0));
    if (inPlaneXY || !face) {
        u = static_cast<float>(at.X());
        v = static_cast<float>(at.Y());
    } else {
        gsl_Point uv;
        face->EvaluateParameters(uv, at);
        u = static_cast<float>(uv.X());
        v = static_cast<float>(uv.Y());
    }
    return true;
}

bool msh_Smoother::EvaluateSmoothedPos2DAtEdge(const msh_DiscreteFace* face, const gml_CoedgeGI* coedge,
                                               bool inPlaneXY, bool biased, double ratio, unsigned node,
                                               unsigned previous, unsigned next, const msh_SurfaceData& surface,
                                               float& u, float& v) {
    if (surface.hasSeam)
        return EvaluateSmoothedPos2DWithSeamAtEdge(face, coedge, biased, ratio, node, previous, next, surface, u, v);
    return EvaluateSmoothedPos2DNoSeamAtEdge(face, coedge, inPlaneXY, biased, ratio, node, previous, next, u, v);
}

bool msh_Smoother::EvaluateSmoothedPos2DNoSeamAtEdge(const msh_DiscreteFace* face, const gml_CoedgeGI* coedge,
                                                     bool inPlaneXY, bool biased, double ratio, unsigned node,
                                                     unsigned previous, unsigned next, float& u, float& v) {
    if (biased)
        return BiasedEdgeCandidate(face ? face->GFace() : nullptr, coedge, inPlaneXY, ratio, previous, next, u, v);
    const int* nb = nullptr;
    const unsigned count = NeighbourRow(node, nb);
    double su = 0, sv = 0;
    unsigned used = 0;
    for (unsigned i = 0; i < count; ++i) {
        const auto n = static_cast<unsigned>(nb[i]);
        if (n != previous && n != next && !(face && IsFaceNode(face, n))) continue;
        su += m_Nodes[n].param[0];
        sv += m_Nodes[n].param[1];
        ++used;
    }
    if (used == 0) return false;
    u = static_cast<float>(su / used);
    v = static_cast<float>(sv / used);
    return true;
}

bool msh_Smoother::EvaluateSmoothedPos2DWithSeamAtEdge(const msh_DiscreteFace* face, const gml_CoedgeGI* coedge,
                                                       bool biased, double ratio, unsigned node, unsigned previous,
                                                       unsigned next, const msh_SurfaceData& surface, float& u,
                                                       float& v) {
    if (biased) return BiasedEdgeCandidate(face ? face->GFace() : nullptr, coedge, false, ratio, previous, next, u, v);
    return SmoothNodeSmoothing2DWithSeamAtEdge(face, node, previous, next, surface, u, v);
}

bool msh_Smoother::SmoothNodeSmoothing2DWithSeamAtEdge(const msh_DiscreteFace* face, unsigned node, unsigned previous,
                                                       unsigned next, const msh_SurfaceData& surface, float& u,
                                                       float& v) {
    const int* nb = nullptr;
    const unsigned count = NeighbourRow(node, nb);
    std::vector<int> qualifying;
    qualifying.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const auto n = static_cast<unsigned>(nb[i]);
        if (n == previous || n == next || (face && IsFaceNode(face, n))) qualifying.push_back(nb[i]);
    }
    if (qualifying.empty()) return false;
    const auto used = static_cast<unsigned>(qualifying.size());
    bool crossU = false, crossV = false;
    SeamCrossing(node, qualifying.data(), used, surface, crossU, crossV);
    SmoothNodeSmoothing2DWithSeam(qualifying.data(), used, surface, crossU, crossV, u, v);
    return true;
}

bool msh_Smoother::EvaluateSmoothedPos3DAtEdge(const msh_NodeData& nodes, const gml_CoedgeGI* coedge, bool biased,
                                               double ratio, unsigned node, unsigned previous, unsigned next,
                                               double& x, double& y, double& z) const {
    if (biased) {
        if (!coedge) return false;
        double a[3], b[3];
        CoordsOf(nodes, previous, a);
        CoordsOf(nodes, next, b);
        const double tPrev = coedge->EvaluateParameter(gsl_Point(a[0], a[1], a[2]));
        const double tNext = coedge->EvaluateParameter(gsl_Point(b[0], b[1], b[2]));
        gsl_Point at;
        coedge->EvaluatePosition(at, (tNext + ratio * tPrev) / (ratio + 1.0));
        x = at.X();
        y = at.Y();
        z = at.Z();
        return true;
    }
    const int* nb = nullptr;
    const unsigned count = NeighbourRow(node, nb);
    if (count == 0) return false;
    double s[3] = {0, 0, 0};
    for (unsigned i = 0; i < count; ++i) {
        double c[3];
        CoordsOf(nodes, static_cast<unsigned>(nb[i]), c);
        for (int k = 0; k < 3; ++k) s[k] += c[k];
    }
    x = s[0] / count;
    y = s[1] / count;
    z = s[2] / count;
    return true;
}

// ------------------------------------------------------------------------------ projections

namespace {

// The margin a foot parameter must keep from the ends of [lo, hi] for a node now at t0.
double Margin(double t0, double lo, double hi, double step) {
    if (t0 - lo < step) return t0 - lo;
    if (hi - t0 < step) return hi - t0;
    return step;
}

}  // namespace

bool msh_Smoother::ProjectOntoEdge(const gml_FaceGI* face, const gml_CoedgeGI* coedge, bool inPlaneXY, unsigned node,
                                   float u, float v, double stepLimit, gsl_Point& foot, double& t) const {
    if (!coedge) return false;
    gsl_Point current, candidate;
    PointAtParams(face, inPlaneXY, m_Nodes[node].param[0], m_Nodes[node].param[1], current);
    PointAtParams(face, inPlaneXY, u, v, candidate);
    const double t0 = coedge->EvaluateParameter(current);
    if (!coedge->FootParam(candidate, current, foot, t, true)) return false;
    gsl_Point range;
    coedge->ParameterRange(range);
    const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
    const double m = Margin(t0, lo, hi, stepLimit);
    if (t < lo + m || t > hi - m) {
        if (m != stepLimit) return false;
        // Held at the step limit from the end: the foot point goes there too, since the foot of
        // a candidate past the end lies off the edge, beyond its vertex.
        t = t < lo + m ? lo + stepLimit : hi - stepLimit;
        coedge->EvaluatePosition(foot, t);
    }
    return true;
}

bool msh_Smoother::ProjectOntoEdge3D(const msh_NodeData& nodes, const gml_CoedgeGI* coedge, unsigned node, double x,
                                     double y, double z, double stepLimit, gsl_Point& foot, double& t) const {
    if (!coedge) return false;
    double c[3];
    CoordsOf(nodes, node, c);
    const gsl_Point current(c[0], c[1], c[2]);
    const double t0 = coedge->EvaluateParameter(current);
    if (!coedge->FootParam(gsl_Point(x, y, z), current, foot, t, true)) return false;
    gsl_Point range;
    coedge->ParameterRange(range);
    const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
    const double m = Margin(t0, lo, hi, stepLimit);
    return !(t < lo + m || t > hi - m);
}

// ------------------------------------------------------------------------------- area marks

bool msh_Smoother::IsStronglyCurved(const gml_CoedgeGI* coedge, const gml_FaceGI* face) {
    if (!coedge || !face) return false;
    bool concave = false, valid = false;
    const double angle = mut_GetEdgeSubtendAng(*coedge, *face, true, concave, valid);
    return valid && angle > 60.0;
}

bool msh_Smoother::IsReentrant(const gml_VertexGI* vertex, const gml_CoedgeGI* coedge, const gml_FaceGI* face) {
    if (!vertex || !coedge || !face) return false;
    return mut_GetMaterialAngle(*vertex, *coedge, *face) * 180.0 / kPi > 190.0;
}

namespace {

// The face's coedge at the vertex, or the one after it in its loop, that starts there.
const gml_CoedgeGI* CoedgeStartingAt(const gml_FaceGI* face, const gml_VertexGI* vertex) {
    const gml_CoedgeGI* c = gml_GetCoedgeAtVertex(face, vertex);
    if (!c) return nullptr;
    if (c->StartVertex() == vertex) return c;
    const gml_CoedgeGI* next = c->Next();
    return next && next->StartVertex() == vertex ? next : nullptr;
}

}  // namespace

void msh_Smoother::SetNodesForAreaSmoothing(const msh_Mesh* mesh) {
    const msh_DiscreteFaceArray* faces = mesh ? mesh->Dfl() : nullptr;
    for (unsigned i = 0; faces && i < faces->NumDEntities(); ++i)
        SetNodesForAreaSmoothing(mesh, static_cast<const msh_DiscreteFace*>(faces->DEntity(i)));
}

void msh_Smoother::SetNodesForAreaSmoothing(const msh_Mesh* mesh, const msh_DiscreteFace* face) {
    const gml_FaceGI* gf = face ? face->GFace() : nullptr;
    if (!mesh || !gf) return;
    int count = 0;
    const gml_CoedgeGI** edges = gml_GetFaceEdges(gf, count);
    const msh_DiscreteCoedgeArray* dcel = mesh->Dcel();
    for (int i = 0; i < count; ++i) {
        if (!dcel || !IsStronglyCurved(edges[i], gf)) continue;
        for (unsigned k = 0; k < dcel->NumDEntities(); ++k) {
            const msh_DiscreteCoedge* dc = dcel->GetDiscreteCoedge(k);
            if (dc && dc->GCoedge() == edges[i]) SetNodesForAreaSmoothing(mesh, dc);
        }
    }
    mem_Free(edges);
    const msh_DiscreteVertexArray* dvl = mesh->Dvl();
    if (!dvl || dvl->NumDEntities() == 0) return;
    const gml_VertexGI** vertices = gml_GetFaceVertices(gf, count);
    for (int i = 0; i < count; ++i) {
        if (!IsReentrant(vertices[i], CoedgeStartingAt(gf, vertices[i]), gf)) continue;
        for (unsigned k = 0; k < dvl->NumDEntities(); ++k) {
            const msh_DiscreteVertex* dv = dvl->GetDiscreteVertex(k);
            if (dv && dv->GVertex() == vertices[i]) SetNodesForAreaSmoothing(mesh, dv);
        }
    }
    mem_Free(vertices);
}

void msh_Smoother::SetNodesForAreaSmoothing(const msh_Mesh* mesh, const msh_FaceData& record) {
    const gml_FaceGI* gf = record.face ? record.face->GFace() : nullptr;
    if (!mesh || !gf) return;
    for (const msh_DiscreteCoedge* dc : record.coedges)
        if (dc && IsStronglyCurved(dc->GCoedge(), gf)) SetNodesForAreaSmoothing(mesh, dc);
    for (const msh_DiscreteVertex* dv : record.vertices)
        if (dv && IsReentrant(dv->GVertex(), CoedgeStartingAt(gf, dv->GVertex()), gf))
            SetNodesForAreaSmoothing(mesh, dv);
}

void msh_Smoother::SetNodesForAreaSmoothing(const msh_Mesh* mesh, const msh_FaceData* records, unsigned count) {
    for (unsigned i = 0; records && i < count; ++i) SetNodesForAreaSmoothing(mesh, records[i]);
}

void msh_Smoother::SetNodesForAreaSmoothing(const msh_Mesh* mesh, const msh_DiscreteCoedge* coedge) {
    if (!mesh || !coedge) return;
    const bme_ElementData& elements = mesh->GetElementData();
    for (unsigned i = 0; i < coedge->NumElements(); ++i) {
        int c[8];
        const int n = ElementCorners(elements, coedge->ElementsIndices()[i], c, 8);
        for (int k = 0; k < n; ++k)
            if (static_cast<unsigned>(c[k]) < m_NodeCount && m_Nodes[c[k]].nodeType == 0) m_Nodes[c[k]].areaRule = 1;
    }
}

void msh_Smoother::SetNodesForAreaSmoothing(const msh_Mesh* mesh, const msh_DiscreteVertex* vertex) {
    if (!mesh || !vertex) return;
    const bme_ElementData& elements = mesh->GetElementData();
    const int* row = nullptr;
    const unsigned count = ElementRow(vertex->NodeIndex(), row);
    for (unsigned i = 0; i < count; ++i) {
        int c[8];
        const int n = ElementCorners(elements, static_cast<unsigned>(row[i]), c, 8);
        for (int k = 0; k < n; ++k)
            if (static_cast<unsigned>(c[k]) < m_NodeCount && m_Nodes[c[k]].nodeType == 0) m_Nodes[c[k]].areaRule = 1;
    }
}
