#pragma once
// skc_GeomFactory: the one way curves and stand-alone points enter a sketch. Each creation finds
// or creates the vertices it needs (merging with vertices already at the points), refuses
// degenerate and, when asked, duplicate curves, registers the curve with the sketch, its
// vertices and the solver, and ties the vertices to it with internal constraints. A refused
// creation answers -1 and leaves no vertex it made behind.
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omi/omi_BlkBitVect.h"
#include "cax/impl/cax_Handles.h"
#include "skc/impl/skc_Enums.h"

class atr_String;
class skc_Geom;
class skc_Sketch;
class skc_Vertex;

class skc_GeomFactory {
public:
    skc_GeomFactory(skc_Sketch* sketch, skc_SearchVertexType search) : m_Sketch(sketch), m_Search(search) {}

    int CreateSpot(const gsl_Point& point, skc_DrawType type);
    int CreateLine(const gsl_Point& p1, const gsl_Point& p2, skc_DrawType type, bool checkDuplicate);
    int CreateConstructionLine(const gsl_Point& p1, const gsl_Point& p2);
    int CreateCircle(const gsl_Point& centre, const gsl_Point& start, skc_DrawType type, bool checkDuplicate);
    // The end is moved onto the circle about the centre through the start, along its ray.
    int CreateArcCSE(const gsl_Point& start, const gsl_Point& end, const gsl_Point& centre, bool anticlockwise,
                     skc_DrawType type, bool checkDuplicate);
    // From point 1 to point 2 through point 3.
    int CreateArcThreePoints(const gsl_Point& p1, const gsl_Point& p2, const gsl_Point& p3, skc_DrawType type,
                             bool checkDuplicate);
    // The arc from the start with that tangent there to the end.
    int CreateArcSE(const gsl_Point& start, const gsl_Point& end, const gsl_Vector& tangent, skc_DrawType type,
                    bool checkDuplicate);
    int CreateConstructionCircle(const gsl_Point& centre, const gsl_Point& start);
    // Closed: the major axis from the centre to the start, the minor one set by `third`. The end
    // vertex is always a new one at the start, so that the ellipse can later be opened there.
    int CreateEllipse(const gsl_Point& centre, const gsl_Point& start, const gsl_Point& third, skc_DrawType type,
                      bool checkDuplicate);
    int CreateEllipticalArc(const gsl_Point& centre, const gsl_Point& start, const gsl_Point& end,
                            const gsl_Vector& majorAxis, double ratio, bool clockwise, skc_DrawType type,
                            bool checkDuplicate);
    // A NURBS curve over the kernel edge, which it takes over whether or not it is created.
    int CreateNurb(const gsl_Point& start, const gsl_Point& end, cax_EDGE& edge, skc_DrawType type,
                   bool checkDuplicate);
    // A NURBS curve interpolating the points; -1 when the kernel cannot make it.
    int CreateNurb(const gsl_Point* points, int count, skc_DrawType type, bool checkDuplicate);
    // A spline through one vertex per point.
    int CreateSpline(const gsl_Point* points, int count, skc_DrawType type, bool checkDuplicate);
    // Four lines from corner p1 to the opposite corner p2, the sides at `degrees` to the x axis;
    // false, with nothing made, when the corners leave no area.
    bool CreateRectangle(const gsl_Point& p1, const gsl_Point& p2, double degrees);

    // A curve of the edge's kind over its ends: lines, circles, arcs, ellipses, elliptical arcs
    // and splines; -1 for any other kind.
    int CreateGeomFromEdge(cax_EDGE& edge, skc_DrawType type);

    // The curves made from the offset of each profile the listed curves make. A refusal leaves
    // the sketch as it was before the call.
    bool CreateOffset(const omi_BlkBitVect& ids, double distance, bool flip, bool arcCorners, skc_DrawType type);
    // The id of an arc of that radius tangent to both curves, with its radial dimension; the
    // corner is split where the curves share it. -1 (with the reason in `message` where the user
    // can act on it) leaves the sketch as it was before the call: a refused fillet rebuilds the
    // sketch's contents, so the caller must look its curves up again by id afterwards.
    int CreateFillet(skc_Geom* first, skc_Geom* second, const gsl_Point& pick1, const gsl_Point& pick2,
                     double radius, atr_String& message);

    bool DuplicateFound() const { return m_Duplicate; }

private:
    struct Found {
        skc_Vertex* vertex = nullptr;
        bool created = false;
        skc_Vertex* spot = nullptr;  // the spot found at the point, when the vertex replaced one
    };
    // `tieSpot`: tie a new vertex to the spot found at its point at once (else the caller does).
    Found FindOrCreateVertex(const gsl_Point& point, skc_DrawType type, bool tieSpot = true);
    // Steps 3 to 5 of every curve creation: the duplicate check, then registration with its
    // internal constraints, or the rollback of the vertices made.
    // Deletes the vertices this creation made (and the spot ties made with them); -1.
    int Rollback(const Found* found, int count);
    int Finish(skc_Geom* curve, const Found* found, int count, skc_DrawType type, bool checkDuplicate);
    // Creates the fillet; CreateFillet undoes what it did when it refuses.
    int MakeFillet(skc_Geom* first, skc_Geom* second, const gsl_Point& pick1, const gsl_Point& pick2,
                   double radius, atr_String& message);
    bool MakeOffset(const omi_BlkBitVect& ids, double distance, bool flip, bool arcCorners, skc_DrawType type);
    // Two new vertices at the shared corner, one on each curve, in place of it.
    void SplitSharedVertex(skc_Vertex* vertex, skc_Geom* first, skc_Geom* second, skc_Vertex*& new1,
                           skc_Vertex*& new2);
    // A new vertex at the place of `vertex`, taking its place on `curve` only.
    skc_Vertex* DetachVertex(skc_Vertex* vertex, skc_Geom* curve);
    // Deletes the unprotected constraints acting on the vertices (with their child constraints).
    void DeleteVertexConstraints(const omi_BlkBitVect& vertexIds);
    skc_Vertex* NewVertexAt(const gsl_Point& point);

    skc_Sketch* m_Sketch;
    skc_SearchVertexType m_Search;
    bool m_Duplicate = false;
};
