#pragma once
// Corners and sides of faces for the structured, swept and subdivision meshers: the class of
// each boundary vertex by the face's material angle there, the corners a mapped mesh takes, the
// sides between corners, the four-sided test, a finer kind of cone and torus faces, the plane
// angle of three points and the bivalent-chain test.
//
// Stateless and read-only. Arrays are new arrays (mem_Malloc; free them with mem_Free); lists are
// new coedge lists (delete them, or free a side array with mut_DeleteSides). Angles are radians
// unless a name says degrees; tolerances are degrees.

class gml_CoedgeGI;
class gml_CoedgeList;
class gml_FaceGI;
class gml_VertexGI;
class gsl_Point;

// Class of a boundary vertex: 0 corner, 1 side (the boundary runs on), 2 reflex.
enum mut_AngleType : int { MUT_CORNER = 0, MUT_SIDE = 1, MUT_REFLEX = 2 };

// Finer kind of a cone or torus face.
enum mut_ExplicitSurfType : int {
    MUT_CIRCULAR_CONE = 0,
    MUT_CIRCULAR_CYLINDER = 1,
    MUT_ELLIPTIC_CYLINDER = 2,
    MUT_ELLIPTIC_CONE = 3,
    MUT_TORUS = 4,              // major radius not below the minor one (and not equal)
    MUT_TORUS_LEMON = 5,        // 0 <= major radius < minor radius
    MUT_TORUS_NEGATIVE = 6,     // negative major radius
    MUT_TORUS_DEGENERATE = 7,   // equal radii
    MUT_OTHER_SURFACE = 8
};

// The material angle at the vertex: 3-D on a plane or a virtual face over several surfaces, else
// in the face's parameter space; 3 pi / 2 when it cannot be computed.
double mut_GetMaterialAngle(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge, const gml_FaceGI& face);

// Class by the 3-D material angle d in degrees: corner below 180 - cornerTolerance, side up to
// 180 + reflexTolerance, reflex above (and when the angle cannot be computed).
mut_AngleType mut_VertexStatus(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge, const gml_FaceGI& face,
                               double cornerTolerance, double reflexTolerance);

// The corners a mapped mesh of the face takes, on its last loop, in loop order; count receives
// their number. Null (count 0) for a face without usable loops. quadOnly asks for four corners;
// otherwise `wanted` bounds the picks where the face's shape leaves the number open.
const gml_VertexGI** mut_GetFaceMapCorners(const gml_FaceGI* face, int& count, int wanted, double tolerance,
                                           bool quadOnly);

// The sides of the face between the corners of its last loop with a first coedge, in loop order
// (one side holding the whole loop when it has no corner); sides receives a new array of new
// lists (null with 0 sides).
int mut_GetFaceSides(const gml_FaceGI* face, gml_CoedgeList*** sides, double cornerTolerance,
                     double reflexTolerance);
// Deletes the lists of a side array and the array.
void mut_DeleteSides(gml_CoedgeList** sides, int count);

// Four corners and no reflex vertex on the face's boundary (one loop, or two round a singularity).
bool mut_FaceFourSided(const gml_FaceGI& face, double cornerTolerance, double reflexTolerance);

// Throws mut_MesException for a plane or a sphere; 8 for any face but a cone or torus.
mut_ExplicitSurfType mut_GetExplicitSurfType(const gml_FaceGI* face);

// The angle at p2 from p1 to p3 in the plane normal to z (parameter-space points), turning
// about +z when upward, else about -z; radians in [0, 2 pi).
double mut_GetAngle(const gsl_Point& p1, const gsl_Point& p2, const gsl_Point& p3, bool upward);

// Every coedge of the list but the last ends at a vertex of exactly 2 circuits (true for an empty
// or one-coedge list).
bool mut_BiValentCombinedLine(gml_CoedgeList* list);
