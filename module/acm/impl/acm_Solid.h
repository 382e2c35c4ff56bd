#pragma once
// The split of one cell of a celled body by an N-sided patch spanned over a closed loop of edges.
//
// The loop is given as an array of n coedges in loop order; each either lies on a face of the
// model or in a free wire body (an edge drawn across a face of the cell). The free wire edges are
// first imprinted into the faces they cross (a cutting line between their ends) and replaced by
// the new face coedges; a model face or simple analytic surface holding the whole loop is looked
// for (its surface becomes the patch's); the loop's edges are copied into free wires, joined into
// one wire and covered with one face; the cell is cut with that face.
//
// The arrays are the caller's and are updated in place when coedges are replaced. Failures store
// their message in the current error and undo every change of the operation (imprints
// included); the operation then answers false.

class CELL3D;
class COEDGE;
class FACE;
class surface;

class acm_Solid {
public:
    // faces[i] (may be null; the array itself may be null) is the face coedge i's wire edge
    // crosses. skipImprint: the loop's free wire edges are taken as they are.
    static bool SplitCellCoverEdges(CELL3D* cell, int n, COEDGE** coedges, FACE** faces, bool skipImprint);
    // Imprints every free wire edge of the loop into its face of the cell and puts the new face
    // coedge in its place in the array. Any loop length.
    static bool SplitFacesAlongWires(CELL3D* cell, int n, COEDGE** coedges, FACE** faces);
    // The first face around the loop whose analytic surface (plane, cone, sphere, torus) holds
    // every edge of the loop (cones and tori only when the loop does not wrap their periodic
    // directions), or null; exists becomes true when some face is bounded by exactly the loop.
    // Always true.
    static bool FindPatchSurface(int n, COEDGE** coedges, FACE** face, bool* exists);
    // Whether the loop turns with the surface's normal at the vertex that closes it (first and
    // last edge). False when the first and last edges share no end.
    static bool CheckLoopSense(int n, COEDGE** coedges, const surface& surf, bool* same);
};
