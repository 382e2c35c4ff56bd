// The factory operations of the old sketch: every geometry and dimension comes into being here
// (copies and read records apart). A creation chooses the id range, finds or adds the vertices of
// its handles, refuses degenerate and duplicate geometry, registers what it keeps and adds its
// interesting points. A refusal leaves the sketch as it was, apart from the duplicate flag.
#include <cmath>
#include <vector>

#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_DimAng.h"
#include "ske/impl/ske_DimHor.h"
#include "ske/impl/ske_DimObl.h"
#include "ske/impl/ske_DimRad.h"
#include "ske/impl/ske_DimVer.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_Nurbs.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_Spline.h"
#include "ske/impl/ske_Spot.h"
#include "ske/impl/ske_Util.h"

namespace {

// BACKGROUND and FOREGROUND_NEW geometry gets vertices of its own; every other draw type may take
// over a vertex that already sits at the same place. CreateSpline does not ask this question and
// always looks for an existing vertex.
bool Shares(DrawType type) { return type != BACKGROUND && type != FOREGROUND_NEW; }

// FOREGROUND_NEW is a request at creation time, foreground with unshared vertices, and not a
// lasting state: what is stored on the geometry is plain FOREGROUND.
DrawType GivenType(DrawType type) { return type == FOREGROUND_NEW ? FOREGROUND : type; }

}  // namespace

// --- vertices of new handles

ske_SkVertex* ske_Sketch::FindOrAddVertex(const gsl_Point& point, int handleType) {
    // The table is searched from the front and the first acceptable vertex wins. Coincidence is
    // judged by ske_coincidentPoints, so the vertex returned keeps its own coordinates, which need
    // not equal the given point exactly.
    for (int i = 0; i < _nmr_vertices; ++i) {
        ske_SkVertex* v = _vertices[i];
        if (!ske_coincidentPoints(v->Coords(), point)) continue;
        // Only the first owner decides: a construction or centre line keeps its ends private,
        // a construction arc, circle or spot does not.
        const ske_Geom* first = v->Owner(1);
        // A null first owner means the use was handed out but its geometry is not registered yet.
        // Such a vertex is accepted, so two coinciding handles of one new geometry end up on one
        // vertex.
        if (first) {
            const DrawType t = first->GetDrawType();
            // Doomed geometry and temporary guides are waiting for Tidy to remove them, so new
            // geometry does not join their vertices.
            if (t == DOOMED || t == TEMP_CONSTRUCTION) continue;
            if (first->DynTypeId() == ske_Line::TypeId() && (t == CONSTRUCTION || t == CENTERLINE_CONSTRUCTION))
                continue;
        }
        // The use is counted before the geometry exists. The caller must later either fill the
        // entry with SetOwner or give it back through ReleaseVertices.
        return v->UseCountIncr(handleType);
    }
    // The handle type tells which handle the vertex serves: -1 and -2 for the two ends (centre and
    // rim of a circle), -3 for the centre of an arc or ellipse, and 0 upwards for the points of a
    // spline.
    return AddVertex(point, handleType);
}

ske_SkVertex* ske_Sketch::HandleVertex(const gsl_Point& point, int handleType, bool share) {
    return share ? FindOrAddVertex(point, handleType) : AddVertex(point, handleType);
}

// Takes back the uses that were handed out for a geometry which is then refused. Call it only
// while those uses have no owner yet, because it is the entries without a geometry that are given
// up.
void ske_Sketch::ReleaseVertices(ske_SkVertex* const* vertices, int n) {
    // A vertex can stand for several handles of a degenerate geometry: it gives back all its
    // free entries at once, so each distinct vertex is released once.
    std::vector<unsigned int> ids;
    for (int i = 0; i < n; ++i) {
        ske_SkVertex* v = vertices[i];
        if (!v) continue;
        bool seen = false;
        for (unsigned int id : ids) seen = seen || id == v->GetID();
        if (seen) continue;
        ids.push_back(v->GetID());
        // A vertex that was borrowed from existing geometry still has that geometry's uses, so its
        // count stays above zero and it remains; one made for the refused geometry drops to zero
        // and is destroyed.
        if (v->UseCountDecr(nullptr) == 0) DeleteVertex(static_cast<int>(v->GetID()));
    }
}

// Positions count from 1, unlike the table itself: position 1 is _vertices[0] and position
// _nmr_vertices is the last one. Anything outside that range gives null.
ske_SkVertex* ske_Sketch::GetVertexAt(int position) const {
    if (position < 1 || position > _nmr_vertices) return nullptr;
    return _vertices[position - 1];
}

// --- lines

int ske_Sketch::CreateLine(const gsl_Point& start, const gsl_Point& end, DrawType type, ske_IPFlavor flavor) {
    // The id kind is set before the first vertex is made, so that the new vertices and the line
    // both fall in the range belonging to this draw type.
    SetIdKind(type);
    const bool share = Shares(type);
    // The braces evaluate left to right: the start vertex exists before the end is looked up, so
    // the end can find it.
    ske_SkVertex* v[2] = {HandleVertex(start, -1, share), HandleVertex(end, -2, share)};
    // The line is built on the points of its vertices, not on the arguments. When a vertex was
    // shared, the line therefore meets its neighbour at exactly the same coordinates.
    auto* line = new ske_Line(v[0]->PointPtr(), v[1]->PointPtr());
    // The flag is written on success as well as on refusal. As 0 is returned for a degenerate line
    // and for a duplicate alike, the flag is what tells the two apart.
    _duplicate = IsDuplicateGeom(line);
    if (!line->OK() || _duplicate) {
        ReleaseVertices(v, 2);
        delete line;
        return 0;
    }
    AddGeom(line);
    // This fills the entries left open by HandleVertex. From here on DeleteGeom finds the vertices
    // through their owner and releases them with the line.
    v[0]->SetOwner(line, 0);
    v[1]->SetOwner(line, 0);
    line->SetDrawType(GivenType(type));
    line->SetFlavor(flavor);
    AddLineIPs(line, 0);
    return static_cast<int>(line->GetID());
}

// p1 and p2 are opposite corners and the angle, in degrees, gives the direction of one pair of
// sides. p3 is where the line through p2 with slope b meets its perpendicular through p1; p4 swaps
// the two roles. With p1 (0,0), p2 (4,2) and 45 degrees, b is 1, p3 is (1,-1) and p4 is (3,3).
int ske_Sketch::CreateRectangle(const gsl_Point& p1, const gsl_Point& p2, double angle, DrawType) {
    // At 90 degrees the slope has no finite value, but the sides are the same as at 0 degrees, so
    // slope 0 gives the same rectangle.
    const double b = (angle == 90.0 || angle == -90.0) ? 0.0 : std::tan(angle * M_PI / 180.0);
    const double b2 = b * b;
    const double x3 = (b * p1.Y() + p1.X() + b2 * p2.X() - b * p2.Y()) / (b2 + 1.0);
    const gsl_Point p3(x3, p2.Y() + b * (x3 - p2.X()), 0.0);
    const double x4 = (b * p2.Y() + p2.X() + b2 * p1.X() - b * p1.Y()) / (b2 + 1.0);
    const gsl_Point p4(x4, p1.Y() + b * (x4 - p1.X()), 0.0);
    // If p3 or p4 falls on p1, a side has no length. The test comes before the first CreateLine,
    // so nothing has been added yet.
    if (p1 == p3 || p1 == p4) return 0;
    // The sides run round the outline p1, p3, p2, p4. Each starts where the previous one ended,
    // and since FOREGROUND shares vertices, neighbouring sides can meet in one corner vertex.
    CreateLine(p1, p3, FOREGROUND, 0);
    CreateLine(p3, p2, FOREGROUND, 0);
    CreateLine(p2, p4, FOREGROUND, 0);
    // The id handed back is that of this closing side only.
    return CreateLine(p4, p1, FOREGROUND, 0);
}

// The two points only fix position and direction; the sheet decides how far the line reaches. The
// horizontal, vertical and angled variants all end here with a second point one unit away from the
// first.
int ske_Sketch::Create2ptConstructionLine(const gsl_Point& p1, const gsl_Point& p2) {
    SetIdKind(CONSTRUCTION);
    SetConstructionsDisplayOn(true);
    // The sheet is a square centred on the origin: a size of 200 gives corners at -100 and 100.
    // Three corners are enough, because the fourth of a parallelogram follows from them.
    const double h = _sheet_size / 2.0;
    gsl_Point corners[3] = {gsl_Point(-h, -h, 0.0), gsl_Point(-h, h, 0.0), gsl_Point(h, h, 0.0)};
    // With a grid transform the sheet is carried along with it, which is why the clip takes a
    // parallelogram and not an upright box.
    if (HasGridTransform())
        for (gsl_Point& p : corners) p.Transform(_sketch2grid_transform);
    // AddVertex is called directly, so the ends never join existing vertices, even coinciding
    // ones.
    ske_SkVertex* v[2] = {AddVertex(p1, -1), AddVertex(p2, -2)};
    auto* line = new ske_Line(v[0]->PointPtr(), v[1]->PointPtr());
    // Validity is tested first, so a line through two coinciding points is refused without being
    // clipped. A line for which clipping fails is refused in the same way.
    if (!line->OK() || !line->ClipToParallelogram(corners[0], corners[1], corners[2], false)) {
        ReleaseVertices(v, 2);
        delete line;
        return 0;
    }
    AddGeom(line);
    v[0]->SetOwner(line, 0);
    v[1]->SetOwner(line, 0);
    line->SetDrawType(CONSTRUCTION);
    AddLineIPs(line, 0);
    return static_cast<int>(line->GetID());
}

int ske_Sketch::CreateHorConstructionLine(const gsl_Point& p, double angle) {
    // The second point lies one unit to the right and is then turned about p by the angle in
    // degrees. For p (2,3) and angle 0 the line runs through (2,3) and (3,3).
    gsl_Point q(p.X() + 1.0, p.Y(), 0.0);
    q.Transform(gsl_Matrix::Rotation(p, gsl_Vector(0.0, 0.0, 1.0), angle * M_PI / 180.0));
    return Create2ptConstructionLine(p, q);
}

int ske_Sketch::CreateVerConstructionLine(const gsl_Point& p, double angle) {
    // Same method as the horizontal line, but starting one unit above p, so the angle here is the
    // deviation from vertical.
    gsl_Point q(p.X(), p.Y() + 1.0, 0.0);
    q.Transform(gsl_Matrix::Rotation(p, gsl_Vector(0.0, 0.0, 1.0), angle * M_PI / 180.0));
    return Create2ptConstructionLine(p, q);
}

int ske_Sketch::CreateAngConstructionLine(const gsl_Point& p, double angle) {
    // Here the angle is measured from the x axis and needs no matrix: p (2,3) with 90 degrees
    // gives (2,4) as the second point.
    const double a = angle * M_PI / 180.0;
    return Create2ptConstructionLine(p, gsl_Point(p.X() + std::cos(a), p.Y() + std::sin(a), 0.0));
}

// --- arcs, circles, spots

int ske_Sketch::AcceptArc(ske_Arc* arc, ske_SkVertex* vs, ske_SkVertex* ve, DrawType type) {
    // Common end of the three arc creations. It takes over the arc and the open uses of both end
    // vertices: either all are registered together, or the uses are given back and the arc is
    // deleted.
    _duplicate = IsDuplicateGeom(arc);
    if (!arc->OK() || _duplicate) {
        ske_SkVertex* v[2] = {vs, ve};
        ReleaseVertices(v, 2);
        delete arc;
        return 0;
    }
    AddGeom(arc);
    vs->SetOwner(arc, 0);
    ve->SetOwner(arc, 0);
    // The centre vertex is made only once the arc is accepted, so a refusal has just two vertices
    // to give back. It is always a new one, even if another vertex sits at the same place.
    ske_SkVertex* vc = AddVertex(arc->Center(), -3);
    // The arc now takes its centre from the vertex, as it does its ends. In CreateArcCSE the
    // centre came from a local variable, so this must happen before that function returns.
    arc->SetCenterPtPtr(vc->PointPtr());
    vc->SetOwner(arc, 0);
    arc->SetDrawType(GivenType(type));
    AddArcIPs(arc, 0);
    return static_cast<int>(arc->GetID());
}

int ske_Sketch::CreateArcSE(const gsl_Point& start, const gsl_Point& end, const gsl_Vector& direction,
                            DrawType type) {
    SetIdKind(type);
    ske_SkVertex* vs = HandleVertex(start, -1, Shares(type));
    // The end is looked up after the start, and both uses stay open until AcceptArc settles them.
    ske_SkVertex* ve = HandleVertex(end, -2, Shares(type));
    return AcceptArc(new ske_Arc(vs->PointPtr(), ve->PointPtr(), direction), vs, ve, type);
}

int ske_Sketch::CreateArcCSE(const gsl_Point& center, const gsl_Point& start, const gsl_Point& end,
                             const gsl_Vector& direction, DrawType type) {
    const double tol = ske_Util::Tol();
    // r1 divides below, so an end on the centre has to be refused here; a start on the centre
    // would leave no radius. Both refusals come before the id kind, the vertices or the duplicate
    // flag are touched.
    const double r1 = PlanarDistance(end, center);
    if (r1 < tol) return 0;
    // The radius comes from the start alone. With centre (0,0), start (5,0) and end (0,10), r1 is
    // 10 and r2 is 5, so the arc ends at (0,5).
    const double r2 = PlanarDistance(start, center);
    if (r2 < tol) return 0;
    // The given end only aims the arc's end: it lies on the start's radius.
    const gsl_Point e(center.X() + r2 * (end.X() - center.X()) / r1, center.Y() + r2 * (end.Y() - center.Y()) / r1,
                      0.0);
    SetIdKind(type);
    ske_SkVertex* vs = HandleVertex(start, -1, Shares(type));
    // The vertex is sought at the projected end e. A vertex at the end the caller gave is joined
    // only if that point already lies on the radius.
    ske_SkVertex* ve = HandleVertex(e, -2, Shares(type));
    gsl_Point c(center);
    return AcceptArc(new ske_Arc(&c, vs->PointPtr(), ve->PointPtr(), direction), vs, ve, type);
}

int ske_Sketch::CreateArc3Points(const gsl_Point& start, const gsl_Point& end, const gsl_Point& through,
                                 DrawType type) {
    SetIdKind(type);
    ske_SkVertex* vs = HandleVertex(start, -1, Shares(type));
    ske_SkVertex* ve = HandleVertex(end, -2, Shares(type));
    // The middle point shapes the arc but is no handle: it gets no vertex, and only a local copy
    // goes to the constructor.
    gsl_Point t(through);
    return AcceptArc(new ske_Arc(vs->PointPtr(), ve->PointPtr(), &t), vs, ve, type);
}

int ske_Sketch::CreateCircle(const gsl_Point& center, const gsl_Point& rim, DrawType type) {
    SetIdKind(type);
    // Only the centre may be shared, so concentric circles can hang on one vertex. The rim point
    // always gets a vertex of its own, whatever the draw type.
    ske_SkVertex* v[2] = {HandleVertex(center, -1, Shares(type)), AddVertex(rim, -2)};
    auto* circle = new ske_Circle(v[0]->PointPtr(), v[1]->PointPtr());
    _duplicate = IsDuplicateGeom(circle);
    if (!circle->OK() || _duplicate) {
        ReleaseVertices(v, 2);
        delete circle;
        return 0;
    }
    AddGeom(circle);
    v[1]->SetOwner(circle, 0);
    v[0]->SetOwner(circle, 0);
    circle->SetDrawType(GivenType(type));
    AddCircleIPs(circle, 0);
    return static_cast<int>(circle->GetID());
}

int ske_Sketch::CreateSpot(const gsl_Point& point, DrawType type) {
    SetIdKind(type);
    ske_SkVertex* v = HandleVertex(point, -1, Shares(type));
    auto* spot = new ske_Spot(v->PointPtr());
    // The vertex may well be shared with a line end or a centre; it is an equal spot, not an
    // occupied vertex, that counts as a duplicate here.
    _duplicate = IsDuplicateGeom(spot);
    if (!spot->OK() || _duplicate) {
        ReleaseVertices(&v, 1);
        delete spot;
        return 0;
    }
    AddGeom(spot);
    v->SetOwner(spot, 0);
    // A spot is never stored as foreground: both foreground types become CONSTRUCTION, and other
    // types are kept as given.
    spot->SetDrawType(type == FOREGROUND || type == FOREGROUND_NEW ? CONSTRUCTION : type);
    AddSpotIPs(spot, 0);
    return static_cast<int>(spot->GetID());
}

// --- ellipses

int ske_Sketch::AcceptEllipse(ske_Ellipse* ellipse, DrawType type) {
    // Ellipses go the other way round from arcs: the geometry is built first, and its vertices are
    // then made at the points it reports itself.
    if (!ellipse->OK()) {
        // Never added: no vertex was made for it.
        delete ellipse;
        return 0;
    }
    const bool share = Shares(type);
    ske_SkVertex* vs = HandleVertex(ellipse->Start(), -1, share);
    ske_SkVertex* ve = HandleVertex(ellipse->End(), -2, share);
    ske_SkVertex* vc = AddVertex(ellipse->CenterPoint(), -3);
    AddGeom(ellipse);
    vs->SetOwner(ellipse, 0);
    ve->SetOwner(ellipse, 0);
    vc->SetOwner(ellipse, 0);
    // The constructor already received the draw type, so only FOREGROUND_NEW has to be replaced by
    // the type that is meant to last.
    if (type == FOREGROUND_NEW) ellipse->SetDrawType(FOREGROUND);
    // The test runs with the ellipse in the table and its real draw type: a duplicate stays,
    // doomed, until the sketch is tidied.
    _duplicate = IsDuplicateGeom(ellipse);
    // By now the ellipse owns its vertices, so they are not released here; DeleteGeom does that
    // when Tidy removes doomed geometry. The caller gets 0, and no interesting points are added.
    if (_duplicate) {
        ellipse->SetDrawType(DOOMED);
        return 0;
    }
    AddEllipseIPs(ellipse, 0);
    return static_cast<int>(ellipse->GetID());
}

int ske_Sketch::CreateEllipse(const gsl_Point& center, gsl_Point& first, gsl_Point& second, DrawType type) {
    SetIdKind(type);
    return AcceptEllipse(new ske_Ellipse(center, first, second, this, type), type);
}

int ske_Sketch::CreateEllipticalArc(const gsl_Point& center, const gsl_Point& majorPoint,
                                    const gsl_Point& minorPoint, const gsl_Point& start, const gsl_Point& end,
                                    bool clockWise, DrawType type) {
    SetIdKind(type);
    return AcceptEllipse(new ske_Ellipse(center, majorPoint, minorPoint, start, end, clockWise, type), type);
}

int ske_Sketch::CreateEllipticalArc(const gsl_Point& center, const gsl_Vector& major, const double& ratio,
                                    const gsl_Point& start, const gsl_Point& end, const gsl_Vector& direction,
                                    DrawType type) {
    SetIdKind(type);
    return AcceptEllipse(new ske_Ellipse(center, major, ratio, start, end, direction, type), type);
}

// --- splines and NURBS curves

int ske_Sketch::CreateSpline(int n, const gsl_Point* points, DrawType type) {
    // An empty point list or a null array is turned away before anything in the sketch changes.
    if (n < 1 || !points) return 0;
    SetIdKind(type);
    std::vector<ske_SkVertex*> v(static_cast<std::size_t>(n));
    std::vector<gsl_Point*> p(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Handles are numbered 0 to n-1 in the order of the points. Points that coincide can
        // receive the same vertex, each with its own counted use.
        v[i] = FindOrAddVertex(points[i], i);
        p[i] = v[i]->PointPtr();
    }
    auto* spline = new ske_Spline(n, p.data());
    if (!spline->OK()) {
        ReleaseVertices(v.data(), n);
        delete spline;
        return 0;
    }
    AddGeom(spline);
    // The loop runs once per point and not once per vertex, so a vertex used for two points gets
    // an owner for both of its open entries.
    for (ske_SkVertex* vertex : v) vertex->SetOwner(spline, 0);
    // The test runs with the spline already in the table: a duplicate stays, doomed.
    _duplicate = IsDuplicateGeom(spline);
    spline->SetDrawType(_duplicate ? DOOMED : type);
    // A duplicate also reaches this point and its id is returned, unlike the ellipse, so the
    // caller has to look at the duplicate flag to recognise it.
    AddSplineIPs(spline, 0);
    return static_cast<int>(spline->GetID());
}

int ske_Sketch::CreateNurbs(cax_EDGE* edge, const gsl_Point&, const gsl_Point&, DrawType type) {
    SetIdKind(type);
    // The curve comes from the edge alone. Its ends are known only after construction, so no
    // vertex exists yet and a refusal just has to delete the curve.
    auto* nurbs = new ske_Nurbs(edge);
    _duplicate = IsDuplicateGeom(nurbs);
    if (_duplicate || !nurbs->OK()) {
        delete nurbs;
        return 0;
    }
    AddGeom(nurbs);
    // The vertices sit at the curve's own ends, whatever points the caller had.
    ske_SkVertex* vs = HandleVertex(nurbs->Start(), -1, Shares(type));
    ske_SkVertex* ve = HandleVertex(nurbs->End(), -2, Shares(type));
    vs->SetOwner(nurbs, 0);
    ve->SetOwner(nurbs, 0);
    nurbs->SetDrawType(GivenType(type));
    AddNurbsIPs(nurbs, 0);
    return static_cast<int>(nurbs->GetID());
}

// --- dimensions

bool ske_Sketch::FindDimVertices(int idA, int idB, ske_SkVertex*& a, ske_SkVertex*& b) const {
    // Both results start as null, because the loop uses them to see what is still wanted and stops
    // once both are found. Equal ids are allowed here: both pointers then name the same vertex.
    a = nullptr;
    b = nullptr;
    for (int i = 0; i < _nmr_vertices && !(a && b); ++i) {
        const int id = static_cast<int>(_vertices[i]->GetID());
        if (!a && id == idA) a = _vertices[i];
        if (!b && id == idB) b = _vertices[i];
    }
    return a && b;
}

// Common end of the dimension creations. It takes ownership of the dimension: an invalid one is
// deleted and gives 0, a valid one goes into the table.
int ske_Sketch::KeepDim(ske_Dim* dim) {
    if (!dim->OK()) {
        delete dim;
        return 0;
    }
    AddDim(dim);
    return static_cast<int>(dim->GetID());
}

int ske_Sketch::CreateDimHor(int vertexA, int vertexB, const gsl_Point& text) {
    // Dimensions always take their ids from the foreground range. Their display is switched on
    // before the ids are checked, so it stays on even when the creation is refused.
    SetIdKind(FOREGROUND);
    SetDisplayDimensions(true);
    ske_SkVertex *a, *b;
    if (!FindDimVertices(vertexA, vertexB, a, b)) return 0;
    return KeepDim(new ske_DimHor(a, b, text));
}

int ske_Sketch::CreateDimVer(int vertexA, int vertexB, const gsl_Point& text) {
    SetIdKind(FOREGROUND);
    SetDisplayDimensions(true);
    ske_SkVertex *a, *b;
    // Both vertices must exist before the dimension is built, since its constructor is handed the
    // pointers.
    if (!FindDimVertices(vertexA, vertexB, a, b)) return 0;
    return KeepDim(new ske_DimVer(a, b, text));
}

int ske_Sketch::CreateDimObl(int vertexA, int vertexB, const gsl_Point& text) {
    SetIdKind(FOREGROUND);
    SetDisplayDimensions(true);
    ske_SkVertex *a, *b;
    if (!FindDimVertices(vertexA, vertexB, a, b)) return 0;
    // Whether two existing vertices make a usable dimension is left to the dimension's own OK test
    // in KeepDim.
    return KeepDim(new ske_DimObl(a, b, text));
}

int ske_Sketch::CreateDimRad(int geomId, const gsl_Point& text) {
    SetIdKind(FOREGROUND);
    SetDisplayDimensions(true);
    // An unknown id gives null and is refused here. The kind of geometry is not checked at this
    // point; KeepDim asks the finished dimension whether it is valid.
    ske_Geom* g = GetGeomForEdit(geomId);
    if (!g) return 0;
    return KeepDim(new ske_DimRad(g, text));
}

int ske_Sketch::CreateDimAng(int lineA, int lineB, const gsl_Point& text) {
    SetIdKind(FOREGROUND);
    SetDisplayDimensions(true);
    ske_Geom* a = GetGeomForEdit(lineA);
    ske_Geom* b = GetGeomForEdit(lineB);
    // Unlike the radius dimension, this one checks the types beforehand: both ids must name lines,
    // and an arc or a missing id gives 0.
    if (!a || !b || a->DynTypeId() != ske_Line::TypeId() || b->DynTypeId() != ske_Line::TypeId()) return 0;
    return KeepDim(new ske_DimAng(a, b, text));
}

// --- guides and re-aiming

void ske_Sketch::BeginLine(const gsl_Point& p, int geomId) {
    // Guides reach ten sheet sizes to either side of p. The lower limit of 1 keeps them from
    // shrinking to nothing when the sheet size is zero or very small.
    double len = 10.0 * _sheet_size;
    if (len < 1.0) len = 1.0;
    gsl_Vector t;
    const ske_Geom* g = geomId ? GetGeom(geomId) : nullptr;
    // The tangent and normal guides need a geometry, a tangent at p and a vector that can be
    // normalised. If one of these is missing, only the two axis guides are drawn.
    if (g && g->PointTangent(p, t) && t.Normalize()) {
        // This is the tangent turned by a quarter: (1,0) becomes (0,-1). The sense does not
        // matter, as the guide runs both ways from p.
        const gsl_Vector n(t.StoredY(), -t.StoredX(), 0.0);
        const auto along = [&](const gsl_Vector& d, double s) {
            return gsl_Point(p.X() + s * d.StoredX(), p.Y() + s * d.StoredY(), 0.0);
        };
        // The flavour tells the guides apart: 1 is the tangent, 2 the normal, 3 and 4 the two
        // axes. Being TEMP_CONSTRUCTION, they go when Tidy removes temporaries.
        CreateLine(along(t, len), along(t, -len), TEMP_CONSTRUCTION, 1);
        CreateLine(along(n, len), along(n, -len), TEMP_CONSTRUCTION, 2);
    }
    // The axis guides follow the grid's axes: the offset is made in the grid frame.
    const bool moved = HasGridTransform();
    const gsl_Matrix back = Grid2SketchTransform();
    // Without a grid transform, p (2,3) and a sheet of 100 give a length of 1000 and a first guide
    // from (1002,3) to (-998,3); the second runs the same way in y.
    for (int axis = 0; axis < 2; ++axis) {
        gsl_Point a(p), b(p);
        if (moved) {
            a.Transform(back);
            b.Transform(back);
        }
        if (axis == 0) {
            a = gsl_Point(p.X() + len, a.Y(), a.Z());
            b = gsl_Point(p.X() - len, b.Y(), b.Z());
        } else {
            a = gsl_Point(a.X(), p.Y() + len, a.Z());
            b = gsl_Point(b.X(), p.Y() - len, b.Z());
        }
        if (moved) {
            a.Transform(_sketch2grid_transform);
            b.Transform(_sketch2grid_transform);
        }
        CreateLine(a, b, TEMP_CONSTRUCTION, axis == 0 ? 3 : 4);
    }
    // CreateLine left the id kind on temporary construction, so it is put back to foreground for
    // whatever comes next.
    SetIdKind(FOREGROUND);
}

void ske_Sketch::NewArcStartDirection(int id, const gsl_Vector& direction) {
    ske_Geom* g = GetGeomForEdit(id);
    // Unknown ids and geometries other than arcs are ignored without notice; the type test also
    // makes the cast below valid.
    if (!g || g->DynTypeId() != ske_Arc::TypeId()) return;
    auto* arc = static_cast<ske_Arc*>(g);
    // The vector's != operator decides. An arc that already starts in this direction is left alone
    // and keeps its draw type.
    if (!(arc->StartDirection() != direction)) return;
    // The ends are copied first, so the arc is recalculated from separate points and not from its
    // own values while they are being changed.
    gsl_Point s(arc->Start()), e(arc->End());
    arc->SetStartEndDirection(&s, &e, direction);
    // An arc that is valid after re-aiming becomes reference geometry, and from then on
    // DeleteReferences and DeleteUnusedReferences apply to it.
    if (arc->OK()) arc->SetDrawType(BACKGROUND);
}
