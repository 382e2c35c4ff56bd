#pragma once
// Marks of a sweep profile and the bottom faces of a swept body. Before a sweep the profile is
// marked (Boolean marks, kind in the third value): kind 12 on its faces and edges, and, when the
// sweep is limited by a face, kind 8 with the position of a vertex on each face and wire coedge.
// After the sweep the bottom face of each lump (the face where the profile started) is found
// again by that position, and the coedges next to it (kind 8, no position) and those at the far
// end of the side faces (kind 7) are marked for the limit cut.

class BODY;
class LUMP;
class FACE;
class outcome;

// API bracket: kind 12 on every wire edge with a curve (always a new mark) and on every face and
// face edge that has none; with positions kind 8 on the wire coedges (at their start vertex) and
// on the faces (at the start vertex of the first coedge of the first loop).
const outcome& aci_MarkSweepProfile(outcome& result, BODY* profile, bool positions);
// For every coedge of the face's loops: a mark (0, 0, 8) on its partner and (0, 0, 7) on the
// coedge across the partner's side face (its next-but-one coedge; on a tube's side face bounded
// by two loops of one coedge each, the other loop's coedge). Runs in the caller's bracket.
void aci_MarkBottomFaceEdges(FACE* face);
// The bottom of the lump: a kind-8 face with a coedge starting at the first mark's position
// (its marks are lost), or, with a single kind-8 face that does not match, the face across a
// four-sided side face or of a tube's side face of two one-coedge loops (the mark moves there).
// Lumps with more than two kind-8 faces, bottom faces whose coedges lack partners and other side
// faces give false, as does a lump without kind-8 face.
bool aci_FindBottomFace(LUMP* lump);
// aci_FindBottomFace for every lump in order until one fails.
bool aci_FindBottomFaces(BODY* body);
// aci_FindBottomFaces; when it failed, every loop's first kind-8 coedge has the coedge two steps
// ahead marked with kind 7 (not in a triangular loop). Runs in the caller's bracket.
bool aci_MarkLimitEdges(BODY* body);
