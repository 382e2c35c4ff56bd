#pragma once
// Flat interface of wires: straight, elliptical, circular, helical and spline edges and wire
// bodies, wires of edges and points, offsets, the open and self-intersection tests, covering,
// and uniting wires.
//
// Every function runs in a call frame and answers 0 on success, 1 on failure. A constructor
// that fails leaves its out handle null (cax_Wire_MakeWire: untouched), with the worker's text
// as the current error where the worker records one. Bodies and edges made belong to the caller.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// From start to start + offset (reversed 1: the other way round).
int cax_Wire_MakeStraight(cax_Point* start, cax_Vector* offset, int reversed, cax_EDGE* out);
int cax_Wire_MakeEllipse(cax_Point* centre, cax_Vector* normal, cax_Vector* majorAxis, int reversed, double ratio,
                         double startParameter, double endParameter, cax_EDGE* out);
// Angles in degrees.
int cax_Wire_MakeArcAtOrigin(double radius, cax_Vector* startDirection, cax_Vector* normal, double angle,
                             cax_BODY* out);
int cax_Wire_MakeArcCenteredAtPoint(cax_Point* centre, cax_Point* start, cax_Vector* normal, double angle,
                                    cax_BODY* out);
int cax_Wire_MakeHelixAtOrigin(double radius, cax_Point* axisPoint, cax_Vector* startDirection,
                               cax_Vector* axisDirection, double angle, double pitch, cax_BODY* out);
// points: count pointers to three reals; a null tangent leaves that end free.
int cax_Wire_MakeCubicSplineFromPoints(int count, double** points, cax_Vector* startTangent, cax_Vector* endTangent,
                                       double tolerance, cax_BODY* out);
// One segment per pair of points, united into one wire with unite 1, else separate numbered wires.
int cax_Wire_MakeLinearFromPoints(cax_PointArray* points, cax_BODY* out, int unite);
int cax_Wire_MakeFromCoedge(cax_ENTITY* coedge, cax_BODY* out);
// The given edges are used up (their handles cleared) in every case.
int cax_Wire_MakeFromEdgesAndPoints(cax_BODY* body, int closed, int edgeCount, int pointCount, double* points,
                                    int reversed, int check, cax_EDGE* edges, cax_BODY* out);
// One wire body of the listed edges; with onCopies the given edges stay where they were.
int cax_Wire_MakeWire(cax_ENTITY_LIST* edges, cax_BODY* out, int onCopies);
int cax_Wire_MakeOffsetCurve(cax_BODY* wire, double distance, cax_Vector* normal, int arcGaps, cax_BODY* out);
// 0 always; the answer (1 or 0) in the out int.
int cax_Wire_IsOpen(cax_ENTITY* entity, int* open);
int cax_Wire_SelfIntersects(cax_BODY* wire, int* intersects);
int cax_Wire_CoverWires(cax_BODY* wire);
int cax_Wire_CoverNestedWires(cax_ENTITY_LIST* wires, cax_BODY* out);
// A target holding null receives the source; otherwise the source's wires join the target and
// flag is 0 when the target then does not hold the wires of both.
int cax_Wire_UniteWires(cax_BODY* source, cax_BODY* target, int* flag);
// A wire of the edges (not on copies) that spans a plane: 0 with the wire and the plane's normal.
// Otherwise 1: the wire made is deleted again (with the edges it took), wire is null and normal
// zero or the normal the plane test found. Edges on one line span no plane.
int cax_Wire_CoplanarWires(cax_ENTITY_LIST* edges, cax_Vector* normal, cax_BODY* wire);
