#pragma once
// Kernel bodies for the tests of the interface objects, and the few kernel steps those tests
// take. Kept apart from the interface objects' headers: the kernel's entity-type constants and
// the model's component kinds share names.

#include <vector>

class BODY;
class ENTITY;

namespace coedge_test {

struct Xyz {
    double x, y, z;
};

// Starts the modeller with the attribute classes registered (once).
void Start();

// The block [0, 10]^3 with its cell attached.
BODY* Block();
// The block [0, 10]^3 less [5, 10] x [5, 10] x [0, 10]: an L-shaped prism with one concave edge
// along z at x = y = 5; its cell attached.
BODY* LBlock();
// A cylinder of radius 2 and height 5, base at z = 0; its cell attached.
BODY* Cylinder();
// The cylinder of Cylinder() whose side is split along the axis into two half faces.
BODY* SplitCylinder();
// The block [0, 10]^3 partitioned at x = 4 into two cells sharing the face x = 4.
BODY* PartitionedBlock();
// The block [0, 10]^3 whose top and bottom faces (and the sides across x = 4) stay split into
// coplanar pairs.
BODY* BlockWithSeams();
// A cone of base radius 2 and height 3 (apex at (0, 0, 3)); its cell attached.
BODY* Cone();
// An open polyline wire through the points.
BODY* Wire(const std::vector<Xyz>& points);
// A planar square sheet (one face, four free edges) of side 10 in z = 0, [0, 10]^2.
BODY* Sheet();
// A cylindrical sheet face of radius 2 and height 3 closed by a seam edge (bottom circle, seam
// up, top circle back, seam down), in a body of its own.
BODY* SeamedSheet();
void Delete(BODY* body);

// The body's entities in the kernel's walk order; cells are the 3-D cells.
std::vector<ENTITY*> Vertices(BODY* body);
std::vector<ENTITY*> Coedges(BODY* body);
std::vector<ENTITY*> Faces(BODY* body);
std::vector<ENTITY*> Cells(BODY* body);

// Replaces the body's first edge by a tolerant edge of the tolerance.
bool MakeFirstEdgeTolerant(BODY* body, double tolerance);
// Moves the body's geometry.
bool MoveGeometry(BODY* body, double dx, double dy, double dz);
// Moves the body's geometry inside a bracket that then fails, so that the kernel rolls the move
// back; true when the move itself succeeded.
bool MoveGeometryThenRollBack(BODY* body, double dx, double dy, double dz);
// Gives the entity a faceting record in state 1 (failed), not attempted.
void MarkFacetingFailed(ENTITY* entity);

}  // namespace coedge_test
