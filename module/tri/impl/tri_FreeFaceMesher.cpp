#include "tri/impl/tri_FreeFaceMesher.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>

#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_Exception.h"
#include "app/uti/uti_InterruptedException.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "tri/impl/tri_ClosedFaceRoad.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_GradedSize.h"
#include "tri/impl/tri_SizeLimit.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_PolarFaceRoad.h"
#include "tri/impl/tri_SeamBandRoad.h"

namespace {

// Refinement iterations: each advances the inserted points about one element from the boundary,
// so far above the elements across any face.
constexpr int kRefineIterations = 1000000;

// The rate at which the size grows back to the element size away from boundary sides whose
// nodes lie closer (per unit of distance): gentle enough that the triangles between keep their
// angles, steep enough that a finely noded hole costs only a band around it.
// On the plate of a hundred holes held to an area bound of 1e-4 at a hundred thousand triangles a
// rate of 0.25 keeps every angle above 30 degrees; 0.3 lets a few fall to 28. Held to 1e-5 the
// same: 0.3 leaves a few at 28 degrees at a hundred thousand, 0.35 one at 29.97 at half a
// million, after the swaps of the thin elements the smoothing leaves (Run).
constexpr double kSizeGrowth = 0.25;
// The share of the graded sizes that floors the interpolated ones on a plane (GradeFromSides).
constexpr double kFloorShare = 0.5;
// The floor is set only on a face whose sizes it would make this many times fewer triangles of.
constexpr double kFloorBindsAt = 3.0;

// The quality bound of the free meshes: an element the smoothing leaves with an angle below it
// is swapped with a neighbour where the Delaunay criterion asks (one in a few million, at the
// meeting of two fronts).
constexpr double kMendBelowDegrees = 30.0;

// The affine map between a face's parameters and its virtual plane: X = (u - Ou) * Su (the
// unwrapping translate of a periodic face is part of u here), the same for every point.
struct Plane {
    double su = 1.0, sv = 1.0, ou = 0.0, ov = 0.0;
    double U(double x) const { return x / su + ou; }
    double V(double y) const { return y / sv + ov; }
    double X(double u) const { return (u - ou) * su; }
    double Y(double v) const { return (v - ov) * sv; }
};

// The unwrapped parameters of a triangulation point (what its virtual coordinates stand for).
gsl_Point Unwrapped(const dtr_DelPoint* p) {
    return gsl_Point(p->x(false) + p->GetVirtualTranslateU(), p->y(false) + p->GetVirtualTranslateV(), 0.0);
}

// Where a triangulation point lies on a coedge: its parameter there; false when it is not on it.
bool ParamOn(const dtr_DelPoint* p, const gml_CoedgeGI* c, double near, double& t) {
    if (p->BdyElementType() == dtr_DPOnEdge) {
        if (p->BdyElementOwner() != c) return false;
        t = p->GetCoedgeParam();
        return true;
    }
    if (p->BdyElementType() != dtr_DPOnVertex) return false;
    const void* v = p->BdyElementOwner();
    const bool start = c->StartVertex() == v, end = c->EndVertex() == v;
    if (!start && !end) return false;
    gsl_Point range;
    c->ParameterRange(range);
    // The coedge may run against its curve: the vertex takes the end of the range whose point it
    // is; a closed curve's vertex takes the end nearer the other point of the side.
    const gsl_Point& at = p->GetPosition3D();
    gsl_Point x;
    double best = -1.0;
    for (const double end : {range.X(), range.Y()}) {
        c->EvaluatePosition(x, end);
        const double d = x.GetDistance(at) + 1e-9 * std::fabs(end - near);
        if (best < 0.0 || d < best) best = d, t = end;
    }
    return true;
}

// The coedge a boundary side a-b of the triangulation lies on, with the parameters of its ends.
const gml_CoedgeGI* SideCoedge(const dtr_DelPoint* a, const dtr_DelPoint* b, gml_CoedgeGI* const* coedges,
                               int count, double& ta, double& tb) {
    const gml_CoedgeGI* own = nullptr;
    if (a->BdyElementType() == dtr_DPOnEdge) own = static_cast<const gml_CoedgeGI*>(a->BdyElementOwner());
    else if (b->BdyElementType() == dtr_DPOnEdge) own = static_cast<const gml_CoedgeGI*>(b->BdyElementOwner());
    auto fits = [&](const gml_CoedgeGI* c) {
        // An edge point's own parameter first, so that a closed curve's vertex takes its nearer end.
        if (a->BdyElementType() == dtr_DPOnEdge) {
            return ParamOn(a, c, 0.0, ta) && ParamOn(b, c, ta, tb);
        }
        return ParamOn(b, c, 0.0, tb) && ParamOn(a, c, tb, ta);
    };
    if (own) return fits(own) ? own : nullptr;
    // Two vertices: the coedge between them whose middle point is nearest the side's middle.
    const gml_CoedgeGI* found = nullptr;
    double nearest = -1.0;
    const gsl_Point &pa = a->GetPosition3D(), &pb = b->GetPosition3D();
    const gsl_Point middle((pa.X() + pb.X()) / 2, (pa.Y() + pb.Y()) / 2, (pa.Z() + pb.Z()) / 2);
    for (int i = 0; i < count; ++i) {
        double sa = 0.0, sb = 0.0;
        if (!ParamOn(a, coedges[i], 0.0, sa) || !ParamOn(b, coedges[i], sa, sb) || sa == sb) continue;
        gsl_Point m;
        coedges[i]->EvaluatePosition(m, 0.5 * (sa + sb));
        const double d = m.GetDistance(middle);
        if (nearest < 0.0 || d < nearest) nearest = d, found = coedges[i], ta = sa, tb = sb;
    }
    return found;
}

// The curve parameter at arc length `length` beyond `lo` on the piece [lo, hi] of `total` length.
// The kernel measures along the coedge, which may run against its curve, and wraps a periodic
// curve's parameter into the edge's range: of the two ways the one that stays on the piece.
double ParamAlong(const gml_CoedgeGI* c, double lo, double hi, double length, double total) {
    if (length <= 0.0 || total <= 0.0) return lo;
    const double slack = 1e-9 * (1.0 + std::fabs(hi - lo));
    for (const double way : {length, -length}) {
        const double t = c->LengthParam(lo, way);
        if (t >= lo - slack && t <= hi + slack) return std::clamp(t, lo, hi);
    }
    return lo + (hi - lo) * length / total;
}


class Road {
public:
    using SeedMap = std::unordered_map<const gml_CoedgeGI*, std::vector<gsl_Point>>;
    Road(const gml_FaceGI* face, double size, double sag, double area, const SeedMap* seeds, bool claim,
         double smallest)
        : m_Face(face), m_Size(size), m_Sag(sag), m_Area(area), m_Seeds(seeds), m_Claim(claim), m_Smallest(smallest) {}

    void SetSizeLimit(const tri_SizeLimit* limit) { m_Limit = limit && !limit->Empty() ? limit : nullptr; }

    bool Run(std::vector<gsl_Point>& nodes, std::vector<std::array<int, 3>>& triangles, std::vector<char>& boundary,
             std::vector<std::array<double, 2>>& params, std::string& why) {
        dtr_Triang2D t(m_Face, 40 * std::max(1, m_Face->CoedgeCount()), false);
        if (!t.Triangable()) {
            why = "the face cannot be triangulated in its parameter plane";
            if (t.NeedsSeamSplitting()) why += " (it needs a seam split)";
            else if (t.FaceHasSingularity()) why += " (it has a singular point)";
            else if (t.TooDistorted()) why += " (its parameter plane is too distorted)";
            return false;
        }
        try {
            t.Triangulate();
        } catch (const uti_InterruptedException&) {
            throw;
        } catch (const nex_Exception& e) {
            why = std::string("the face's triangulation failed: ") + e.AsString().CStr();
            return false;
        }
        if (!Start(t, why) || !Boundary(t, why)) return false;
        // Sizes in the virtual plane's units: the spacing of the boundary nodes on them, the
        // element size inside.
        for (int n = 0; n <= m_Refiner.LastNode(); ++n)
            if (m_Refiner.Node(n) && m_Refiner.BackgroundMesh()->NodeType(n) != bgm_INTERIOR_NODE) {
                const auto i = static_cast<std::size_t>(n);
                // On a curved face the boundary's sizes too are held to the curvature's, so that a
                // strip between two straight edges (a fillet) gets nodes along its middle.
                m_Refiner.SetElemSize(n, std::min(m_InsideSize, i < m_BoundarySize.size() && m_BoundarySize[i] > 0.0
                                                                    ? m_BoundarySize[i]
                                                                    : m_VirtualSize));
            }
        m_Refiner.AssignSizesToInteriorNodes(m_InsideSize, false);
        Grade();
        ReserveForSize();
        // Where no step stands between refining and smoothing (nothing to hold to a curved
        // surface) the refiner hands the passes' result out from its flat arrays, and only that
        // is packed: the mesh's objects for a million triangles are neither made nor freed. The
        // elements a smoothing leaves thin, graded or not, are swapped there: on the graded plate
        // that holds every angle above 30 degrees as making the whole mesh Delaunay again did,
        // for a fifth of the time less.
        if (!HoldsToSurface()) {
            tri_MeshRefiner::PlaneMesh plane;
            if (m_Refiner.RefineAndSmoothPlane(kRefineIterations, plane, kMendBelowDegrees)) {
                Pack(PlaneSource{m_Refiner, plane}, nodes, triangles, boundary, params);
                return true;
            }
        }
        if (!m_Refiner.RefineMesh(kRefineIterations)) {
            why = "the refinement did not end";
            return false;
        }
        HoldToSurface();
        m_Refiner.SmoothAllInteriorNodes();
        // A graded mesh's smoothed nodes can leave a triangle below the angles the swaps give.
        if (!m_Graded.Empty() || m_Limit) m_Refiner.MakeAllNodesOptimal(tri_DELAUNAY);
        Pack(MeshSource{m_Refiner}, nodes, triangles, boundary, params);
        return true;
    }

private:
    const gml_FaceGI* m_Face;
    double m_Size;
    double m_Sag;
    double m_Area;
    const SeedMap* m_Seeds;
    bool m_Claim;
    double m_Smallest;  // model units
    const tri_SizeLimit* m_Limit = nullptr;  // model units
    // The largest sag of a boundary chord (model units): the sag limit of the size, held on a
    // planar face to what its area bound allows (Boundary).
    double m_ChordSag = 0.0;
    double m_VirtualSize = 0.0;
    // The size inside, in the virtual plane's units: the element size, held on a curved face to
    // the side whose sag against the surface is the limit where the surface bends most.
    double m_InsideSize = 0.0;
    double m_VirtualArea = 0.0;  // of the start mesh, in the virtual plane
    Plane m_Plane;
    std::unique_ptr<btr_Mesh> m_Mesh;
    tri_MeshRefiner m_Refiner;
    // Boundary nodes' points on the surface, by refiner node (the triangulation's and the curves').
    std::vector<gsl_Point> m_OnCurve;
    std::vector<char> m_HasCurvePoint;
    std::vector<double> m_BoundarySize;  // by node, in the virtual plane's units
    std::vector<int> m_Stuck;            // triangulation points on edges that could not move to a place
    std::vector<std::pair<int, gsl_Point>> m_OffPlace;  // nodes put on a chord, with their places
    tri_GradedSize m_Graded{0.0, kSizeGrowth};
    tri_GradedSize m_Cap{0.0, kSizeGrowth};  // the size limit in the plane (SetSizeLimit)

    // Where boundary sides are shorter than the inside size, the sizes inside grow back from them
    // to it (tri_GradedSize): the start mesh's inside nodes take that size, the refiner's new
    // nodes too. Without such sides the refiner interpolates as ever. A planar face held to an
    // area bound is graded so; any other planar face keeps the interpolated sizes its solid meshes
    // were measured with, but where those would stay far finer than the graded ones over much of
    // the face (FloorBinds), no finer than half of them: a plate whose rim holds a hundred small
    // holes (a ball grid's substrate) had its holes' spacing interpolated across its whole
    // middle, some eighty times the triangles its sizes ask. A size limit caps the
    // sizes either way, met at the point of the surface the plane's point stands for, in the
    // plane's units: where it does not bind, the face meshes as without it.
    void Grade() {
        if (m_Limit) {
            const double virtualPerModel = m_VirtualSize / m_Size;
            m_Cap = tri_GradedSize(m_InsideSize, kSizeGrowth);
            m_Cap.SetLimit([this, virtualPerModel](const gsl_Point& x) {
                gsl_Point at;
                m_Face->EvaluatePositionAtUV(at, m_Plane.U(x.X()), m_Plane.V(x.Y()));
                return virtualPerModel * m_Limit->At(at);
            });
            m_Cap.Build();
            m_Refiner.SetSizeCap(&m_Cap);
        }
        GradeFromSides();
        if (!m_Limit) return;
        const bgm_TriMesh* mesh = m_Refiner.BackgroundMesh();
        for (int n = 0; n <= m_Refiner.LastNode(); ++n)
            if (m_Refiner.Node(n) && mesh->NodeType(n) == bgm_INTERIOR_NODE)
                m_Refiner.SetElemSize(n, std::min(m_Refiner.ElemSize(n), m_Cap.SizeAt(m_Refiner.NodeCoord(n))));
    }

    void GradeFromSides() {
        if (m_Face->Type() != 1) return;
        const bool field = m_Area > 0.0;
        m_Graded = tri_GradedSize(m_InsideSize, kSizeGrowth);
        const bgm_TriMesh* mesh = m_Refiner.BackgroundMesh();
        for (int e = 0; e <= m_Refiner.LastElement(); ++e) {
            if (!m_Refiner.Element(e)) continue;
            for (int k = 0; k < 3; ++k) {
                if (mesh->AdjElem(e, k) >= 0) continue;
                const int a = m_Refiner.ElemNode(e, k), b = m_Refiner.ElemNode(e, (k + 1) % 3);
                m_Graded.AddSide(m_Refiner.NodeCoord(a), m_Refiner.NodeCoord(b),
                                 std::min(m_Refiner.ElemSize(a), m_Refiner.ElemSize(b)));
            }
        }
        m_Graded.Build();
        if (m_Graded.Empty()) return;
        if (!field && !FloorBinds()) {
            m_Graded = tri_GradedSize(0.0, kSizeGrowth);
            return;
        }
        for (int n = 0; n <= m_Refiner.LastNode(); ++n)
            if (m_Refiner.Node(n) && mesh->NodeType(n) == bgm_INTERIOR_NODE) {
                const double graded = m_Graded.SizeAt(m_Refiner.NodeCoord(n));
                m_Refiner.SetElemSize(n, field ? graded : std::max(m_Refiner.ElemSize(n), kFloorShare * graded));
            }
        if (field) m_Refiner.SetSizeField(&m_Graded);
        else m_Refiner.SetSizeFloor(&m_Graded, kFloorShare);
    }

    // Whether the floor changes the face by much: the triangles the start mesh's sizes ask,
    // interpolated over each of its triangles (their corners' mean), over those they ask floored,
    // more than kFloorBindsAt times. On a face whose sizes interpolated grow from its boundary as
    // fast as the graded ones it is not set, and the face meshes as it did without it.
    bool FloorBinds() const {
        double interpolated = 0.0, floored = 0.0;
        for (int e = 0; e <= m_Refiner.LastElement(); ++e) {
            if (!m_Refiner.Element(e)) continue;
            const gsl_Point &a = m_Refiner.NodeCoord(m_Refiner.ElemNode(e, 0)), &b = m_Refiner.NodeCoord(m_Refiner.ElemNode(e, 1)),
                            &c = m_Refiner.NodeCoord(m_Refiner.ElemNode(e, 2));
            const double area =
                0.5 * std::fabs((b.X() - a.X()) * (c.Y() - a.Y()) - (b.Y() - a.Y()) * (c.X() - a.X()));
            double h = 0.0;
            for (int k = 0; k < 3; ++k) h += m_Refiner.ElemSize(m_Refiner.ElemNode(e, k)) / 3.0;
            if (!(h > 0.0)) continue;
            const gsl_Point middle((a.X() + b.X() + c.X()) / 3.0, (a.Y() + b.Y() + c.Y()) / 3.0, 0.0);
            const double floor = std::max(h, kFloorShare * m_Graded.SizeAt(middle));
            interpolated += area / (h * h);
            floored += area / (floor * floor);
        }
        return interpolated > kFloorBindsAt * floored;
    }

    // Room for about as many nodes and elements as the refinement will make (equilateral
    // triangles of the inside size over the start mesh's area, and some more), so that the
    // mesh's arrays are not copied as they grow: that copying was a tenth of the time at a
    // million triangles, and the old and new arrays side by side raised the peak memory.
    void ReserveForSize() {
        if (!(m_VirtualArea > 0.0) || !(m_InsideSize > 0.0)) return;
        const double expected = 1.1 * tri_TrianglesInArea(m_VirtualArea, m_InsideSize);
        // Only a hint: an absurd size leaves the arrays to grow as they go.
        if (!(expected < 5.0e7)) return;
        const int elems = m_Refiner.LastElement() + 1 + static_cast<int>(expected);
        const int nodes = m_Refiner.LastNode() + 1 + static_cast<int>(0.5 * expected);
        m_Refiner.BackgroundMesh()->Reserve(nodes, elems);
    }

    // The start mesh: the triangulation's face triangles in the virtual plane, counter-clockwise;
    // node i is the triangulation's point i + 3 (the first three enclose the face).
    bool Start(dtr_Triang2D& t, std::string& why) {
        const std::vector<dtr_DelTri*>& domain = t.GetDomainTriangles(m_Face);
        const int count = t.NumOfDPoints() - 3;
        const int elems = static_cast<int>(domain.size());
        if (count < 3 || elems < 1) {
            why = "the face's triangulation gave no triangles";
            return false;
        }
        // One affine map for the whole face. Where the triangulation stretched its points alike
        // (planes, cylinders, tori's tubes) it is the triangulation's own plane; where the stretch
        // varies from point to point (a cone, whose circles shrink toward the apex) the mean
        // stretch over the points, as long as the triangles keep their turn in it and its lengths
        // stay near the surface's (checked below).
        const dtr_DelPoint* first = t.GetDPoint(3);
        m_Plane = {0.0, 0.0, first->GetOriginTranslateU(), first->GetOriginTranslateV()};
        bool alike = true;
        for (int i = 0; i < count; ++i) {
            const dtr_DelPoint* p = t.GetDPoint(i + 3);
            m_Plane.su += p->GetStretchU() / count;
            m_Plane.sv += p->GetStretchV() / count;
            alike = alike && std::fabs(p->GetStretchU() - first->GetStretchU()) <= 1e-12 * first->GetStretchU() &&
                    std::fabs(p->GetStretchV() - first->GetStretchV()) <= 1e-12 * first->GetStretchV();
        }
        if (alike) m_Plane.su = first->GetStretchU(), m_Plane.sv = first->GetStretchV();
        if (!(m_Plane.su > 0.0) || !(m_Plane.sv > 0.0)) {
            why = "the face's parameter plane has no stretch";
            return false;
        }
        // Lengths on the surface against those in the virtual plane, over the triangles' sides:
        // the element size in virtual units. A plane that is no uniform stretch of the surface
        // (sides whose ratios differ widely) would give the refiner's angles no meaning on it.
        double surface = 0.0, virt = 0.0, lo = 1e300, hi = 0.0;
        m_Mesh = std::make_unique<btr_Mesh>(count, elems);
        std::vector<gsl_Point> at(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const dtr_DelPoint* p = t.GetDPoint(i + 3);
            const gsl_Point uv = Unwrapped(p);
            at[static_cast<std::size_t>(i)] =
                alike ? gsl_Point(p->x(true), p->y(true), 0.0) : gsl_Point(m_Plane.X(uv.X()), m_Plane.Y(uv.Y()), 0.0);
            m_Mesh->AddNode(new btr_Node(at[static_cast<std::size_t>(i)].X(), at[static_cast<std::size_t>(i)].Y(), 0.0));
        }
        for (int e = 0; e < elems; ++e) {
            const dtr_DelTri* tri = domain[static_cast<std::size_t>(e)];
            std::array<int, 3> c{tri->GetDPoint(0)->GetIndex() - 3, tri->GetDPoint(1)->GetIndex() - 3,
                                 tri->GetDPoint(2)->GetIndex() - 3};
            if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] >= count || c[1] >= count || c[2] >= count) {
                why = "a face triangle of the triangulation has a corner outside the face";
                return false;
            }
            const gsl_Point &a = m_Mesh->Node(c[0])->Coord(), &b = m_Mesh->Node(c[1])->Coord(),
                            &d = m_Mesh->Node(c[2])->Coord();
            // The triangle's turn in the triangulation's own plane and in the one map: a triangle
            // that turns over between them would overlap its neighbours.
            auto turn = [&](const gsl_Point& p, const gsl_Point& q, const gsl_Point& r) {
                return (q.X() - p.X()) * (r.Y() - p.Y()) - (r.X() - p.X()) * (q.Y() - p.Y());
            };
            const dtr_DelPoint *pa = t.GetDPoint(c[0] + 3), *pb = t.GetDPoint(c[1] + 3), *pd = t.GetDPoint(c[2] + 3);
            const double own = turn(gsl_Point(pa->x(true), pa->y(true), 0.0), gsl_Point(pb->x(true), pb->y(true), 0.0),
                                    gsl_Point(pd->x(true), pd->y(true), 0.0));
            const double mapped = turn(a, b, d);
            if (!alike && (own > 0.0) != (mapped > 0.0)) {
                why = "the face's parameter plane is too distorted for one map (a triangle turns over in it)";
                return false;
            }
            m_VirtualArea += 0.5 * std::fabs(mapped);
            if (mapped < 0.0) std::swap(c[1], c[2]);
            m_Mesh->AddElement(new btr_Element(c[0], c[1], c[2]));
            for (int k = 0; k < 3; ++k) {
                const dtr_DelPoint *p = t.GetDPoint(c[k] + 3), *q = t.GetDPoint(c[(k + 1) % 3] + 3);
                const double s = p->GetPosition3D().GetDistance(q->GetPosition3D());
                const gsl_Point &pp = at[static_cast<std::size_t>(c[k])], &qq = at[static_cast<std::size_t>(c[(k + 1) % 3])];
                const double v = std::hypot(pp.X() - qq.X(), pp.Y() - qq.Y());
                if (s <= 0.0 || v <= 0.0) continue;
                surface += s, virt += v;
                lo = std::min(lo, v / s), hi = std::max(hi, v / s);
            }
        }
        if (surface <= 0.0 || hi > 4.0 * lo) {
            why = "the face's parameter plane is too far from its surface's lengths";
            return false;
        }
        m_VirtualSize = m_Size * virt / surface;
        // A chord l of a circle of radius r sags l^2 / (8 r): the largest principal curvature
        // over the triangulation's points bounds the side inside (as the edges' curvature bounds
        // the seeds), so that the triangles keep to the surface and the volume they enclose.
        double bend = 0.0;
        if (m_Sag > 0.0 && m_Face->Type() != 1)
            for (int i = 0; i < count; ++i) {
                double k1 = 0.0, k2 = 0.0;
                m_Face->EvalPrincipalCurvature(t.GetDPoint(i + 3)->GetPosition3D(), k1, k2);
                if (std::isfinite(k1) && std::isfinite(k2)) bend = std::max({bend, std::fabs(k1), std::fabs(k2)});
            }
        const double inside = bend > 0.0 ? std::min(m_Size, std::sqrt(8.0 * m_Sag * m_Size / bend)) : m_Size;
        m_InsideSize = inside * virt / surface;
        if (!m_Refiner.Initialize(m_Mesh.get(), true, nullptr)) {
            why = "the triangle refiner could not start on the triangulation";
            return false;
        }
        m_Refiner.SetSmallestSize(m_Smallest * virt / surface);
        m_OnCurve.assign(static_cast<std::size_t>(count), gsl_Point(0, 0, 0));
        m_HasCurvePoint.assign(static_cast<std::size_t>(count), 0);
        m_BoundarySize.assign(static_cast<std::size_t>(count), 0.0);
        return true;
    }

    // A boundary side of the start mesh on its coedge, with the parameters of its ends.
    struct Piece {
        int a, b;
        double ta, tb;
    };

    // Boundary nodes on the edges' curves, edge by edge at equal arc lengths about the size apart
    // (closer where the curve's sag over the size would pass the limit): the triangulation's
    // points inside an edge move onto the nearest of those places, the rest are inserted between.
    bool Boundary(dtr_Triang2D& t, std::string& why) {
        bgm_TriMesh* mesh = m_Refiner.BackgroundMesh();
        std::vector<std::pair<int, int>> sides;
        for (int e = 0; e <= m_Refiner.LastElement(); ++e) {
            if (!m_Refiner.Element(e)) continue;
            for (int k = 0; k < 3; ++k)
                if (mesh->AdjElem(e, k) < 0) sides.emplace_back(m_Refiner.ElemNode(e, k), m_Refiner.ElemNode(e, (k + 1) % 3));
        }
        for (const auto& s : sides)
            for (int n : {s.first, s.second}) {
                m_Refiner.SetNodeType(n, bgm_BOUNDARY_NODE);
                m_Refiner.SetFixedNode(n, true);
                Record(n, t.GetDPoint(n + 3)->GetPosition3D(), m_VirtualSize);
            }
        int count = 0;
        gml_CoedgeGI** coedges = m_Face->Coedges(count);
        std::vector<std::vector<Piece>> pieces(static_cast<std::size_t>(std::max(count, 0)));
        bool ok = true;
        for (const auto& s : sides) {
            double ta = 0.0, tb = 0.0;
            const gml_CoedgeGI* c = SideCoedge(t.GetDPoint(s.first + 3), t.GetDPoint(s.second + 3), coedges, count, ta, tb);
            const int i = static_cast<int>(std::find(coedges, coedges + count, c) - coedges);
            if (!c || i >= count) {
                why = "a boundary side of the triangulation lies on no edge of the face";
                ok = false;
                break;
            }
            pieces[static_cast<std::size_t>(i)].push_back({s.first, s.second, ta, tb});
        }
        if (ok) HoldChordsToArea(coedges, count, pieces);
        for (int i = 0; i < count && ok; ++i)
            if (!pieces[static_cast<std::size_t>(i)].empty()) ok = Chain(t, coedges[i], pieces[static_cast<std::size_t>(i)], why);
        if (coedges) mem_Free(coedges);
        if (ok && !DeleteStuck()) {
            why = std::to_string(m_Stuck.size()) + " point" + (m_Stuck.size() > 1 ? "s" : "") +
                  " of the triangulation on the face's edges could not be deleted";
            ok = false;
        }
        return ok;
    }

    // The largest curvature of a coedge over its pieces (at their middles) and its length there.
    static double Bend(const gml_CoedgeGI* c, const std::vector<Piece>& pieces, double& length) {
        double curvature = 0.0;
        length = 0.0;
        for (const Piece& p : pieces) {
            length += c->EdgeLength(std::min(p.ta, p.tb), std::max(p.ta, p.tb));
            gsl_Vector k;
            c->EvaluateCurvature(k, 0.5 * (p.ta + p.tb));
            curvature = std::max(curvature, k.Length());
        }
        return curvature;
    }

    // The chords' sag: the sag limit of the size; on a plane also no more than its area bound
    // allows. A chord l of a curve of radius r cuts off a segment of about (2/3) l s, s = l^2/(8 r)
    // its sag: chords that all sag s along curved edges of length P cut off (2/3) s P. Four
    // fifths of the bound go to that sum, the rest covers the estimate's error for wider chords
    // (the segment is a little more than (2/3) l s) and the start mesh's area (its holes are the
    // triangulation's polygons) against the face's. Edges with seeds keep their seeds and take
    // none of it.
    void HoldChordsToArea(gml_CoedgeGI* const* coedges, int count, const std::vector<std::vector<Piece>>& pieces) {
        m_ChordSag = m_Sag > 0.0 ? m_Sag * m_Size : 0.0;
        if (m_Face->Type() != 1 || !(m_Area > 0.0) || !(m_VirtualSize > 0.0)) return;
        double curved = 0.0;
        for (int i = 0; i < count; ++i) {
            const auto& chain = pieces[static_cast<std::size_t>(i)];
            if (chain.empty() || m_Seeds->count(coedges[i])) continue;
            double length = 0.0;
            const double k = Bend(coedges[i], chain, length);
            // A curve that bends less than a chord of the size would show (a sag of a millionth
            // of the size) counts as straight.
            if (k * m_Size * m_Size > 8e-6 * m_Size) curved += length;
        }
        if (!(curved > 0.0)) return;
        const double scale = m_Size / m_VirtualSize;
        const double area = m_VirtualArea * scale * scale;
        const double allowed = 0.8 * m_Area * area / ((2.0 / 3.0) * curved);
        m_ChordSag = m_ChordSag > 0.0 ? std::min(m_ChordSag, allowed) : allowed;
    }

    void Record(int node, const gsl_Point& at, double size) {
        const auto n = static_cast<std::size_t>(node);
        if (n >= m_OnCurve.size()) {
            m_OnCurve.resize(n + 1, gsl_Point(0, 0, 0));
            m_HasCurvePoint.resize(n + 1, 0);
            m_BoundarySize.resize(n + 1, 0.0);
        }
        m_OnCurve[n] = at;
        m_HasCurvePoint[n] = 1;
        m_BoundarySize[n] = m_BoundarySize[n] > 0.0 ? std::min(m_BoundarySize[n], size) : size;
    }

    // The pieces of one coedge in boundary order: from the start of the chain (a vertex, or for a
    // closed edge its vertex point) to its end.
    static bool Order(const dtr_Triang2D& t, std::vector<Piece>& pieces) {
        std::unordered_map<int, std::size_t> from;
        std::unordered_map<int, int> into;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (!from.emplace(pieces[i].a, i).second) return false;
            ++into[pieces[i].b];
        }
        std::size_t first = 0;
        bool found = false;
        for (std::size_t i = 0; i < pieces.size() && !found; ++i)
            if (!into.count(pieces[i].a)) first = i, found = true;
        for (std::size_t i = 0; i < pieces.size() && !found; ++i)
            if (t.GetDPoint(pieces[i].a + 3)->BdyElementType() == dtr_DPOnVertex) first = i, found = true;
        std::vector<Piece> order;
        for (std::size_t i = first; order.size() < pieces.size();) {
            order.push_back(pieces[i]);
            const auto next = from.find(pieces[i].b);
            if (next == from.end()) break;
            i = next->second;
        }
        if (order.size() != pieces.size()) return false;
        pieces.swap(order);
        return true;
    }

    // Where the nodes of a chain go, as arc lengths from its start (from 0 to the total): at the
    // seeds given for the edge, else at equal arcs about the size apart, closer where a chord of
    // the size would sag past the limit (a chord l of a circle of radius r sags l^2 / (8 r)).
    // With seeds, `exact` gets the seed at each place (null at the chain's ends): the node goes at
    // the seed itself, not where the arc length from the start comes out on the curve.
    std::vector<double> Places(const gml_CoedgeGI* c, double start, double total, double curvature,
                               std::vector<const gsl_Point*>& exact) const {
        std::vector<double> places{0.0};
        exact.assign(1, nullptr);
        const auto given = m_Seeds->find(c);
        if (given != m_Seeds->end()) {
            std::vector<std::pair<double, const gsl_Point*>> at;
            for (const gsl_Point& p : given->second) {
                const double t = c->EvaluateParameter(p);
                const double s = c->EdgeLength(std::min(start, t), std::max(start, t));
                if (s > 1e-9 * total && s < (1.0 - 1e-9) * total) at.emplace_back(s, &p);
            }
            std::sort(at.begin(), at.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [s, p] : at) places.push_back(s), exact.push_back(p);
            places.push_back(total);
            exact.push_back(nullptr);
            return places;
        }
        int n = std::max(1, static_cast<int>(std::lround(total / m_Size)));
        if (curvature > 0.0 && m_ChordSag > 0.0)
            n = std::max(n, static_cast<int>(std::ceil(total / std::sqrt(8.0 * m_ChordSag / curvature))));
        for (int j = 1; j < n; ++j) places.push_back(total * j / n);
        places.push_back(total);
        exact.assign(places.size(), nullptr);
        return places;
    }

    bool Chain(dtr_Triang2D& t, const gml_CoedgeGI* c, std::vector<Piece>& pieces, std::string& why) {
        if (!Order(t, pieces)) {
            why = "the triangulation's boundary sides on an edge do not form one chain";
            return false;
        }
        // The chain's nodes with their arc lengths from its start and their parameters.
        const std::size_t last = pieces.size();
        std::vector<int> nodes{pieces[0].a};
        std::vector<double> along{0.0}, param{pieces[0].ta};
        for (const Piece& p : pieces) {
            nodes.push_back(p.b);
            along.push_back(along.back() + c->EdgeLength(std::min(p.ta, p.tb), std::max(p.ta, p.tb)));
            param.push_back(p.tb);
        }
        double length = 0.0;
        const double curvature = Bend(c, pieces, length);
        const double total = along.back();
        if (!(total > 0.0)) return true;
        std::vector<const gsl_Point*> exact;
        const std::vector<double> places = Places(c, param.front(), total, curvature, exact);
        const int n = static_cast<int>(places.size()) - 1;
        const double scale = m_VirtualSize / m_Size;
        // The virtual size at place j: the shorter of its two spacings.
        auto sizeAt = [&](int j) {
            const double before = j > 0 ? places[j] - places[j - 1] : places[1] - places[0];
            const double after = j < n ? places[j + 1] - places[j] : places[n] - places[n - 1];
            return scale * std::min(before, after);
        };
        // The last place at or before s, the first at or after it, the nearest.
        auto below = [&](double x) {
            return std::max(0, static_cast<int>(std::upper_bound(places.begin(), places.end(), x) - places.begin()) - 1);
        };
        auto above = [&](double x) {
            return static_cast<int>(std::lower_bound(places.begin(), places.end(), x) - places.begin());
        };
        auto nearest = [&](double x) {
            const int j = below(x);
            return j < n && places[j + 1] - x < x - places[j] ? j + 1 : j;
        };
        Record(nodes.front(), m_OnCurve[static_cast<std::size_t>(nodes.front())], sizeAt(0));
        Record(nodes.back(), m_OnCurve[static_cast<std::size_t>(nodes.back())], sizeAt(n));
        double periodU = 0.0, periodV = 0.0;
        if (!m_Face->ParamPeriodU(periodU)) periodU = 0.0;
        if (!m_Face->ParamPeriodV(periodV)) periodV = 0.0;
        // The place of node j on the curve and in the virtual plane.
        auto seed = [&](int j, gsl_Point& at, gsl_Point& plane) {
            const double s = places[static_cast<std::size_t>(j)];
            std::size_t k = static_cast<std::size_t>(std::upper_bound(along.begin(), along.end(), s) - along.begin());
            k = std::clamp<std::size_t>(k, 1, last) - 1;
            const double t0 = param[k], t1 = param[k + 1];
            const double offset = t0 <= t1 ? s - along[k] : along[k + 1] - s;
            const double piece = along[k + 1] - along[k];
            if (exact[static_cast<std::size_t>(j)]) at = *exact[static_cast<std::size_t>(j)];
            else c->EvaluatePosition(at, ParamAlong(c, std::min(t0, t1), std::max(t0, t1), std::clamp(offset, 0.0, piece), piece));
            gsl_Point uv;
            m_Face->EvaluateParameters(uv, at);
            // On a periodic face the parameters come back in the surface's range: the period that
            // puts them between the piece's ends is the one the virtual plane uses there.
            const gsl_Point ua = Unwrapped(t.GetDPoint(nodes[k] + 3)), ub = Unwrapped(t.GetDPoint(nodes[k + 1] + 3));
            const double f = along[k + 1] > along[k] ? (s - along[k]) / (along[k + 1] - along[k]) : 0.0;
            double u = uv.X(), v = uv.Y();
            if (periodU > 0.0) u += periodU * std::round((ua.X() + f * (ub.X() - ua.X()) - u) / periodU);
            if (periodV > 0.0) v += periodV * std::round((ua.Y() + f * (ub.Y() - ua.Y()) - v) / periodV);
            plane = gsl_Point(m_Plane.X(u), m_Plane.Y(v), 0.0);
        };
        // The triangulation's points inside the edge onto their nearest free places; one that
        // cannot move there (a thin start triangle beside it) goes once the nodes around it are in.
        std::vector<int> seedOf(nodes.size(), -1);
        seedOf.front() = 0;
        seedOf.back() = n;
        std::vector<double> at(along);
        std::vector<int> stuck;
        // With m_Claim each place goes to the point nearest it of those whose nearest place it
        // is: a point sent to a place further on would pass over the points between (an edge the
        // triangulation graded finely towards its ends, with few seeds).
        std::vector<std::size_t> claim(static_cast<std::size_t>(n) + 1, 0);
        for (std::size_t i = 1; i + 1 < nodes.size(); ++i) {
            const auto j = static_cast<std::size_t>(nearest(along[i]));
            if (claim[j] == 0 || std::fabs(along[i] - places[j]) < std::fabs(along[claim[j]] - places[j])) claim[j] = i;
        }
        int taken = 0;
        for (std::size_t i = 1; i + 1 < nodes.size(); ++i) {
            const int nearestPlace = nearest(along[i]);
            const int j = !m_Claim || claim[static_cast<std::size_t>(nearestPlace)] == i ? std::max(nearestPlace, taken + 1) : n;
            const bool there = j < n && std::fabs(along[i] - places[j]) < 0.01 * (places[j + 1] - places[j - 1]);
            gsl_Point curve, plane;
            if (j < n) seed(j, curve, plane);
            // A point near its place moves there. One already within a hundredth of the spacing
            // that cannot move (a thin triangle beside it) stays where it is with its node at the
            // place on the curve, so that the face on the edge's other side has its node at the
            // same point; any other that cannot move goes once the nodes around it are in.
            const bool moved = j < n && MoveOntoCurve(nodes[i], plane);
            if (moved || (j < n && there)) {
                seedOf[i] = j;
                at[i] = places[j];
                taken = j;
                Record(nodes[i], curve, sizeAt(j));
            } else {
                // A point before the last place taken (an earlier point moved past it) counts as
                // standing there: the places between the points round it start after that one.
                at[i] = std::max(along[i], places[static_cast<std::size_t>(taken)]);
                stuck.push_back(nodes[i]);
                taken = std::max(taken, below(along[i]));
            }
        }
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
            const int first = seedOf[i] >= 0 ? seedOf[i] + 1 : below(at[i]) + 1;
            const int end = seedOf[i + 1] >= 0 ? seedOf[i + 1] - 1 : above(at[i + 1]) - 1;
            int prev = nodes[i];
            for (int j = first; j <= end; ++j) {
                gsl_Point curve, plane;
                seed(j, curve, plane);
                int node = m_Refiner.InsertExteriorEdgeNode(prev, nodes[i + 1], &plane);
                // A place beyond the triangle on the chord (a chord of a tight arc whose triangle
                // has an obtuse corner at its end) goes in on the chord first: the swaps after the
                // split give it other neighbours, from which it can move onto its place.
                if (node < 0) {
                    const gsl_Point &a = m_Refiner.NodeCoord(prev), &b = m_Refiner.NodeCoord(nodes[i + 1]);
                    const double dx = b.X() - a.X(), dy = b.Y() - a.Y(), l2 = dx * dx + dy * dy;
                    const double f = l2 > 0.0 ? std::clamp(((plane.X() - a.X()) * dx + (plane.Y() - a.Y()) * dy) / l2, 0.1, 0.9) : 0.5;
                    const gsl_Point onChord(a.X() + f * dx, a.Y() + f * dy, 0.0);
                    node = m_Refiner.InsertExteriorEdgeNode(prev, nodes[i + 1], &onChord);
                    if (node >= 0 && !MoveOntoCurve(node, plane)) m_OffPlace.emplace_back(node, plane);
                }
                if (node < 0) {
                    why = "a node on an edge's curve could not be put on the face's boundary";
                    return false;
                }
                m_Refiner.SetFixedNode(node, true);
                Record(node, curve, sizeAt(j));
                prev = node;
            }
        }
        // A point left off the seeds would leave a short side on the edge: it goes now when it
        // can, else once the other edges are done (DeleteStuck).
        for (int node : stuck) {
            if (m_Refiner.DeleteExteriorEdgeNode(node)) m_HasCurvePoint[static_cast<std::size_t>(node)] = 0;
            else m_Stuck.push_back(node);
        }
        return true;
    }

    // The points left off the seeds go (they would leave short sides on the edges), in passes
    // while some go, as one deletion can free another; false when some stay.
    bool DeleteStuck() {
        // The nodes put on a chord move onto their places now that every edge has its nodes;
        // one that still cannot keeps its curve point on the surface (as a node within a
        // hundredth of the spacing does).
        for (const auto& [node, plane] : m_OffPlace) MoveOntoCurve(node, plane);
        m_OffPlace.clear();
        while (!m_Stuck.empty()) {
            std::vector<int> left;
            for (int node : m_Stuck) {
                if (m_Refiner.DeleteExteriorEdgeNode(node)) m_HasCurvePoint[static_cast<std::size_t>(node)] = 0;
                else left.push_back(node);
            }
            if (left.size() == m_Stuck.size()) break;
            m_Stuck.swap(left);
        }
        // Those left block each other: on a strip thinner than its edges' chords sag (a crescent
        // between two arcs a hair apart) a point on one side stands beyond the chord that would
        // replace a point across from it, each way. They go together, the strip cut anew
        // between the seeds.
        if (m_Stuck.empty() || !m_Refiner.DeleteExteriorEdgeNodesTogether(m_Stuck)) return m_Stuck.empty();
        for (int node : m_Stuck) m_HasCurvePoint[static_cast<std::size_t>(node)] = 0;
        m_Stuck.clear();
        return true;
    }

    // The point of the surface at a point of the virtual plane.
    gsl_Point OnSurface(const gsl_Point& x) const {
        gsl_Point p;
        m_Face->EvaluatePositionAtUV(p, m_Plane.U(x.X()), m_Plane.V(x.Y()));
        return p;
    }

    // The refiner sizes triangles in the plane; on a curved face a triangle of the size may still
    // stand off the surface (a half cylinder between two straight edges, whose two triangles span
    // the half circle). A triangle whose middle lies clearly further from the surface than the
    // sag limit of the size gets a node there, in passes, each followed by Delaunay swaps.
    // Whether HoldToSurface has anything to do: a curved face held to a sag.
    bool HoldsToSurface() const { return m_Face->Type() != 1 && m_Sag > 0.0; }

    // Whether the triangle (its corners on the surface given) stands more than 60 degrees off the
    // surface's normal at a corner, the bound past which the face's road refuses it as cutting
    // across the face. Where the radius is small against the element size the sag limit holds
    // nothing: a triangle spanning a half cylinder from one straight edge to the other stands on
    // edge with its middle well within that sag of the surface.
    bool Across(int e, const gsl_Point (&corner)[3]) const {
        const gsl_Vector n = gsl_Vector(corner[1].X() - corner[0].X(), corner[1].Y() - corner[0].Y(), corner[1].Z() - corner[0].Z())
                                 .Cross(gsl_Vector(corner[2].X() - corner[0].X(), corner[2].Y() - corner[0].Y(),
                                                   corner[2].Z() - corner[0].Z()));
        for (int k = 0; k < 3; ++k) {
            const gsl_Point& x = m_Refiner.NodeCoord(m_Refiner.ElemNode(e, k));
            gsl_Vector f;
            // No normal at a singular point (a cone's apex): nothing to lean against.
            if (m_Face->EvaluateNormalChkAtUV(f, m_Plane.U(x.X()), m_Plane.V(x.Y())) == 0) continue;
            const double lengths = std::sqrt(n.SquaredLength() * f.SquaredLength());
            if (lengths > 0.0 && std::fabs(n.Dot(f)) < 0.5 * lengths) return true;
        }
        return false;
    }

    void HoldToSurface() {
        if (!HoldsToSurface()) return;
        // Triangles sized to the curvature's limit sag about that much at their middles; only
        // those that stand clearly further off (half as far again) were missed by the sizes.
        const double limit = 1.5 * m_Sag * m_Size;
        constexpr int kPasses = 8;
        for (int pass = 0; pass < kPasses; ++pass) {
            int inserted = 0;
            const int last = m_Refiner.LastElement();
            for (int e = 0; e <= last; ++e) {
                if (!m_Refiner.Element(e)) continue;
                gsl_Point corner[3];
                double mx = 0, my = 0, cx = 0, cy = 0, cz = 0;
                for (int k = 0; k < 3; ++k) {
                    const gsl_Point& x = m_Refiner.NodeCoord(m_Refiner.ElemNode(e, k));
                    corner[k] = OnSurface(x);
                    mx += x.X() / 3, my += x.Y() / 3;
                    cx += corner[k].X() / 3, cy += corner[k].Y() / 3, cz += corner[k].Z() / 3;
                }
                const gsl_Point middle(mx, my, 0.0);
                if (OnSurface(middle).GetDistance(gsl_Point(cx, cy, cz)) <= limit && !Across(e, corner)) continue;
                // A boundary side that itself stands off the surface (an edge with too few seeds
                // for its curvature) is the edge's to mend: nodes inside would only make slivers.
                bool offBoundary = false;
                for (int k = 0; k < 3 && !offBoundary; ++k) {
                    if (m_Refiner.BackgroundMesh()->AdjElem(e, k) >= 0) continue;
                    const gsl_Point &a = m_Refiner.NodeCoord(m_Refiner.ElemNode(e, k)),
                                    &b = m_Refiner.NodeCoord(m_Refiner.ElemNode(e, (k + 1) % 3));
                    const gsl_Point &pa = corner[k], &pb = corner[(k + 1) % 3];
                    const gsl_Point chord((pa.X() + pb.X()) / 2, (pa.Y() + pb.Y()) / 2, (pa.Z() + pb.Z()) / 2);
                    offBoundary = OnSurface(gsl_Point((a.X() + b.X()) / 2, (a.Y() + b.Y()) / 2, 0.0)).GetDistance(chord) > limit;
                }
                if (offBoundary) continue;
                if (m_Refiner.InsertPoint(&middle, e, m_InsideSize, false) >= 0) ++inserted;
            }
            if (inserted == 0) break;
            m_Refiner.MakeAllNodesOptimal(tri_DELAUNAY);
        }
    }

    // Moves a boundary point of the triangulation to its place on the curve. A triangle of three
    // points on one edge (the middle one a little inside the chord of the others, as the
    // triangulation may leave it) would go flat: its inside side is swapped away first, so that
    // the point is not left off its place with a sliver on the boundary.
    bool MoveOntoCurve(int node, const gsl_Point& plane) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (m_Refiner.MoveEdgeNode(node, &plane)) return true;
            bool swapped = false;
            for (int e = 0; e <= m_Refiner.LastElement() && !swapped; ++e) {
                if (!m_Refiner.Element(e)) continue;
                for (int k = 0; k < 3 && !swapped; ++k) {
                    if (m_Refiner.ElemNode(e, k) != node) continue;
                    const int side = (k + 1) % 3;
                    const int across = m_Refiner.BackgroundMesh()->AdjElem(e, side);
                    // Only the side between two other boundary points: the triangle the move
                    // would flatten lies along the boundary.
                    const int a = m_Refiner.ElemNode(e, side), b = m_Refiner.ElemNode(e, (side + 1) % 3);
                    if (across < 0 || m_Refiner.BackgroundMesh()->NodeType(a) == bgm_INTERIOR_NODE ||
                        m_Refiner.BackgroundMesh()->NodeType(b) == bgm_INTERIOR_NODE)
                        continue;
                    swapped = m_Refiner.Swap(e, across, side, tri_UNCONDITIONAL);
                }
            }
            if (!swapped) return false;
        }
        return false;
    }

    // The packed result: boundary nodes at their curve points, the others mapped to the surface.
    // What Pack reads: the refiner's mesh, or the result its flat passes handed out (the mesh's
    // own slots first, the same nodes in them, then the interior nodes made).
    struct MeshSource {
        const tri_MeshRefiner& r;
        int LastNode() const { return r.LastNode(); }
        bool Present(int n) const { return r.Node(n) != nullptr; }
        bool Interior(int n) const { return r.BackgroundMesh()->NodeType(n) == bgm_INTERIOR_NODE; }
        double X(int n) const { return r.NodeCoord(n).X(); }
        double Y(int n) const { return r.NodeCoord(n).Y(); }
        int LastElement() const { return r.LastElement(); }
        int Elements() const { return r.NumElements(); }
        bool HasElement(int e) const { return r.Element(e) != nullptr; }
        int ElemNode(int e, int k) const { return r.ElemNode(e, k); }
    };
    struct PlaneSource {
        const tri_MeshRefiner& r;
        const tri_MeshRefiner::PlaneMesh& m;
        const tri_MeshRefiner::PlaneNode& N(int n) const { return m.nodes[static_cast<std::size_t>(n)]; }
        const tri_MeshRefiner::PlaneElem& E(int e) const { return m.elements[static_cast<std::size_t>(e)]; }
        int LastNode() const { return static_cast<int>(m.nodes.size()) - 1; }
        bool Present(int n) const { return N(n).present != 0; }
        bool Interior(int n) const { return N(n).type == bgm_INTERIOR_NODE; }
        double X(int n) const { return N(n).x; }
        double Y(int n) const { return N(n).y; }
        int LastElement() const { return static_cast<int>(m.elements.size()) - 1; }
        int Elements() const {
            return static_cast<int>(std::count_if(m.elements.begin(), m.elements.end(),
                                                  [](const tri_MeshRefiner::PlaneElem& t) { return t.Exists(); }));
        }
        bool HasElement(int e) const { return E(e).Exists(); }
        int ElemNode(int e, int k) const { return E(e).n[k]; }
    };

    // A plane's points are an affine map of its parameters: from three of the kernel's points
    // over the range the inside nodes span, checked against the kernel at its fourth corner and
    // its middle; the kernel's own evaluation for every node (a call through the flat interface
    // each) was a twentieth of the road at a million triangles. False where the map does not hold
    // (a face that is no plane, or a plane whose parameters are not affine).
    struct AffineSurface {
        gsl_Point o{0, 0, 0};
        double du[3] = {0, 0, 0}, dv[3] = {0, 0, 0};
        gsl_Point At(double u, double v) const {
            return {o.X() + u * du[0] + v * dv[0], o.Y() + u * du[1] + v * dv[1], o.Z() + u * du[2] + v * dv[2]};
        }
    };
    bool AffineOver(double u0, double u1, double v0, double v1, AffineSurface& map) const {
        if (m_Face->Type() != 1 || !(u1 > u0) || !(v1 > v0)) return false;
        gsl_Point a(0, 0, 0), b(0, 0, 0), c(0, 0, 0);
        m_Face->EvaluatePositionAtUV(a, u0, v0);
        m_Face->EvaluatePositionAtUV(b, u1, v0);
        m_Face->EvaluatePositionAtUV(c, u0, v1);
        const double bu[3] = {(b.X() - a.X()) / (u1 - u0), (b.Y() - a.Y()) / (u1 - u0), (b.Z() - a.Z()) / (u1 - u0)};
        const double bv[3] = {(c.X() - a.X()) / (v1 - v0), (c.Y() - a.Y()) / (v1 - v0), (c.Z() - a.Z()) / (v1 - v0)};
        for (int k = 0; k < 3; ++k) map.du[k] = bu[k], map.dv[k] = bv[k];
        map.o = gsl_Point(a.X() - u0 * bu[0] - v0 * bv[0], a.Y() - u0 * bu[1] - v0 * bv[1], a.Z() - u0 * bu[2] - v0 * bv[2]);
        const double span = a.GetDistance(b) + a.GetDistance(c) + std::fabs(a.X()) + std::fabs(a.Y()) + std::fabs(a.Z());
        for (const auto& [u, v] : {std::pair{u1, v1}, std::pair{0.5 * (u0 + u1), 0.5 * (v0 + v1)}, std::pair{u1, 0.5 * (v0 + v1)}}) {
            gsl_Point k(0, 0, 0);
            m_Face->EvaluatePositionAtUV(k, u, v);
            if (!(k.GetDistance(map.At(u, v)) <= 1e-13 * span)) return false;
        }
        return true;
    }

    template <class Source>
    void Pack(const Source& r, std::vector<gsl_Point>& nodes, std::vector<std::array<int, 3>>& triangles,
              std::vector<char>& boundary, std::vector<std::array<double, 2>>& params) {
        // The packed numbers of the nodes in slot order (the refiner's packing map); the elements
        // are numbered as they come, so that no map of them sits beside the mesh at the peak.
        std::vector<int> nodeMap(static_cast<std::size_t>(r.LastNode() + 1), -1);
        int packed = 0;
        for (int n = 0; n <= r.LastNode(); ++n)
            if (r.Present(n)) nodeMap[static_cast<std::size_t>(n)] = packed++;
        nodes.assign(static_cast<std::size_t>(packed), gsl_Point(0, 0, 0));
        boundary.assign(nodes.size(), 0);
        params.assign(nodes.size(), {0.0, 0.0});
        auto onCurve = [&](int n) {
            return static_cast<std::size_t>(n) < m_HasCurvePoint.size() && m_HasCurvePoint[static_cast<std::size_t>(n)] &&
                   !r.Interior(n);
        };
        double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
        for (int n = 0; n <= r.LastNode(); ++n)
            if (r.Present(n) && !onCurve(n)) {
                const double u = m_Plane.U(r.X(n)), v = m_Plane.V(r.Y(n));
                u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
            }
        AffineSurface map;
        const bool affine = packed > 64 && AffineOver(u0, u1, v0, v1, map);
        for (int n = 0; n <= r.LastNode(); ++n) {
            if (!r.Present(n) || nodeMap[static_cast<std::size_t>(n)] < 0) continue;
            const auto i = static_cast<std::size_t>(nodeMap[static_cast<std::size_t>(n)]);
            params[i] = {m_Plane.U(r.X(n)), m_Plane.V(r.Y(n))};
            if (onCurve(n)) {
                nodes[i] = m_OnCurve[static_cast<std::size_t>(n)];
                boundary[i] = 1;
            } else if (affine) {
                nodes[i] = map.At(m_Plane.U(r.X(n)), m_Plane.V(r.Y(n)));
            } else {
                m_Face->EvaluatePositionAtUV(nodes[i], m_Plane.U(r.X(n)), m_Plane.V(r.Y(n)));
            }
        }
        triangles.clear();
        triangles.reserve(static_cast<std::size_t>(r.Elements()));
        for (int e = 0; e <= r.LastElement(); ++e)
            if (r.HasElement(e))
                triangles.push_back({nodeMap[static_cast<std::size_t>(r.ElemNode(e, 0))],
                                     nodeMap[static_cast<std::size_t>(r.ElemNode(e, 1))],
                                     nodeMap[static_cast<std::size_t>(r.ElemNode(e, 2))]});
    }
};

}  // namespace

bool tri_FreeFaceMesher::Mesh(double size, std::string& why) {
    m_Params.clear();
    m_Nodes.clear();
    m_Triangles.clear();
    m_OnBoundary.clear();
    if (!m_Face) {
        why = "no face";
        return false;
    }
    if (!(size > 0.0) || !std::isfinite(size)) {
        why = "the element size must be a positive number";
        return false;
    }
    std::string closedWhy;
    try {
        // A face with no boundary of its own (a whole sphere, a whole torus) is meshed in pieces
        // cut across its turn; the other roads are tried only when that fails.
        if (tri_ClosedFaceRoad::Applies(m_Face, size)) {
            tri_ClosedFaceRoad closed(m_Face, size, m_Sag);
            closed.SetSmallestSize(m_Smallest);
            if (closed.Run(m_Nodes, m_Triangles, m_OnBoundary, closedWhy)) return true;
        }
        // A singular point has no place in the parameter plane: such a face is meshed in its
        // polar plane about the point.
        if (m_Face->HasSingularity()) {
            tri_PolarFaceRoad apex(m_Face, size, m_Sag, m_Seeds);
            apex.SetSmallestSize(m_Smallest);
            if (apex.Run(m_Nodes, m_Triangles, m_OnBoundary, why)) return true;
        } else {
            Road road(m_Face, size, m_Sag, m_Area, &m_Seeds, m_OneClaimPerPlace, m_Smallest);
            road.SetSizeLimit(m_Limit);
            if (road.Run(m_Nodes, m_Triangles, m_OnBoundary, m_Params, why)) return true;
            // A boundary whose points could not all be put at their places may go when each
            // place takes only its nearest point.
            const bool plane = why.rfind("the face cannot be triangulated in its parameter plane", 0) == 0;
            m_Params.clear();
            if (!plane && !m_OneClaimPerPlace) {
                m_Nodes.clear(), m_Triangles.clear(), m_OnBoundary.clear();
                Road claimed(m_Face, size, m_Sag, m_Area, &m_Seeds, true, m_Smallest);
                claimed.SetSizeLimit(m_Limit);
                std::string again;
                if (claimed.Run(m_Nodes, m_Triangles, m_OnBoundary, m_Params, again)) return true;
            }
            // A face closed round its surface without a seam is meshed in its band cut along a
            // seam and round its turn, the better of the two kept (the unrolled band keeps a
            // wall's lengths, the conformal turn its angles where its radius changes along it);
            // one that reaches its surface's singular point unflagged (its parameter plane then
            // too distorted, or needing a seam split) round that point.
            if (plane) {
                std::vector<gsl_Point> bandNodes;
                std::vector<std::array<int, 3>> bandTriangles;
                std::vector<char> bandBoundary;
                std::string band, ring;
                tri_SeamBandRoad cut(m_Face, size, m_Sag, m_Seeds);
                cut.SetSmallestSize(m_Smallest);
                bool banded = false;
                try {
                    banded = cut.Run(bandNodes, bandTriangles, bandBoundary, band);
                } catch (const nex_Exception& e) {
                    band = std::string("the triangle refiner failed in the band cut along a seam: ") + e.AsString().CStr();
                }
                m_Nodes.clear(), m_Triangles.clear(), m_OnBoundary.clear();
                tri_PolarFaceRoad polar(m_Face, size, m_Sag, m_Seeds);
                polar.SetSmallestSize(m_Smallest);
                const bool turned = polar.Run(m_Nodes, m_Triangles, m_OnBoundary, ring);
                if (banded && (!turned || tri_SmallestAngle(bandNodes, bandTriangles) >= tri_SmallestAngle(m_Nodes, m_Triangles))) {
                    m_Nodes.swap(bandNodes), m_Triangles.swap(bandTriangles), m_OnBoundary.swap(bandBoundary);
                    return true;
                }
                if (turned) return true;
                why += "; " + band + "; " + ring;
            }
        }
    } catch (const uti_InterruptedException&) {
        m_Params.clear();
        m_Nodes.clear();
        m_Triangles.clear();
        m_OnBoundary.clear();
        throw;
    } catch (const nex_Exception& e) {
        const std::string text = e.AsString().CStr();
        why = "the triangle refiner failed" + (text.empty() ? std::string() : ": " + text);
    }
    if (!closedWhy.empty()) why = closedWhy + "; " + why;
    m_Params.clear();
    m_Nodes.clear();
    m_Triangles.clear();
    m_OnBoundary.clear();
    return false;
}
