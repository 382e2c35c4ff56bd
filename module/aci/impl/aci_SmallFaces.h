#pragma once
// Removal of small faces and of slivers from a part body. A face is small when its area, or the
// straight distance between the start and end of one of its edges, is at most the removal
// tolerance (twice the system's maximum tolerance; a closed edge measures 0, so a face with a
// full circular edge is small). Each small face is one unit of change: it is collapsed into a
// tolerant edge or vertex, or taken out and the gap closed by a tolerant stitch of its former
// edges, and kept only when no edge or vertex of the faces around it is then above half the
// removal tolerance.
//
// Kernel versions before 17.0.0 take the older removal (aci_RemoveSmallFacesOld). Nothing is
// thrown; kernel failures make an attempt fail.

class BODY;
class ENTITY_LIST;
class FACE;

// Removes the small faces among the listed faces (all of one body). remaining: the input faces
// that are not small plus the small ones whose removal failed or was undone; largest: the largest
// edge or vertex tolerance around the removals kept (0 when none). Stage 14 with (face number,
// number of faces) is posted for every small face, the number starting after the faces that are
// not small. True when a small face was removed and no interrupt stopped the run; an interrupt
// undoes the face in progress (earlier removals stay) and gives false. An empty list: false,
// remaining 0, largest 0, no kernel work.
bool aci_RemoveSmallFaces(ENTITY_LIST& faces, int& remaining, double& largest);

// The sliver removal of a pair of faces: of exactly two faces the one with the smaller area (at
// relative accuracy 0.01; the second on equal areas) goes to aci_RemoveSmallFaces; any other
// number of faces passes an empty list (false, no kernel work).
bool aci_RemoveSlivers(const ENTITY_LIST& faces, double& largest);   // picks with aci_Face::PickSliver

// The faces' loops, coedges, edges and vertices lose their back-pointer attributes and then their
// valid-mesh attributes (not those of further sub-entities), so that the next generation of the
// model builds new interface objects there.
void aci_ForgetFaceNeighbourhood(ENTITY_LIST& faces);

// The removal of one face with the gap closed: in a bracket of its own the face is taken out of
// the body and its former edges stitched with the tolerant stitch settings of a new face at the
// stitch tolerance. True when the stitch left the body with fewer edges than after the removal,
// at most one output body and no new body, and the body then has no more free coedges than
// before the call. A failed attempt is not undone here: the caller returns to its mark.
bool aci_RemoveFaceAndStitch(BODY* body, FACE* face, ENTITY_LIST& faceEdges, double stitchTolerance);
