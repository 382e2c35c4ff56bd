/*
 * Answers corner questions about faces and vertices: the material angle at a vertex in the
 * surface's parameters, the four vertices that best serve as a face's corners, the number of edges
 * meeting at a vertex of a cell, and the corners of a mapped region. Angles and corners follow the
 * coedges of a loop, valency crosses between loops through partner coedges, and the map region
 * queries ask the mesh utilities by entity. Returned arrays come from mem_Malloc and point to
 * existing vertices.
 */
#include "gml/impl/gml_FaceCorners.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "acm/impl/acm_MeshPropUtils.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_Types.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

// Bounds the walk round a vertex, so that links which never lead back to a met edge cannot loop
// for ever.
constexpr int kMaxWalk = 1000000;

// b - a along a periodic parameter, taken across the seam when that is shorter.
double PeriodicDifference(double a, double b, bool periodic, double period) {
    // With period 360, going from 350 to 10 gives -340, which is below -180 and becomes 20. A
    // period of 0 must skip the loops, as they would never end.
    double d = b - a;
    if (periodic && period > 0) {
        while (d > period / 2) d -= period;
        while (d < -period / 2) d += period;
    }
    return d;
}

gsl_Point ParamsAt(const gml_FaceGI& face, const gsl_Point& p) {
    gsl_Point uv;
    face.EvaluateParameters(uv, p);
    return uv;
}

// +1 when the surface's (u, v) orientation agrees with the face's normal at the point, -1 when
// it is turned over. Throws gml_NotFoundException without a normal at or near the point.
double ParamOrientation(const gml_FaceGI& face, const gsl_Point& at, const gsl_Point& near) {
    gsl_Vector normal;
    gsl_Point where = at;
    // At a singular point there may be no normal, so the nearby point takes over.
    if (face.EvaluateNormal(normal, at) == 0 || !normal.Normalize()) {
        where = near;
        if (face.EvaluateNormal(normal, near) == 0 || !normal.Normalize()) throw gml_NOT_FOUND;
    }
    // Parameters are taken where the normal was found, so that the derivatives and the normal
    // compared below belong to the same point.
    const gsl_Point uv = ParamsAt(face, where);
    gsl_Vector** first = nullptr;
    gsl_Vector** second = nullptr;
    // The face's own alignment decides only when the derivatives fail or their cross product has
    // no part along the normal.
    double sign = face.Aligned() ? 1.0 : -1.0;
    if (face.EvaluateDerivs(first, second, false, uv.X(), uv.Y())) {
        const double s = first[0]->Cross(*first[1]).Dot(normal);
        if (s != 0) sign = s > 0 ? 1.0 : -1.0;
        // The vectors are single objects and go by delete, while the array that held them goes by
        // mem_Free.
        delete first[0];
        delete first[1];
        mem_Free(first);
    }
    return sign;
}

}  // namespace

double gml_GetMaterialAngleInParamSpace(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge,
                                        const gml_FaceGI& face) {
    // The angle is the one between this coedge leaving the vertex and the previous one arriving,
    // so the coedge must start at the vertex. Without a previous coedge the ordinary material
    // angle is used.
    const gml_CoedgeGI* previous = coedge.Previous();
    if (!previous) return gml_GetMaterialAngle(vertex, coedge, face);
    // A loop of a single coedge meets itself at the vertex and is taken as straight, 180 degrees.
    if (previous == &coedge) return std::numbers::pi;
    gsl_Point at, ahead, behind;
    vertex.GetCoords(at);
    // Points 1 percent into this coedge and 1 percent before the end of the previous one stand for
    // the directions at the vertex.
    coedge.EvaluatePosition(ahead, gml_CurveParameterFromNorm(&coedge, 0.01));
    previous->EvaluatePosition(behind, gml_CurveParameterFromNorm(previous, 0.99));
    const double sign = ParamOrientation(face, at, ahead);
    double periodU = 0, periodV = 0;
    const bool inU = face.ParamPeriodU(periodU);
    const bool inV = face.ParamPeriodV(periodV);
    const gsl_Point uv = ParamsAt(face, at);
    const gsl_Point uvAhead = ParamsAt(face, ahead);
    const gsl_Point uvBehind = ParamsAt(face, behind);
    const gsl_Vector out(PeriodicDifference(uv.X(), uvAhead.X(), inU, periodU),
                         PeriodicDifference(uv.Y(), uvAhead.Y(), inV, periodV), 0.0);
    const gsl_Vector back(PeriodicDifference(uv.X(), uvBehind.X(), inU, periodU),
                          PeriodicDifference(uv.Y(), uvBehind.Y(), inV, periodV), 0.0);
    // A turned-over parametrisation reverses the axis, so the angle is still measured through the
    // material and not round the outside.
    return out.AngleWith(back, gsl_Vector(0, 0, sign), true);
}

bool gml_GetFourFaceCorners(const gml_FaceGI* face, const gml_VertexGI**& corners, double tolerance) {
    corners = nullptr;
    if (!face) return false;
    const int loop = face->LoopCount();
    const gml_CoedgeGI* first = face->LoopFirstCoedge(loop);
    const int n = face->LoopCoedgeCount(loop);
    if (!first || n < 4) return false;
    std::vector<const gml_VertexGI*> vertices;
    std::vector<double> angles;
    const gml_CoedgeGI* c = first;
    for (int i = 0; i < n && c; ++i, c = c->Next()) {
        const gml_VertexGI* v = c->StartVertex();
        // A missing vertex or a failed angle counts as 270 degrees, which makes it a late choice
        // but not an excluded one.
        double d = 270.0;
        try {
            if (v) d = gml_GetMaterialAngle(*v, *c, *face) * 180.0 / std::numbers::pi;
        } catch (...) {
            d = 270.0;
        }
        vertices.push_back(v);
        angles.push_back(d);
    }
    const int m = static_cast<int>(vertices.size());
    if (m < 4) return false;
    std::vector<bool> picked(m, false);
    int count = 0;
    // Clear corners are taken in loop order, so with more than four the first four win even if a
    // later one is sharper.
    for (int i = 0; i < m && count < 4; ++i)
        if (angles[i] < 180.0 - tolerance) {
            picked[i] = true;
            ++count;
        }
    // Fills up with the smallest angles left. For 90, 180, 90, 90, 170 and tolerance 20 the limit
    // is 160: the three right angles are picked above and 170 here. As m is at least 4, an
    // unpicked vertex remains.
    while (count < 4) {
        int best = -1;
        for (int i = 0; i < m; ++i)
            if (!picked[i] && (best < 0 || angles[i] < angles[best])) best = i;
        picked[best] = true;
        ++count;
    }
    corners = static_cast<const gml_VertexGI**>(mem_Malloc(sizeof(gml_VertexGI*) * 4));
    int k = 0;
    // Walking the flags again returns the corners in loop order, whichever pass picked them; an
    // entry is null where the coedge had no start vertex.
    for (int i = 0; i < m; ++i)
        if (picked[i]) corners[k++] = vertices[i];
    return true;
}

int gml_ValencyOfVertex(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge, const gml_CellGI& cell) {
    // At a cube's corner the walk collects three edges, meets the first again and gives 3.
    std::vector<const gml_CoedgeGI*> edges;   // one coedge of each edge met
    auto met = [&](const gml_CoedgeGI* c) {
        return std::any_of(edges.begin(), edges.end(), [c](const gml_CoedgeGI* e) { return e->SameEdge(c); });
    };
    const gml_CoedgeGI* c = &coedge;
    for (int guard = 0; c && guard < kMaxWalk; ++guard) {
        if (met(c)) break;
        edges.push_back(c);
        const gml_CoedgeGI* partner = c->NextOnCell(cell);
        // Without a partner the faces do not close round the vertex, and the answer is 0.
        if (!partner) return 0;
        // The partner runs the other way in its own loop: the coedge beside it at the vertex is
        // its next one when it ends at the vertex, else its previous one.
        c = partner->EndVertex() == &vertex ? partner->Next() : partner->Previous();
    }
    return c ? static_cast<int>(edges.size()) : 0;
}

bool gml_GcHasAMapRegionProp(const gml_GeometricComponent* component) {
    cax_ENTITY e = component ? component->CaxRepresentation() : cax_ENTITY{nullptr};
    // Stays 0, and so false, for a null component or one without an entity.
    int has = 0;
    if (e.entity) cax_MeshPropUtils_GcHasAMapRegionProp(&e, &has);
    return has != 0;
}

const gml_VertexGI** gml_GetMapRgnCorners(const gml_GeometricComponent* component, int& count) {
    count = 0;
    cax_ENTITY e = component ? component->CaxRepresentation() : cax_ENTITY{nullptr};
    if (!e.entity) return nullptr;
    int n = 0;
    void** found = nullptr;
    cax_MeshPropUtils_GetMapRgnCorners(&e, &n, &found);
    if (!found || n <= 0) {
        mem_Free(found);
        return nullptr;
    }
    auto** corners = static_cast<const gml_VertexGI**>(mem_Malloc(sizeof(gml_VertexGI*) * static_cast<std::size_t>(n)));
    // Entries that are not vertices become null but keep their place, so count includes them and
    // callers must test the pointers.
    for (int i = 0; i < n; ++i)
        corners[i] = dynamic_cast<const gml_VertexGI*>(static_cast<gml_GeometricComponent*>(found[i]));
    mem_Free(found);
    count = n;
    return corners;
}
