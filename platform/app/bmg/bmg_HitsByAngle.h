#pragma once
// Growing a mesh pick over the shown surface by feature angle, for the pick steps' "pick by
// angle" options.
//
// Candidates are the faces of `faces` (the faces the mesh display shows; with none, the free faces
// of the listed elements) whose element the element list holds. Two candidate faces are
// neighbours when they share an edge (two consecutive corner nodes) and are not coincident (the
// two sides of one face between elements). Propagation walks from the picked faces to neighbours
// whose normals differ by at most `angle` degrees from the face they are reached from, so a
// smooth surface is taken whole and a crease of more than the angle stops it. Edge picks walk
// the edges of the candidate faces instead: from an edge to the edges at its end nodes whose
// directions differ by at most the angle.
//
// Node positions are base + scale * (deformed - base) per axis, so a display of a deformed shape
// measures angles where it draws the nodes; a zero scale (or deformed == base) gives the mesh as
// it is. Both arrays hold three floats per node of the mesh.
//
// The result is one bit-vector hit of the pick's record kind, instance and side with composite-hit
// code `kind`, given to the output with AddCompositeHit: faces (4), elements of the reached faces
// (3), their nodes (1), or edges (5; only from an edge pick). The seeds are part of the result.
#include "app/gsl/gsl_Vector.h"

class bme_Mesh;
class bme_FEMFaceList;
class bme_FEMElemList;
class gdy_CompositeHit;
class gdy_CompositeHitSet;

// Returns the number of entities of the hit added to the output, or -1 (output untouched) when
// the input cannot be propagated: no mesh, hit or coordinates; a hit that is not a mesh pick
// (record kind 1002) of elements, element faces or element edges; an angle that is negative or
// not a number; a kind other than 1, 3, 4 or 5 (or 5 from a pick of faces or elements); lists
// of another mesh.
int bmg_propagateHitsByAngle(const bme_Mesh* mesh, const bme_FEMFaceList* faces, const bme_FEMElemList& elements,
                             double angle, const gdy_CompositeHit* hit, int kind, const float* base,
                             const gsl_Vector& scale, const float* deformed, gdy_CompositeHitSet& out);

// The seeds of an ambiguous pick (the viewer found several faces or edges under the cursor),
// each grown by angle into `propagated` unless `propagated` already holds it with the hit's
// context: a seed taken by an earlier propagation brings nothing new. `outside` and `inside` say
// whether free faces and faces between elements (the pick-through settings) may be taken; the
// candidates are the faces of `faces` (every face of the mesh when null) that the two settings
// allow. The kind propagated is the hit's own. Returns the number of seeds grown, or -1 as above
// (propagated untouched).
int bmg_AmbiguousHitsByAngle(const bme_Mesh* mesh, const bme_FEMFaceList* faces, double angle, bool outside,
                             bool inside, const gdy_CompositeHit* hit, const float* base, const gsl_Vector& scale,
                             const float* deformed, gdy_CompositeHitSet& propagated);
