#pragma once
// skc_GeomFactory: the one way curves and stand-alone points enter a sketch. Each creation finds
// or creates the vertices it needs (merging with vertices already at the points), refuses
// degenerate and, when asked, duplicate curves, registers the curve with the sketch, its
// vertices and the solver, and ties the vertices to it with internal constraints. A refused
// creation answers -1 and leaves no vertex it made behind.
#include "app/gsl/gsl_Point.h"
#include "cax/impl/cax_Handles.h"
#include "skc/impl/skc_Enums.h"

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
    // Four lines from corner p1 to the opposite corner p2, the sides at `degrees` to the x axis;
    // false, with nothing made, when the corners leave no area.
    bool CreateRectangle(const gsl_Point& p1, const gsl_Point& p2, double degrees);

    // A curve of the edge's kind over its ends: lines, circles and circular arcs (ellipses and
    // splines are not made from edges yet: -1).
    int CreateGeomFromEdge(cax_EDGE& edge, skc_DrawType type);

    bool DuplicateFound() const { return m_Duplicate; }

private:
    struct Found {
        skc_Vertex* vertex = nullptr;
        bool created = false;
    };
    Found FindOrCreateVertex(const gsl_Point& point, skc_DrawType type);
    // Steps 3 to 5 of every curve creation: the duplicate check, then registration with its
    // internal constraints, or the rollback of the vertices made.
    // Deletes the vertices this creation made (and the spot ties made with them); -1.
    int Rollback(const Found* found, int count);
    int Finish(skc_Geom* curve, const Found* found, int count, skc_DrawType type, bool checkDuplicate);

    skc_Sketch* m_Sketch;
    skc_SearchVertexType m_Search;
    bool m_Duplicate = false;
};
