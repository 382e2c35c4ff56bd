#pragma once
// An octree of boxes over a region: items (numbered by the caller) are entered with their boxes,
// and Intersect gives the numbers of the items whose boxes meet a query box. The closest-entity
// searches sort their candidates into one per call and test each query point only against the
// candidates near it.
//
// Rule: the region is cut into eight octants per level down to `depth` levels (at most
// kMaxDepth). An item is kept at every node its box overlaps, down to the deepest level, except
// that a node its box covers whole keeps it without going further (with `spread` false, the item
// is kept once, at the deepest node whose octant holds its box whole). Boxes reaching outside the
// region are kept at the root, so nothing entered is lost. Boxes are grown by the tolerance given
// with them; an empty box is not entered.
#include <memory>
#include <vector>

#include "app/gsl/gsl_BBox.h"

class gsl_OctreeBBox {
public:
    static constexpr int kMaxDepth = 8;

    // Over the region grown by `margin` on every side; with `cube`, grown further to a cube about
    // its centre so that every octant is a cube. A depth below 0 reads as 0.
    gsl_OctreeBBox(const gsl_BBox& region, int depth, double margin, bool cube);
    ~gsl_OctreeBBox();
    gsl_OctreeBBox(const gsl_OctreeBBox&) = delete;
    gsl_OctreeBBox& operator=(const gsl_OctreeBBox&) = delete;

    // Enters item `id` with its box grown by `tol` (spread as in the rule above).
    void Classify(int id, const gsl_BBox& box, double tol, bool spread);
    // The numbers of the items whose grown boxes meet the box grown by `tol`: ascending, each
    // once (replaces the list's content).
    void Intersect(const gsl_BBox& box, double tol, std::vector<int>& ids) const;
    std::vector<int> Intersect(const gsl_BBox& box, double tol) const;

    const gsl_BBox& Region() const { return m_Region; }
    int Depth() const { return m_Depth; }
    int NumItems() const { return m_Count; }

private:
    struct Item {
        int id;
        gsl_BBox box;
    };
    struct Node {
        gsl_BBox box;
        std::vector<Item> items;
        std::unique_ptr<Node> children[8];
    };
    static gsl_BBox Octant(const gsl_BBox& box, int k);
    static bool Holds(const gsl_BBox& outer, const gsl_BBox& inner);
    void Spread(Node& node, int level, const Item& item);
    void Place(Node& node, int level, const Item& item);
    static Node& Child(Node& node, int k);
    static void Collect(const Node& node, const gsl_BBox& query, std::vector<int>& ids);

    gsl_BBox m_Region;
    int m_Depth;
    int m_Count = 0;
    std::unique_ptr<Node> m_Root;
};
