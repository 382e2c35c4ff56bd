#pragma once
// gml_Construct: construction tools for the geometric model's operations. Each constructor hands
// back a new gml_ToolGeometry owned by the caller, or null when the kernel could not build it (and
// then leaves no body behind).

#include "cax/impl/cax_BoolOp.h"
#include "cax/impl/cax_Handles.h"

class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricModel;
class gml_ToolGeometry;
class gsl_Point;
class gsl_Vector;

class gml_Construct {
public:
    // A double-sided conical (or cylindrical) sheet: root point of the axis, axis, major axis,
    // radius ratio, sine and cosine of the half angle, start and end angles in degrees, height.
    static gml_ToolGeometry* ShellConical(const gsl_Point& root, const gsl_Vector& axis, const gsl_Vector& majorAxis,
                                          double ratio, double sine, double cosine, double startAngle,
                                          double endAngle, double height);
    // A double-sided spherical sheet: centre, the direction of the parameter origin and the pole
    // direction, radius and the four angle limits in degrees (latitude start and end, taken within
    // [-90, 90], then longitude start and end).
    static gml_ToolGeometry* ShellSpherical(const gsl_Point& centre, const gsl_Vector& originDir,
                                            const gsl_Vector& poleDir, double radius, double angle1, double angle2,
                                            double angle3, double angle4);
    // A wire of the circular arc about the centre that starts at `start` and turns `angle` degrees
    // about the normal.
    static gml_ToolGeometry* WireArcFromCenter(const gsl_Point& start, const gsl_Point& centre,
                                               const gsl_Vector& normal, double angle);
    // A sheet covering the closed wire. The sheet takes the wire's body (the wire tool then holds
    // none); an open wire, or one the kernel cannot cover, gives null and keeps its body. The
    // covering surface is the kernel's own (the face is not used).
    static gml_ToolGeometry* ShellCoverWire(gml_ToolGeometry* wire, const gml_FaceGI* face);

    // A sheet that cuts the face along the line between two points of its boundary (or between a
    // singular point and a boundary point).
    static gml_ToolGeometry* ShellSplitBetweenPoints(const gml_GeometricModel* model, const gml_FaceGI* face,
                                                     const gsl_Point& p1, const gsl_Point& p2);
    // The same cut between the points at parameters t1 and t2 of two coedges of the face, leaving
    // each coedge at right angles.
    static gml_ToolGeometry* ShellSplit2Edges(const gml_GeometricModel* model, const gml_FaceGI* face,
                                              const gml_CoedgeGI* c1, const gml_CoedgeGI* c2, double t1, double t2);

    // Combines a copy of the tool body into the blank's body (the caller's tool body stays whole,
    // so the tool that holds it may be deleted afterwards). True on success; on failure the
    // blank's body is left as it was where the kernel allows.
    static bool Boolean(cax_BODY* tool, gml_ToolGeometry& blank, cax_BoolOp operation, bool regularised,
                        bool cleanUp);
};
