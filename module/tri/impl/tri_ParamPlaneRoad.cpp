// The road's driver: the start mesh from the face's triangulation, the sizes inside, the
// refinement and smoothing.
#include "tri/impl/tri_ParamPlaneRoad.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/nex/nex_Exception.h"
#include "app/uti/uti_InterruptedException.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"

namespace {

// Refinement iterations: each advances the inserted points about one element from the boundary,
// so far above the elements across any face.
constexpr int kRefineIterations = 1000000;

// The share of the graded sizes that floors the interpolated ones on a plane (GradeFromSides).
constexpr double kFloorShare = 0.5;
// The floor is set only on a face whose sizes it would make this many times fewer triangles of.
constexpr double kFloorBindsAt = 3.0;

// The quality bound of the free meshes: an element the smoothing leaves with an angle below it
// is swapped with a neighbour where the Delaunay criterion asks (one in a few million, at the
// meeting of two fronts).
constexpr double kMendBelowDegrees = 30.0;

}  // namespace

gsl_Point tri_ParamPlaneRoad::Unwrapped(const dtr_DelPoint* p) {
    return gsl_Point(p->x(false) + p->GetVirtualTranslateU(), p->y(false) + p->GetVirtualTranslateV(), 0.0);
}

bool tri_ParamPlaneRoad::Run(std::vector<gsl_Point>& nodes, std::vector<std::array<int, 3>>& triangles,
                             std::vector<char>& boundary, std::vector<std::array<double, 2>>& params,
                             std::string& why) {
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
void tri_ParamPlaneRoad::Grade() {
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

void tri_ParamPlaneRoad::GradeFromSides() {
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
bool tri_ParamPlaneRoad::FloorBinds() const {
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
void tri_ParamPlaneRoad::ReserveForSize() {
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
bool tri_ParamPlaneRoad::Start(dtr_Triang2D& t, std::string& why) {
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
