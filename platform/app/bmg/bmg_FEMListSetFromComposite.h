#pragma once
// The mesh entity lists of one composite hit: its indices go into the list of their kind (nodes,
// elements, element faces as element x 8 + face, element edges as element x 32 + face x 4 +
// edge); indices outside the mesh are left out. With `clear` non-zero the four lists are
// emptied first.
class bme_FEMEdgeList;
class bme_FEMElemList;
class bme_FEMFaceList;
class bme_FEMNodeList;
class gdy_CompositeHit;

void bmg_FEMListSetFromComposite(const gdy_CompositeHit& hit, int clear, bme_FEMNodeList& nodes,
                                 bme_FEMElemList& elements, bme_FEMFaceList& faces, bme_FEMEdgeList& edges);
