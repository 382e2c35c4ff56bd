#pragma once
// Neighbours of elements, element faces and element edges through the mesh's node-to-element
// inverse connectivity: the neighbour across a face or around an edge (optionally only those in
// an element or face list), the face two elements share, the elements at a pair of nodes, and the
// entity facing a picked face or edge.
//
// Face queries of second-order gasket classes (type name "GK...", second-order shape) do not
// compare face corners: gme_GetElemFacesViaFace answers with the faces that hold both edge 0 and
// edge 1 of the face. Out-references keep their mark bit unless a function says otherwise.
#include "app/bme/bme_Types.h"

class bme_ElementClass;
class bme_FEMElemList;
class bme_FEMFaceList;
class bme_Mesh;
class omi_BlkBitVect;
struct gdy_CompositeHitCTX;

// Whether the class is a second-order gasket class.
bool gme_IsSecondOrderGasketClass(const bme_ElementClass* cls);

// The same edge (by its end nodes, by id then by position) on the first face of another element
// that holds the edge; false when no other element holds it.
bool gme_FindNgbrElemEdgeAroundEdge(const bme_Mesh* mesh, ElementFaceEdge edge, ElementFaceEdge& out);
// The first face of another element that holds the edge: out gets its element and face (its edge
// bits and mark kept) and outClass its class.
bool gme_FindNgbrElemFaceViaEdge(const bme_Mesh* mesh, const bme_ElementClass* cls, ElementFaceEdge edge,
                                 ElementFaceEdge& out, const bme_ElementClass*& outClass);
// The first face holding the edge that differs from the edge's face and is in the list; out is a
// whole copy of that entry (the edge's number on that face, mark clear).
bool gme_FindNgbrFaceInListViaEdge(const bme_ElementClass* cls, const bme_FEMFaceList& faces, ElementFaceEdge edge,
                                   ElementFaceEdge& out, const bme_ElementClass*& outClass);
// The first coinciding face of another element that is in the list; out is a whole copy.
bool gme_FindNgbrElemInListViaFace(const bme_ElementClass* cls, const bme_FEMElemList& elements, ElementFaceEdge face,
                                   ElementFaceEdge& out, const bme_ElementClass*& outClass);
// The first coinciding face of another element: out gets its element and face.
bool gme_FindNgbrElemFaceViaFace(const bme_Mesh* mesh, ElementFaceEdge face, ElementFaceEdge& out,
                                 const bme_ElementClass*& outClass);
// Replaces element and face of the reference by the neighbour's (edge and mark kept); false and
// unchanged when there is none.
bool gme_ReplaceWithNgbrFace(const bme_Mesh* mesh, ElementFaceEdge& face);
// Over edge 0, 1, ... of the face: the first face holding that edge whose element is listed and
// is not the face's element. outEdge is the face's own reference with that edge, outFace the
// neighbour's element and face.
bool gme_FindNgbrElemInListAcrossFaceEdges(const bme_FEMElemList& elements, ElementFaceEdge face,
                                           ElementFaceEdge& outEdge, ElementFaceEdge& outFace);
// The same, accepting the first listed face that differs from the given one (another face of
// the same element qualifies).
bool gme_FindNgbrFaceInListAcrossFaceEdges(const bme_FEMFaceList& faces, ElementFaceEdge face,
                                           ElementFaceEdge& outEdge, ElementFaceEdge& outFace);
// Among the faces holding the edge whose element is another listed element, the first that holds
// the first three nodes of the edge's face among its corners; out is that entry (mark kept).
// refs and classes are the caller's work arrays (twice the connectivity's capacity).
bool gme_FindCoincidentNgbrFace(ElementFaceEdge edge, const bme_Mesh* mesh, const bme_ElementClass* cls,
                                const bme_FEMElemList& elements, ElementFaceEdge* refs,
                                const bme_ElementClass** classes, ElementFaceEdge& out);
// The faces coinciding with the face (gasket rule for second-order gasket classes) into the
// caller's arrays (twice the connectivity's capacity).
void gme_GetElemFacesViaFace(const bme_Mesh* mesh, ElementFaceEdge face, const bme_ElementClass* cls,
                             unsigned& count, ElementFaceEdge* refs, const bme_ElementClass** classes);
// Adds, for every listed face, the faces gme_GetElemFacesViaFace gives.
void gme_AddNgbrFacesViaFaces(const bme_Mesh* mesh, bme_FEMFaceList& faces);
// The first entry of another element whose class has a solid primitive (8 to 13); index 0 and
// false when there is none.
bool gme_PickSolidNgbr(ElementFaceEdge ref, unsigned count, const ElementFaceEdge* refs,
                       const bme_ElementClass* const* classes, unsigned& index);
// Appends (element, face[, edge]) unless an entry with those fields is present; true when
// appended.
bool gme_AppendUniqueElemFace(ElementFaceEdge* array, unsigned element, unsigned face, unsigned& count);
bool gme_AppendUniqueElemEdge(ElementFaceEdge* array, unsigned element, unsigned face, unsigned edge,
                              unsigned& count);
// Clears both lists, lists every face of the element but faceA and faceB with the coinciding
// faces of adjacent elements, and puts those elements into the element list.
void gme_GetElemNgbrsAcrossFaces(unsigned element, unsigned faceA, unsigned faceB, const bme_Mesh* mesh,
                                 bme_FEMFaceList& faces, bme_FEMElemList& elements);
// The neighbours across the side faces of a stacked hexahedron or wedge (all faces but 0 and 1).
void gme_GetElemSideNgbrs(unsigned element, const bme_Mesh* mesh, bme_FEMFaceList& faces, bme_FEMElemList& elements);
// The first face of a (ascending) that a face of b coincides with.
bool gme_FindFaceSharedWithElem(const bme_Mesh* mesh, unsigned a, unsigned b, ElementFaceEdge& out);
// The first element at node a (in the connectivity's order) that also uses node b.
bool gme_GetElemIdFromNodes(unsigned a, unsigned b, const bme_Mesh* mesh, unsigned& element);
// Sets the bit of every element that uses both nodes (bits already set stay).
void gme_GetElemIdsFromNodes(const bme_Mesh* mesh, unsigned a, unsigned b, omi_BlkBitVect& elements);
// The entity facing a picked element face (hit code 4, entry a face code) or element edge (hit
// code 5, entry an edge code): true, its code in `out` and the context's side 100 + its face or
// edge number. False, with out and context unchanged, when there is none or for other codes.
bool gme_GetFacingFaceOrEdgeIndex(const bme_Mesh* mesh, gdy_CompositeHitCTX& context, int entry, int& out);
