#pragma once
// "Pick by set" for meshes: a pick grows to every entity of its kind on the elements of the
// element classes (the sets of elements made together, of one element type) that the picked
// entities belong to, among the listed elements (those the display shows). Element faces grow to
// the free faces of those elements, element edges to the distinct edges of those faces, nodes to
// the nodes of those elements. A pick of all elements (code 6) is passed on unchanged.
class bme_FEMElemList;
class gdy_CompositeHit;
class gdy_CompositeHitSet;

// Adds the grown pick to `out` with AddCompositeHit (one bit-vector hit with the pick's context)
// and returns the number of entities it holds; 0 when no picked entity lies in the mesh or none
// of the grown entities is listed. -1 (out untouched) for a missing hit, a hit that is not a mesh
// pick (record kind 1002), one whose code is no mesh entity kind (1, 3, 4, 5, 6) or an element
// list bound to no mesh.
int bmg_ExpandSetPick(const gdy_CompositeHit* hit, const bme_FEMElemList& elements, gdy_CompositeHitSet& out);
