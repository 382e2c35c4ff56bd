#pragma once
// Tool shells: kernel bodies holding a sheet (double-sided faces with containment outside) that
// the application uses as cutting and partitioning tools.
//
// Conventions of every operation here:
//  * The result is a new body the caller owns; on failure no body comes back and everything the
//    operation made is undone with its failed kernel bracket.
//  * A failing step stores its message (aci_StoreErrorMessage), in most steps followed by the
//    kernel error number (aci_StoreAcisError), and abandons the operation by raising the
//    kernel's generic API error, which the bracket turns into a failed result.
//  * Angles are in degrees and turned into radians with pi = 3.141592653589793.
//  * A null transform applies nothing. The given faces, coedges and transforms never change.
//
// The wire builders (MakeBandWire ... MakeOffsetCurveWire) run inside their caller's bracket
// and answer true or false; they store their messages and leave the decision to the caller.

#include "cax/impl/cax_Types.h"
#include "kernel/geom/spa_values.h"

class APOINT;
class BODY;
class CURVE;
class FACE;
class COEDGE;
class EDGE;
class VERTEX;
class surface;

class acm_Shell {
public:
    // --- primitives and patches
    // One double-sided conical face: base centre, axis (its unit direction is used), major axis
    // (not normalised), radius ratio, sine and cosine of the half angle, angles in degrees and
    // the height. *body is null on failure.
    static bool MakeConeShell(const cax_Point& centre, const cax_Vector& axis, const cax_Vector& majorAxis,
                              double radiusRatio, double sine, double cosine, double startAngle, double endAngle,
                              double height, BODY** body);
    // One double-sided spherical face: centre, the direction of the parameter origin and the
    // pole direction (unit directions used), radius and the four angles in degrees (latitude
    // start and end, longitude start and end).
    static bool MakeSphereShell(const cax_Point& centre, const cax_Vector& originDir, const cax_Vector& poleDir,
                                double radius, double angle1, double angle2, double angle3, double angle4,
                                BODY** body);
    // One face bounded by copies of the coedges' edges (in the given order), on the surface of a
    // model face that holds them all when there is one (the wire is then turned to agree with
    // its normal), else on the kernel's covering surface; returned as a sheet, transformed.
    // More than 127 coedges (or fewer than one) are refused with a stored message.
    static bool ShellNCoedgesInterpolate(COEDGE* const* coedges, int count, const cax_Transform* transform,
                                         BODY** body);
    static constexpr int kMaxPatchCoedges = 127;
    // The surface of the first face met, around each coedge's partner ring in turn, whose
    // surface holds every copied edge but the coedge's own within 0.0001 (seven interior samples
    // each); null when none does.
    static const surface* FindBestFitSurface(int count, EDGE* const* copiedEdges, COEDGE* const* coedges);
    // Whether the corner of the wire body's first coedge turns with the surface normal there.
    // A wire whose first coedge does not close the loop stores
    // "ERROR: coedges of wire body do not form a closed loop." and answers false.
    static bool WireConformsToSurfaceNormal(BODY* wire, const surface& surf);
    // Copies of the faces, copy i moved by transforms[i], united into one body (no sheet
    // conversion of the result). A count of 0 gives an empty body.
    static bool MakeShellFromFaces(int count, FACE* const* faces, const cax_Transform* transforms, BODY** body);

    // --- cutting wires and the flat tool
    // A rectangle through p1 and p2 of half-width halfWidth in the plane holding the normal
    // (less its part along p2 - p1), covered into one double-sided face.
    static bool SplitShellPointsAndNormal(const cax_Point* p1, const cax_Point* p2, const cax_Vector* normal,
                                          double halfWidth, BODY** body);
    // Closed four-sided polyline P1 + s d1, P1 - s d1, P2 - s d2, P2 + s d2; with flatten the
    // last three corners are projected into the plane of the first corner, P1 and P2 (no wire
    // when d1 is parallel to P2 - P1).
    static bool MakeBandWire(const SPAposition& p1, const SPAposition& p2, const SPAvector& d1, const SPAvector& d2,
                             double s, bool flatten, BODY*& wire);
    // Closed triangle: apex at P1 (corners P2 -/+ s d2) or at P2 (corners P1 +/- s d1).
    static bool MakeApexWire(const SPAposition& p1, const SPAposition& p2, const SPAvector& d1, const SPAvector& d2,
                             bool apexAtStart, double s, BODY*& wire);
    // On a spherical face: two arcs about the centre through P1 -/+ 0.1 r d1 and P2 -/+ 0.1 r d2,
    // joined by two straight edges.
    static bool MakeSphereBandWire(FACE* face, const SPAposition& p1, const SPAposition& p2, const SPAvector& d1,
                                   const SPAvector& d2, BODY*& wire);
    // A straight edge from p to q with vertices on new points; null (message stored) on failure.
    static EDGE* MakeStraightEdge(const SPAposition& p, const SPAposition& q);

    // --- tool between two points of a face
    static bool SplitShellLineBy2Points(FACE* face, const cax_Point* p1, const cax_Point* p2,
                                        const cax_Transform* transform, BODY** body);
    // On closed and periodic surfaces: may move uv1 (and uv2) to the parameter images that give
    // the shortest path inside the face. False when no path can be chosen.
    static bool ComputeShortestPath(SPApar_pos& uv1, SPApar_pos& uv2, FACE* face);
    // A straight parameter-space path with n interior samples: whether the face holds every
    // sample, and the polyline length from start to end.
    static bool SamplePathInFace(FACE* face, const SPApar_pos& start, const SPApar_pos& end, int n, bool& inside,
                                 double& length);
    // The flat polyline tool (false when it cannot be used) and the tool of two cubic offset
    // edges, from the feet F, parameters uv, normals N and singular flags of both ends.
    static bool MakeFastCuttingWire(FACE* face, const SPAposition& f1, const SPAposition& f2, const SPApar_pos& uv1,
                                    const SPApar_pos& uv2, const SPAvector& n1, const SPAvector& n2, bool singular1,
                                    bool singular2, double offset, BODY*& wire);
    static bool MakeOffsetCurveWire(FACE* face, const SPAposition& f1, const SPAposition& f2, const SPApar_pos& uv1,
                                    const SPApar_pos& uv2, const SPAvector& n1, const SPAvector& n2, bool singular1,
                                    bool singular2, double offset, BODY*& wire);

    // --- tool between points on two coedges of a face
    static bool SplitShellCurveBy2EdgePoints(FACE* face, COEDGE* coedge1, COEDGE* coedge2, double t1, double t2,
                                             const cax_Transform* transform, BODY** body);
    // The parametric direction of the 3-D direction w at uv, oriented by a probe point
    // f + probe w; uv moves to the periodic image on the probe's side.
    static bool GetParDirection(const surface& surf, const SPAposition& f, const SPAvector& w, double probe,
                                SPApar_pos& uv, SPApar_dir& dir);
    // True when another coedge of the coedge's edge lies in the same loop.
    static bool IsSeamCoedge(const COEDGE* coedge);
    // The path in the face's parameter plane (x = u, y = v, z = 0): straight, or a cubic through
    // three points leaving the ends along p1 and back along p2.
    static bool MakeParametricPath(const SPApar_pos& a, const SPApar_pos& b, SPApar_dir p1, SPApar_dir p2,
                                   FACE* face, const COEDGE* coedge1, const COEDGE* coedge2, EDGE*& path);
    // Interior points 1 .. n-2 of the lower line (lower[i]) and of the upper line (upper[n-1-i])
    // at offset h either side of the surface along the path.
    static bool OffsetPathPoints(int n, SPAposition* lower, SPAposition* upper, FACE* face, EDGE* path, double h);

    // --- swept tool shell
    // A sheet swept from copies of the profile coedges (chain order) along the path coedge (from
    // its start to its end with alongDirection, else back), or, without a path coedge, along the
    // vector. The profile and path transforms (either may be null) are applied to the copies
    // first. The given coedges never change. At debug level 1 exactly a sweep along a path saves
    // "sweep_profile.sat", "sweep_path.sat", "sweep_profile_after.sat", "sweep_path_after.sat"
    // and journals the sweep under "sweep_wire_for_partition".
    static bool SweepCoedges(COEDGE* const* profile, int count, COEDGE* path, bool alongDirection,
                             const cax_Transform* profileTransform, const cax_Transform* pathTransform, double vx,
                             double vy, double vz, BODY** body);
    // Two points at the positions; a failed one stores "Error: failed to make a point - error:\t"
    // with the kernel error and is left null (the caller goes on).
    static void MakePointPair(const SPAposition& a, const SPAposition& b, APOINT*& pa, APOINT*& pb);
    static void MakeVertexPair(APOINT* a, APOINT* b, VERTEX*& va, VERTEX*& vb);
    // An edge from va to vb on the curve with the sense (the kernel's default convexity and range).
    static EDGE* MakeEdge(VERTEX* va, VERTEX* vb, CURVE* curve, bool reversed);
    // A Boolean mark (value0, -1, -1) on each of the n edges.
    static void MarkEdges(EDGE* const* edges, int n, int value0);
};

struct cax_BODY;
struct cax_COEDGE;
struct cax_ENTITY_LIST;
// Flat interface of the swept tool shell (0 with the body, 1 otherwise).
int cax_Shell_SweepCoedges(cax_ENTITY_LIST* coedges, cax_COEDGE* path, int alongDirection,
                           cax_Transform* profileTransform, cax_Transform* pathTransform, double vx, double vy,
                           double vz, cax_BODY* out);
