#pragma once
// Pieces shared by the four-sided and class 5 to 7 strategies of the subdivider: node lookups
// on a medial axis, chain buffers, the sides of a face's first loop, and handing a cut to an
// array (a refused cut is deleted).

#include <vector>

#include "app/omu/omu_Varray.h"
#include "dtr/impl/dtr_DelTri.h"
#include "gml/impl/gml_CoedgeList.h"

class as2_SplitDataArray;
class as2_SplitDataForm;
class max_MedialAxis;
class max_MedialAxisEdge;
class max_MedialAxisNode;

namespace as2_cut_parts {

// The node (in node order) after `skip` earlier ones whose triangle is of kind a or b; null
// when there is none.
const max_MedialAxisNode* NodeOfKind(const max_MedialAxis* axis, int skip, dtr_TriType a, dtr_TriType b);
inline const max_MedialAxisNode* NodeOfKind(const max_MedialAxis* axis, int skip, dtr_TriType a) {
    return NodeOfKind(axis, skip, a, a);
}
// The virtual radius of the node's triangle.
double NodeRadius(const max_MedialAxisNode* node);

// Appends the cut (true) or deletes it when the array refuses it or it is null (false).
bool AppendCut(as2_SplitDataArray* records, as2_SplitDataForm* cut);

// A buffer for one chain of medial-axis edges (room for every edge of the axis and one more) and
// the chain queries that fill it from its start, each giving whether a chain was found.
struct Chain {
    explicit Chain(const max_MedialAxis* axis);
    const max_MedialAxisEdge** Edges() { return edges.data(); }
    // To the nearest node of the kind; no J node is passed.
    bool ToKind(const max_MedialAxisNode* start, dtr_TriType kind);
    // To a C or CE node; no J or E node is passed.
    bool ToConvexCorner(const max_MedialAxisNode* start);
    // To a J or E node.
    bool BetweenJunctions(const max_MedialAxisNode* start);
    const max_MedialAxis* axis;
    std::vector<const max_MedialAxisEdge*> edges;
    int count = 0;
};

// The sides of a face's first loop and the angles at their inner vertices and end corners, as
// the side queries of the subdivider fill them (owned here).
struct Sides {
    Sides() = default;
    ~Sides() {
        lists.deleteAll();
        angles.deleteAll();
    }
    Sides(const Sides&) = delete;
    Sides& operator=(const Sides&) = delete;
    gml_CoedgeList& operator[](int i) const { return *lists.at(i); }
    omu_ObjVarray<gml_CoedgeList> lists;
    omu_ObjVarray<omu_Varray<double>> angles;
    int count = 0;
};

}  // namespace as2_cut_parts
