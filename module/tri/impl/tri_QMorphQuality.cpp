/*
 * Rates elements by their smallest and largest corner angle in radians, so that quads, triangles
 * and whole node surroundings can be compared on one scale. The setters replace the rating from a
 * quad, a triangle, the elements round a node, or four connected nodes not yet joined into a quad.
 * Combine widens one rating to cover another, which is how the node rating gathers its elements. A
 * clean-up step typically rates the old and the proposed layout and lets BetterThan choose. A
 * rating counts only if its setter returned true, since a node walk can stop with part of its
 * elements gathered.
 */
#include "tri/impl/tri_QMorphQuality.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "tri/impl/tri_QMorphElemInfo.h"
#include "tri/impl/tri_QMorphMesher.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives null for a negative or too large index and for an empty slot, so callers can pass a
// neighbour index without testing it first.
const tri_QMorphElemInfo* Info(const tri_QMorphMesher* m, int e) {
    const btr_Mesh* mesh = m->TriMesh();
    if (e < 0 || e >= mesh->ElementArrayLength() || !mesh->Element(e)) return nullptr;
    return m->QElemInfo(e);
}

}  // namespace

// The inverted range is the neutral start: the first corner or combined rating replaces both
// limits.
tri_QMorphQuality::tri_QMorphQuality(const tri_QMorphMesher* mesher)
    : m_Min(DBL_MAX), m_Max(-DBL_MAX), m_Mesher(mesher) {}

tri_QMorphQuality::tri_QMorphQuality(double minAngle, double maxAngle, const tri_QMorphMesher* mesher)
    : m_Min(minAngle), m_Max(maxAngle), m_Mesher(mesher) {}

void tri_QMorphQuality::Reset() {
    m_Min = DBL_MAX;
    m_Max = -DBL_MAX;
}

// A wide corner whose node and both neighbours are fixed cannot be improved by moving nodes, so it
// is charged an extra right angle. The surcharge is added before both limits are updated.
void tri_QMorphQuality::AddCorner(double angle, int node, int before, int after) {
    if (angle > kFixedCornerLimit) {
        const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
        if (bgm->FixedNode(node) && bgm->FixedNode(before) && bgm->FixedNode(after)) angle += kRightAngle;
    }
    m_Min = std::min(m_Min, angle);
    m_Max = std::max(m_Max, angle);
}

bool tri_QMorphQuality::SetFromQuad(int elem) {
    if (!m_Mesher) return false;
    const tri_QMorphElemInfo* info = Info(m_Mesher, elem);
    if (!info || info->PartnerSide() < 0) return false;
    const int s = info->PartnerSide();
    const int partner = info->AdjElem(s);
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    if (partner < 0 || !Info(m_Mesher, partner)) return false;
    // The shared side runs from local node s to s + 1. Its two ends are corners where both
    // triangles meet, so their angles are added there; each apex contributes a single angle.
    const int shareStart = mesh->NodeId(elem, s), shareEnd = mesh->NodeId(elem, (s + 1) % 3);
    const int apexA = mesh->NodeId(elem, (s + 2) % 3);
    const int ks = mesh->Element(partner)->GetIndex(shareStart), ke = mesh->Element(partner)->GetIndex(shareEnd);
    if (ks < 0 || ke < 0) return false;
    // Local indices 0, 1 and 2 sum to 3, so the remaining one follows by subtraction: ks = 2 and
    // ke = 0 leave 1.
    const int kb = 3 - ks - ke;
    const int apexB = mesh->NodeId(partner, kb);
    // Corners in the quad's order: shared end, A's apex, shared start, B's apex.
    const int corner[4] = {shareEnd, apexA, shareStart, apexB};
    const double angle[4] = {
        mesh->ElementAngle(elem, (s + 1) % 3) + mesh->ElementAngle(partner, ke),
        mesh->ElementAngle(elem, (s + 2) % 3),
        mesh->ElementAngle(elem, s) + mesh->ElementAngle(partner, ks),
        mesh->ElementAngle(partner, kb),
    };
    Reset();
    for (int i = 0; i < 4; ++i) AddCorner(angle[i], corner[i], corner[(i + 3) % 4], corner[(i + 1) % 4]);
    return true;
}

bool tri_QMorphQuality::SetFromTriangle(int elem) {
    if (!m_Mesher || !Info(m_Mesher, elem)) return false;
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (int k = 0; k < 3; ++k) {
        const double a = mesh->ElementAngle(elem, k);
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    // Puts a triangle on the quad scale: the smallest angle is doubled but capped at a right
    // angle, and the largest is at least a right angle. An equilateral triangle rates 90 and 90
    // degrees, like a square; angles of 30, 30 and 120 degrees rate 60 and 120.
    m_Min = lo > 0.7854 ? kRightAngle : 2.0 * lo;
    m_Max = std::max(hi, kRightAngle);
    return true;
}

bool tri_QMorphQuality::SetFromElement(int elem) {
    const tri_QMorphElemInfo* info = m_Mesher ? Info(m_Mesher, elem) : nullptr;
    if (!info) return false;
    return info->PartnerSide() >= 0 ? SetFromQuad(elem) : SetFromTriangle(elem);
}

// Combines the ratings of all elements round the node, counting each quad once. The step limit
// turns an adjacency loop that never closes into a false return.
bool tri_QMorphQuality::SetFromNode(int node) {
    if (!m_Mesher) return false;
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    if (node < 0 || node >= mesh->NodeArrayLength() || !mesh->Node(node) || !bgm->NodeInfo(node)) return false;
    const int parent = bgm->ParentElem(node);
    if (parent < 0 || !Info(m_Mesher, parent)) return false;
    const int limit = mesh->ElementArrayLength() + 1;
    // Back to the boundary element of a boundary node (across the side ending at the node).
    int start = parent;
    // The forward walk stops at a boundary, so starting in the middle of a boundary node's fan
    // would miss the elements behind it. For an interior node this loop comes round to the parent,
    // and any start will do.
    for (int steps = 0;; ++steps) {
        if (steps > limit) return false;
        const int k = mesh->Element(start)->GetIndex(node);
        if (k < 0) return false;
        const int nb = bgm->AdjElem(start, (k + 2) % 3);
        if (nb < 0 || nb == parent) break;
        start = nb;
    }
    Reset();
    int cur = start;
    for (int steps = 0;; ++steps) {
        if (steps > limit) return false;
        const tri_QMorphElemInfo* info = Info(m_Mesher, cur);
        if (!info) return false;
        const int k = mesh->Element(cur)->GetIndex(node);
        if (k < 0) return false;
        tri_QMorphQuality q(m_Mesher);
        // The walk leaves through side k. When that side is the shared one, the next element is
        // the partner, which rates the quad instead; rating both halves would repeat the work. A
        // quad whose diagonal misses the node has one half here and is rated from it.
        if (info->PartnerSide() < 0) {
            if (!q.SetFromTriangle(cur)) return false;
            Combine(q);
        } else if (info->PartnerSide() != k) {
            if (!q.SetFromQuad(cur)) return false;
            Combine(q);
        }
        const int nb = bgm->AdjElem(cur, k);
        if (nb < 0 || nb == start) break;
        cur = nb;
    }
    return true;
}

// Rates a quad before it is built, whatever triangles now fill it. All four sides must already be
// mesh edges, and the node order decides on which side of them the angles are measured.
bool tri_QMorphQuality::SetFromConnectedNodes(const int nodes[4]) {
    if (!m_Mesher) return false;
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    int out[4];
    for (int i = 0; i < 4; ++i) {
        int ia = -1;
        if (nodes[i] == nodes[(i + 1) % 4] || !bgm->ElementContainingTwoNodes(nodes[i], nodes[(i + 1) % 4], out[i], ia))
            return false;
    }
    const int limit = mesh->ElementArrayLength() + 1;
    double angle[4];
    for (int i = 0; i < 4; ++i) {
        // From the element of the side leaving the node, turn towards the side arriving at it
        // (across the side ending at the node), summing the element angles at the node.
        const int n = nodes[i], arriving = out[(i + 3) % 4];
        int cur = out[i];
        double sum = 0.0;
        for (int steps = 0;; ++steps) {
            if (steps > limit) return false;
            const int k = mesh->Element(cur)->GetIndex(n);
            if (k < 0) return false;
            sum += mesh->ElementAngle(cur, k);
            if (cur == arriving) break;
            const int nb = bgm->AdjElem(cur, (k + 2) % 3);
            // Meeting a boundary or coming full circle before the arriving side means the four
            // sides do not enclose this corner.
            if (nb < 0 || nb == out[i]) return false;
            cur = nb;
        }
        angle[i] = sum;
    }
    Reset();
    for (int i = 0; i < 4; ++i) AddCorner(angle[i], nodes[i], nodes[(i + 3) % 4], nodes[(i + 1) % 4]);
    return true;
}

void tri_QMorphQuality::Combine(const tri_QMorphQuality& other) {
    m_Min = std::min(m_Min, other.m_Min);
    m_Max = std::max(m_Max, other.m_Max);
}

// The limits are about 150 and 18 degrees. NeedsWork is stricter, at about 135 and 27, so a
// largest angle of 2.5 is acceptable yet still marked for work.
bool tri_QMorphQuality::Acceptable() const { return m_Max <= 2.618 && m_Min >= 0.3142; }

bool tri_QMorphQuality::NeedsWork() const { return m_Max > 2.3562 || m_Min < 0.4712; }

// A rating better at both ends wins outright. If each is better at one end, the gain in smallest
// angle is weighed against the gain in distance from a straight angle. For a = (0.8, 2.0) and b =
// (1.0, 2.4), 1.0 / 0.8 = 1.25 is below 1.14 / 0.74 = 1.54, so a wins. Equal ratings give false
// both ways.
bool tri_QMorphQuality::BetterThan(const tri_QMorphQuality& b) const {
    const tri_QMorphQuality& a = *this;
    if (b.m_Max > a.m_Max) {
        if (b.m_Min < a.m_Min || b.m_Max > 3.14) return true;
        // Largest angles above 3.14 are settled before this division, so both differences are
        // negative and nonzero. The 0.01 floor likewise keeps a vanishing smallest angle out of
        // the divisor.
        return a.m_Min >= 0.01 && b.m_Min / a.m_Min < (a.m_Max - kPi) / (b.m_Max - kPi);
    }
    if (!(b.m_Min < a.m_Min) || a.m_Max > 3.14) return false;
    return b.m_Min < 0.01 || (b.m_Max - kPi) / (a.m_Max - kPi) < a.m_Min / b.m_Min;
}
