#pragma once
// Read-only questions about a kernel body: overlapping vertices, face-face intersections, valid
// cells, faulty faces, free edges, the body's kind, the coedge between two vertices, a first
// coedge or face, the first coedges of the solid faces' loops, and a polyline of every edge.

class ENTITY;
class ENTITY_LIST;
class BODY;
class VERTEX;
class COEDGE;
class FACE;
struct cax_BODY;

// The kernel check at "check_level" 10 reports two vertices of the entity's body within the
// resolution of each other. False when the check itself fails.
bool aci_HasOverlappingVertices(ENTITY* entity);
// Two faces of the entity clash (the kernel's face-face check), or, when that check fails or
// finds nothing, some solid or sheet face intersects itself.
bool aci_HasFaceFaceIntersections(ENTITY* entity);
// No face listed by aci_FindBadCells.
bool aci_AreCellsValid(ENTITY* entity);
// With progress, stage 12 is posted first. 0 when a member of the list is not a face; else the
// faces found faulty by the kernel check, plus their loops, coedges, edges and vertices found
// faulty.
int aci_CountInvalidEntities(ENTITY_LIST& faces, bool progress);
// The traversal's coedges without loop or without partner, in order; true when any.
bool aci_GetFreeEdgeList(ENTITY* entity, ENTITY_LIST& list);
bool aci_IsMixedDimensionBody(BODY* body);
// aci_GetBodyType (0 not a body, 4 mixed, 3 wire, 2 shell, 1 solid) into type; status 0.
int cax_Body_GetBodyType(cax_BODY* body, int* type);
// The coedge of an edge joining the two vertices that starts at a; null when none.
COEDGE* aci_CommonCoedge(VERTEX* a, VERTEX* b);
COEDGE* aci_AnyCoedge(BODY* body);
FACE* aci_AnyFace(BODY* body);
// The first coedge of every loop of every solid face, each once.
void aci_GetCoedgesOnSolids(BODY* body, ENTITY_LIST& coedges);

// A polyline of every edge of the entity's body, in the coedges' directions: at most 200 points
// per edge wherever doubling the chord tolerance (first 0.0006 times the edge's length) still
// lowers the count. Outputs are new arrays (mem_Malloc; the caller frees them): the coedges, the
// cumulative point counts and three reals per point. An edge without points is skipped with the
// message "A single vertex loop was returned"; when the coordinate room (600 reals per edge) runs
// out, "Too many coordinates for size of coords array." and the edges before stay. The counts
// cover exactly the edges stored.
void aci_DiscretizeEdges(ENTITY* entity, int* edgeCount, int* pointCount, COEDGE*** coedges, int** counts,
                         double** coords);
