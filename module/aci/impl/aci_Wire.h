#pragma once
// Wire bodies and single wire edges: arcs, helices, straight and elliptical edges, polylines,
// wires through points and given curves, one wire body of a list of edges, copies of a coedge's
// edge, offsets of planar wires, sheets covering wires, and the open and self-intersection tests.
//
// Angles are in degrees (converted with pi = 3.141592653589793); the sign of an arc's angle
// chooses the side. Where two coincident points would make a degenerate arc or segment, one of
// them is moved by 0.0001 along x. Wire bodies and edges made here belong to the caller.

#include "cax/impl/cax_Types.h"

class ENTITY;
class ENTITY_LIST;
class BODY;
class EDGE;
class COEDGE;

class aci_Wire {
public:
    // True when the wire of the entity's body is not closed (also when the kernel cannot tell).
    static bool IsOpen(ENTITY* entity);
    static bool SelfIntersects(BODY* body);

    // A circular arc about the centre from the start direction (radius r, angle in degrees;
    // a negative angle turns the other way about the normal). Null, with the kernel error and
    // "failed to create elliptical edge" stored, when the kernel refused.
    static EDGE* MakeArcEdge(const cax_Point& centre, const cax_Vector& normal, double radius, double angle,
                             const cax_Vector& startDirection);
    static BODY* MakeArcAtOrigin(double radius, const cax_Vector& startDirection, const cax_Vector& normal, double angle);
    // The arc from the start point about the centre; a centre on the start point is moved by
    // 0.0001 along x first (and written back).
    static BODY* MakeArcCenteredAtPoint(const cax_Point& start, cax_Point& centre, const cax_Vector& normal, double angle);
    // A helix about the axis from axis point + radius * start direction: right-handed for a
    // positive angle, |angle| / 360 turns rising pitch per turn. At debug level 2 exactly it is
    // saved to "helix.sat" in the current folder.
    static BODY* MakeHelixAtOrigin(double radius, const cax_Point& axisPoint, const cax_Vector& startDirection,
                                   const cax_Vector& axisDirection, double angle, double pitch);
    // A straight edge from P to P + V (reverse: from P + V to P) whose parameter is the signed
    // distance from P along its direction of travel.
    static bool MakeStraight(const cax_Point& point, const cax_Vector& vector, bool reverse, EDGE*& edge);
    // False (nothing made) when the kernel made no edge.
    static bool MakeEllipse(const cax_Point& centre, const cax_Vector& normal, const cax_Vector& majorAxis,
                            bool reverse, double ratio, double start, double end, EDGE*& edge);
    static bool MakeCubic(int n, const cax_Point* points, const cax_Vector& startTangent, const cax_Vector& endTangent,
                          bool reverse, double fitTolerance, EDGE*& edge);
    // A wire through the points with the edges' curves between them (extending the given body
    // when not null). The given edges are deleted (and their slots cleared) in every case. With
    // check a self-intersecting wire is refused ("section self-intersects").
    static bool MakeFromEdgesAndPoints(BODY* body, bool closed, int m, int n, const double* coordinates, bool reverse,
                                       bool check, EDGE** edges, BODY*& out);
    // Counts of the body's faces, coedges and vertices (each where given); true.
    static bool CountTopology(BODY* body, int* faces, int* coedges, int* vertices);
    // Adds the wire body to the accumulated one (which takes it when null). countsAddUp is false
    // when the combined body does not hold the coedges of both.
    static bool UniteWires(BODY* wire, BODY*& accumulated, bool& countsAddUp);
    static bool CoverWires(BODY* body);
    static bool CoverNestedWires(ENTITY_LIST& wireBodies, BODY*& sheet);
    // The planar wire offset by the distance (as "%f" prints it) in the plane of the normal;
    // gaps filled by arcs or by extending the neighbours.
    static bool MakeOffsetCurve(BODY* body, double distance, const cax_Vector& normal, bool arcGaps, BODY*& out);
    // One body holding each listed edge as a wire of its own, united; false (nothing touched)
    // when the list holds anything but edges.
    static bool MakeWireBody(ENTITY_LIST& edges, BODY*& body);
    // One segment per pair of points (an odd last point is ignored), united or kept as separate
    // wires tagged with their index ("WPJ_ATTRIB_LWIRE_NUM"); null ("failed to create polygonal
    // wire") when any segment fails.
    static BODY* MakeLinearFromPoints(const cax_PointArray& points, bool unite);
    static BODY* MakeFromCoedge(COEDGE* coedge);
    static BODY* MakeFromCoedgeBetweenPoints(COEDGE* coedge, const cax_Point& a, const cax_Point& b);
};
