/*
 * Sorts boxes into a tree of octants and finds those that meet a query box without visiting
 * branches the query misses. The constructor fixes the region and depth; Classify then grows each
 * box and files it either in several nodes or in a single one, creating nodes on the way.
 * Intersect walks the tree from the root, tests the item boxes themselves, and removes repeated
 * numbers.
 */
#include "app/gsl/gsl_OctreeBBox.h"

#include <algorithm>

gsl_OctreeBBox::gsl_OctreeBBox(const gsl_BBox& region, int depth, double margin, bool cube)
    : m_Region(region), m_Depth(std::clamp(depth, 0, kMaxDepth)), m_Root(std::make_unique<Node>()) {
    // The margin is applied before the cube is formed, so the cube is sized from the grown region.
    if (!m_Region.IsEmpty() && margin > 0.0) m_Region.Enlarge(margin);
    if (cube && !m_Region.IsEmpty()) {
        const gsl_Point c = m_Region.Center();
        const gsl_Vector e = m_Region.GetExtentVector();
        // Half the longest side: extents 4, 2 and 1 give 2, hence a cube of side 4 that still
        // covers the region.
        const double half = 0.5 * std::max({e.StoredX(), e.StoredY(), e.StoredZ()});
        m_Region = gsl_BBox(gsl_Point(c.X() - half, c.Y() - half, c.Z() - half),
                            gsl_Point(c.X() + half, c.Y() + half, c.Z() + half));
    }
    m_Root->box = m_Region;
}

gsl_OctreeBBox::~gsl_OctreeBBox() = default;

// Each bit of k picks the upper half along one axis: 1 for x, 2 for y, 4 for z. So k = 5 is upper
// x, lower y, upper z.
gsl_BBox gsl_OctreeBBox::Octant(const gsl_BBox& box, int k) {
    const gsl_Point lo = box.Min(), hi = box.Max(), c = box.Center();
    return gsl_BBox(gsl_Point(k & 1 ? c.X() : lo.X(), k & 2 ? c.Y() : lo.Y(), k & 4 ? c.Z() : lo.Z()),
                    gsl_Point(k & 1 ? hi.X() : c.X(), k & 2 ? hi.Y() : c.Y(), k & 4 ? hi.Z() : c.Z()));
}

// Testing two opposite corners is enough, because both boxes are aligned to the axes.
bool gsl_OctreeBBox::Holds(const gsl_BBox& outer, const gsl_BBox& inner) {
    return outer.Contains(inner.Min()) && outer.Contains(inner.Max());
}

// Creates the octant on first use, so untouched parts of the region cost no nodes.
gsl_OctreeBBox::Node& gsl_OctreeBBox::Child(Node& node, int k) {
    if (!node.children[k]) {
        node.children[k] = std::make_unique<Node>();
        node.children[k]->box = Octant(node.box, k);
    }
    return *node.children[k];
}

void gsl_OctreeBBox::Classify(int id, const gsl_BBox& box, double tol, bool spread) {
    if (box.IsEmpty()) return;
    Item item{id, box};
    if (tol > 0.0) item.box.Enlarge(tol);
    // Counts each entered item once, however many nodes Spread later files it in.
    ++m_Count;
    // Outside the region no octant can hold it: the root keeps it.
    if (m_Region.IsEmpty() || !Holds(m_Region, item.box)) {
        m_Root->items.push_back(item);
        return;
    }
    if (spread)
        Spread(*m_Root, 0, item);
    else
        Place(*m_Root, 0, item);
}

void gsl_OctreeBBox::Spread(Node& node, int level, const Item& item) {
    // The root is level 0, so depth 3 allows nodes on levels 0 to 3, and depth 0 keeps everything
    // at the root. A node covered whole would pass the item to all its octants, so stopping here
    // saves copies without losing hits.
    if (level == m_Depth || Holds(item.box, node.box)) {
        node.items.push_back(item);
        return;
    }
    // The octant is computed and tested before Child is called, so no node is made for an octant
    // the item misses.
    for (int k = 0; k < 8; ++k)
        if (Octant(node.box, k).Intersect(item.box)) Spread(Child(node, k), level + 1, item);
}

void gsl_OctreeBBox::Place(Node& node, int level, const Item& item) {
    if (level < m_Depth)
        for (int k = 0; k < 8; ++k)
            if (Holds(Octant(node.box, k), item.box)) {
                Place(Child(node, k), level + 1, item);
                return;
            }
    node.items.push_back(item);
}

// The caller has already checked that this node's box meets the query; only the items and children
// are tested here.
void gsl_OctreeBBox::Collect(const Node& node, const gsl_BBox& query, std::vector<int>& ids) {
    for (const Item& item : node.items)
        if (item.box.Intersect(query)) ids.push_back(item.id);
    for (const auto& child : node.children)
        if (child && child->box.Intersect(query)) Collect(*child, query, ids);
}

void gsl_OctreeBBox::Intersect(const gsl_BBox& box, double tol, std::vector<int>& ids) const {
    ids.clear();
    if (box.IsEmpty()) return;
    gsl_BBox query = box;
    if (tol > 0.0) query.Enlarge(tol);
    // The root's own items may lie outside the region: they are always looked at.
    for (const Item& item : m_Root->items)
        if (item.box.Intersect(query)) ids.push_back(item.id);
    for (const auto& child : m_Root->children)
        if (child && child->box.Intersect(query)) Collect(*child, query, ids);
    // A spread item can be found in several nodes. Sorting brings equal numbers together, which
    // std::unique needs in order to drop them.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

std::vector<int> gsl_OctreeBBox::Intersect(const gsl_BBox& box, double tol) const {
    std::vector<int> ids;
    Intersect(box, tol, ids);
    return ids;
}
