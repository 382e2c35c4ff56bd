#pragma once
// Geometry clean-up of part bodies with tolerant topology: short edges turned into tolerant
// vertices, faces carrying invalid entities removed, parameter-space curves recomputed, the
// tolerance check of a neighbourhood, the acceptance test of repaired faces, and the collapse of
// small and narrow faces into tolerant edges and vertices used by the small-face repairs.
//
// The operations run in the call frame and kernel brackets of aci_CallFrame.h and throw nothing.
// The collapse operations change topology directly and rely on the caller's bracket and rollback
// mark. Kernel types are only forward-declared here.

class ENTITY;
class ENTITY_LIST;
class EDGE;
class FACE;
class SPAposition;
class aci_BodyWrapper;

// Repair stage codes posted through the milestone function.
inline constexpr int aci_kStageSmallEdges = 13;
inline constexpr int aci_kStageCheckTolerances = 15;

// Whether the edge counts as short at the limit: the straight distance between its end positions
// is at or below it (a closed edge measures 0, whatever its length).
bool aci_IsShortEdge(const EDGE* edge, double limit);

// The tolerances of every edge and vertex of the listed faces (other entities of the list are
// taken as they are: an edge or a vertex itself, a face through its edges and vertices): the
// largest into `largest` (0 when there is none); true when any exceeds the limit. With progress
// stage 15 is posted first.
bool aci_HasToleranceAbove(const ENTITY_LIST& entities, double limit, double& largest, bool progress);

// Replaces every edge whose ends lie within twice the maximum tolerance by a tolerant vertex,
// as one unit of change (stage 13 posted). count receives the edges that remain (the long ones
// and the short ones the kernel did not replace); largest the largest edge or vertex tolerance
// of the faces around the short edges. True, and kept, when an edge was removed and no tolerance
// there exceeds the maximum tolerance: the loops, coedges, edges and vertices of those faces then
// lose their back pointers and valid-mesh marks. Otherwise false with the model rolled back; after
// an interrupt count is the number of edges given.
bool aci_RemoveSmallEdges(ENTITY_LIST& edges, int& count, double& largest);

// Removes the faces around every entity the kernel check finds bad in the held entity (a face
// itself; a coedge by its loop; a loop, edge or vertex by every face about it). True when nothing
// is bad or the removal succeeded. Sets no rollback mark.
bool aci_RemoveInvalidGeometry(aci_BodyWrapper* holder);

// Drops and recomputes the parameter-space curves of every listed entity in one modifying
// bracket. False when the bracket failed or an interrupt came (the bracket's changes undone).
bool aci_ResetPcurves(ENTITY_LIST& entities);

// In one bracket: false when the faces and their sub-entities hold more invalid entities than
// allowed; otherwise true exactly when no edge or vertex tolerance of the faces exceeds the
// limit (the largest tolerance into `largest`).
bool aci_AreFacesAcceptable(ENTITY_LIST& faces, int allowedInvalid, double limit, double& largest);

// Mean of the third-longest and second-longest edge lengths of the entity; the shortest length
// with fewer than three edges; 0 for an entity without edges.
double aci_CharacteristicEdgeLength(ENTITY* entity);

// Over the face's first loop: the smallest distance between a coedge's start vertex and an edge
// of the loop that neither starts nor ends at it. A running minimum of exactly 0 starts at ten
// million; a smaller distance replaces it and its closest points are written. False when a
// distance computation failed.
bool aci_MinVertexEdgeDistance(FACE* face, SPAposition& onVertex, SPAposition& onEdge, double& running);

// Collapses a face with every edge short (at or below twice the smallest vertex-edge distance of
// its first loop) into a tolerant vertex; otherwise turns its short edges into tolerant vertices
// and collapses what is left when it has two or three edges. True when the face was collapsed.
bool aci_CollapseSmallFace(FACE* face);
// Two edges: the face becomes a tolerant edge. Three or four (or fewer than two): true when the
// kernel finds the face a sliver at its characteristic edge length and collapses it. More than
// four: true without any change. False for a face without edges.
bool aci_CollapseNarrowFace(FACE* face);
// The edges of the first loop after its first two coedges become tolerant vertices, the face a
// tolerant edge, and that edge a tolerant vertex.
bool aci_CollapseFaceToVertex(FACE* face);
