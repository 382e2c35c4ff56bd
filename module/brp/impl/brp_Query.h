#pragma once
// What the GUI procedures and pick steps ask of one part instance before they let the user pick:
// its numbers of cells, faces, edges, vertices and interesting points, its datum and
// reference-point ids, and whether picked edges form loops. Stateless: every question goes to
// the instance's model through the feature list's evaluated representation, and an instance
// without a model answers 0 or an empty set.
#include "app/omi/omi_BlkBitVect.h"

class brp_HitRecord;
class ftr_FeatureList;
class ftr_EvaluatedRep;
class gdy_CompositeHitSet;
class gdy_DisplayRep;

class brp_Query {
public:
    static int GetNumCells(const ftr_FeatureList& list, int instanceKey);
    static int GetNumFaces(const ftr_FeatureList& list, int instanceKey);
    static int GetNumEdges(const ftr_FeatureList& list, int instanceKey);
    static int GetNumVertices(const ftr_FeatureList& list, int instanceKey);
    static int GetNumIPs(const ftr_FeatureList& list, int instanceKey);
    // One bit per id.
    static omi_BlkBitVect GetDatumIds(const ftr_FeatureList& list, int instanceKey);
    static omi_BlkBitVect GetRefPointIds(const ftr_FeatureList& list, int instanceKey);

    // The number of loops the edges of the picked coedges form (virtual edges counted through
    // the edges they stand for) into `loops`, and whether they all closed. A hit that is not on
    // an edge sets `loops` to -1 and answers false.
    static bool GetNumLoops(int count, const brp_HitRecord* const* hits, const gdy_DisplayRep* rep, int& loops);
    // True when the picked edges form exactly one closed loop of the body.
    static bool IsValidEdgeLoop(const gdy_CompositeHitSet& hits, const ftr_EvaluatedRep& rep);
};
