#pragma once
// Replacing faces: a set of faces of a part removed and the hole covered by one new face over a
// closed loop of the given edges, its surface fitted to the display facets of the removed faces.
// The body's 3-D cells and their attributes survive; the change stays only when the new face is
// no worse, by the body check, than the faces it replaces.
//
// Kernel types are only forward-declared here.

class ENTITY_LIST;
template <class T>
class aci_DynArray;

// Appends the centroid of every display facet of each face whose faceting is valid (face by face,
// in list order) as a new mem_Malloc block of three doubles, owned by the caller.
void aci_GatherFacetCentroids(const ENTITY_LIST& faces, aci_DynArray<void*>& points);

// faces: faces of one body (the owner of the first); boundaryEdges: every edge of one closed
// loop around them (the body's own edges, or edges bordering a hole, which are then copied into
// a wire body whose new face is united into the part body without regularising). fairIterations
// goes to the surface fit. A body with 3-D cells keeps its cells and their attributes (the new
// face single-sided when a replaced face was); a body without is made two-dimensional. One unit
// of change: true when the new face was made and kept; any failure, an interrupt, or a new face
// with more invalid entities than the replaced faces had leaves the body as it was.
bool aci_ReplaceFaces(ENTITY_LIST& faces, ENTITY_LIST& boundaryEdges, int fairIterations);
