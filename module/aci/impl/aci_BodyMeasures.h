#pragma once
// Measures and placement of a whole kernel body: its box and mass properties, a uniform scale, a
// mirror, turning it into a shell body, the planarity test of its edges and the placement that
// brings a planar body onto the XY plane with no point at negative x. Each works on the body in
// place.

#include "aci/impl/aci_DynArray.h"
#include "cax/impl/cax_Types.h"

class BODY;

// The body's box. The body's transform is folded into its geometry first (a lasting change);
// when the kernel's box is empty, the box of the vertex positions; the empty box for a body
// without vertices. Nothing is reported.
cax_BBox aci_GetBodyBox(BODY* body);

// The signed volume at the relative accuracy (read-only bracket). On success with a volume of 0
// or more the centroid and the three rows of the inertia tensor are written; a negative volume
// leaves both untouched. A failed computation stores the kernel's error and writes neither.
double aci_GetMassProps(BODY* body, cax_Point* centroid, cax_Transform* inertia, double accuracy);

// Scales the body about the origin by the factor (baked into its geometry).
void aci_ScaleBody(BODY* body, double factor);
// Mirrors the body in the plane through the point with the normal (any non-zero length).
void aci_MirrorBody(BODY* body, const cax_Point& point, const cax_Vector& normal);
// Removes the body's cell topology and makes it a shell body.
void aci_SetBodyAsShell(BODY* body);

// Whether the body's sample points lie in a plane: the coedges' end vertices (each once) and
// three inner points of every edge (each once), appended to the list (owned points, mem_Malloc;
// the caller frees them). With fit the plane is fitted and written to point and normal,
// otherwise the points are tested against the given plane. A body without coedges is planar
// with an empty list.
bool aci_TestPlanarity(BODY* body, double tolerance, cax_Point* point, cax_Vector* normal, bool fit,
                       aci_DynArray<void*>& points);

// Whether the body is a planar sheet (every face double-sided, outside, on one plane; a body
// without faces by the fitted plane of its edges) within the tolerance. When it is, planar is
// set, rotation becomes the rotation about the plane's point that turns its normal onto +z
// followed by the lift to z = 0, and shift the translation (-u, 0, 0) when the placed body
// reaches x = u < 0 (otherwise shift is left as given). False leaves both transforms untouched.
// Runs in a read-only bracket: the body's transform is folded into its geometry for the
// computation only, and the body is left as it was.
bool aci_GetPlanarPlacement(BODY* body, double tolerance, bool* planar, cax_Transform* rotation,
                            cax_Transform* shift);
