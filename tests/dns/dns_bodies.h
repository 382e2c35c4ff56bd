#pragma once
// Kernel bodies and kernel steps of the seeding tests, in a translation unit of their own (the
// kernel's entity-kind constants and the model's component kinds share names). Bodies are handed
// over as flat-interface handles; a model made over one takes it.

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_SeedControls.h"

namespace dns_test {

// Starts the modeller with the attribute classes registered (once).
void Start();

// A wire of one straight edge from a to b.
cax_BODY LineWire(const double a[3], const double b[3]);
// A wire of one circular arc of the radius about the origin in z = 0, from angle a0 to a1
// (radians); a0 = 0, a1 = 2 pi gives the full circle.
cax_BODY ArcWire(double radius, double a0, double a1);
// A wire of one interpolated cubic through the points (n of them, x y z each).
cax_BODY SplineWire(const double* points, int n);
// The cuboid of the widths centred on the origin; a cylinder of the radius and height, base at
// z = 0; a cone of base radius r and height h, apex on the z axis.
cax_BODY Cuboid(double x, double y, double z);
cax_BODY Cylinder(double radius, double height);
cax_BODY Cone(double radius, double height);
// A block cut into two cells by an inner wall (the wall's face has a cell on each side).
cax_BODY PartitionedBlock();
// A sheet of nx x ny unit squares in z = 0 sharing their edges (double-sided sheet faces); n x n unit cubes each a cell of
// its own; a tube of the two radii and the height along z, base at z = 0 (its end faces are
// rings between two circles).
cax_BODY SquareSheet(int nx, int ny);
cax_BODY CellGrid(int n);
cax_BODY Tube(double outer, double inner, double height);
// The half above z = 0 of a sphere of the radius about the origin (a spherical face and a disc
// sharing a circle).
cax_BODY Hemisphere(double radius);
// A prism over a half ellipse (its end faces have two coedges: a line and an arc).
cax_BODY HalfEllipsePrism(double a, double h);
// Gives the edge of the entity (edge or coedge) an edge seed; 0 when it was attached.
int SetEdgeSeed(cax_ENTITY entity, const cax_SeedControls& seed);
// Gives the body a part seed.
int SetPartSeed(cax_BODY body, double size, double sag, double minSizeFactor);
// Splits the edge of the entity (edge or coedge) at the point on it; true when it was split.
bool SplitEdge(cax_ENTITY entity, const double point[3]);
void DeleteBody(cax_BODY body);

}  // namespace dns_test
