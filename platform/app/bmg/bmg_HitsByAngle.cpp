/*
 * Spreads a pick across neighbouring faces or edges for as long as the direction turns by no more
 * than a given angle from one to the next. The entries of the pick become seed codes, GrowFaces or
 * GrowEdges runs a breadth-first search from them over the candidate faces, and Propagate converts
 * what was reached to the wanted kind and adds it to the output set as one hit. Angles are
 * measured on the displayed node positions, so the deformation scale can change the result. Both
 * entry points return -1 for input they refuse and leave the output alone.
 */
#include "app/bmg/bmg_HitsByAngle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/shp/shp_Topology.h"

namespace {

using Vec = std::array<double, 3>;
using EdgeKey = std::pair<int, int>;

// Puts the lower node first, so that two faces running along a shared edge in opposite directions
// find the same key: (7, 3) and (3, 7) both become (3, 7).
EdgeKey Key(int a, int b) { return a < b ? EdgeKey{a, b} : EdgeKey{b, a}; }

// Where the display puts the nodes.
struct Positions {
    // Both arrays hold three floats per node and are only pointed to, so they must outlive this
    // object.
    const float* base;
    const float* deformed;
    Vec scale;
    // Moves each axis from the base towards the deformed position by its own scale: 0 gives the
    // base, 1 the deformed shape. With base 2, deformed 2.5 and scale 10 the result is 2 + 10 x
    // 0.5 = 7. The node number is not checked.
    Vec At(int node) const {
        Vec p;
        for (int i = 0; i < 3; ++i) {
            const double b = base[3 * node + i];
            p[static_cast<std::size_t>(i)] = b + scale[static_cast<std::size_t>(i)] * (deformed[3 * node + i] - b);
        }
        return p;
    }
};

// The shape and connectivity row of a mesh element; false for an index outside the mesh.
bool ElementShape(const bme_Mesh& mesh, std::uint32_t element, const shp_Topology*& shape, const int*& row) {
    if (element >= mesh.GetNumElems()) return false;
    unsigned cls = 0, index = 0;
    if (!mesh.GetElementData().GetClassAndElemIndex(element, cls, index)) return false;
    const bme_ElementClass* c = mesh.GetElementData().GetClass(cls);
    shape = c ? c->GetShape() : nullptr;
    row = c ? c->GetElemConnectivity(index) : nullptr;
    return shape && row;
}

// The corner nodes of a face code (element * 8 + face), in order round the face; empty when the
// code names no face of at least three corners.
std::vector<int> FaceCorners(const bme_Mesh& mesh, std::uint32_t code) {
    const shp_Topology* shape = nullptr;
    const int* row = nullptr;
    const int face = static_cast<int>(code % 8u);
    if (!ElementShape(mesh, code / 8u, shape, row) || face >= shape->GetNumFaces()) return {};
    const int n = shape->NumFaceCorners(face);
    if (n < 3) return {};
    std::vector<int> corners(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) corners[static_cast<std::size_t>(k)] = row[shape->FaceCorner(face, k)];
    return corners;
}

// The end nodes of an edge code (element * 32 + face * 4 + edge); false for an invalid slot.
bool EdgeEnds(const bme_Mesh& mesh, std::uint32_t code, EdgeKey& ends) {
    const shp_Topology* shape = nullptr;
    const int* row = nullptr;
    const int face = static_cast<int>((code % 32u) / 4u);
    if (!ElementShape(mesh, code / 32u, shape, row) || face >= shape->GetNumFaces()) return false;
    int nodes[shp_Topology::kMaxNodes];
    const int n = shape->EdgeConnectivity(row, face, static_cast<int>(code % 4u), nodes);
    if (n < 2) return false;
    ends = Key(nodes[0], nodes[n - 1]);
    return true;
}

// Newell's normal of a polygon (unit length; zero for a degenerate one).
Vec Normal(const std::vector<int>& corners, const Positions& at) {
    Vec n{0, 0, 0};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vec p = at.At(corners[i]);
        const Vec q = at.At(corners[(i + 1) % corners.size()]);
        n[0] += (p[1] - q[1]) * (p[2] + q[2]);
        n[1] += (p[2] - q[2]) * (p[0] + q[0]);
        n[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0) for (double& c : n) c /= len;
    return n;
}

// Angle in degrees between two directions; 180 when either is degenerate, so a collapsed face
// or edge stops a propagation instead of passing it on.
double AngleBetween(const Vec& a, const Vec& b) {
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (la == 0 || lb == 0) return 180.0;
    // Rounding can push the quotient just past 1, where acos gives NaN; NaN compares false with
    // every limit, so the callers would then accept the neighbour.
    const double c = std::clamp((a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb), -1.0, 1.0);
    return std::acos(c) * 180.0 / M_PI;
}

// Faces reached from the seeds over the candidates (seeds count even when not candidates).
std::set<std::uint32_t> GrowFaces(const bme_Mesh& mesh, const std::vector<std::uint32_t>& candidates,
                                  const std::vector<std::uint32_t>& seeds, double angle, const Positions& at) {
    std::map<std::uint32_t, std::vector<int>> corners;
    std::map<EdgeKey, std::vector<std::uint32_t>> byEdge;
    // Looks up a face's corners once and keeps them, an empty list standing for an invalid code so
    // that it is not decoded again. The returned pointers stay valid while more faces are added,
    // because map insertion does not move existing elements.
    auto index = [&](std::uint32_t code) -> const std::vector<int>* {
        auto it = corners.find(code);
        if (it != corners.end()) return it->second.empty() ? nullptr : &it->second;
        std::vector<int> c = FaceCorners(mesh, code);
        auto& held = corners[code] = std::move(c);
        return held.empty() ? nullptr : &held;
    };
    for (std::uint32_t code : candidates) {
        const std::vector<int>* c = index(code);
        if (!c) continue;
        // Only candidates are entered under their edges, so a seed outside them can start the
        // growth but is never found as a neighbour.
        for (std::size_t i = 0; i < c->size(); ++i) byEdge[Key((*c)[i], (*c)[(i + 1) % c->size()])].push_back(code);
    }
    auto sortedCorners = [](std::vector<int> c) {
        std::sort(c.begin(), c.end());
        return c;
    };
    std::set<std::uint32_t> reached;
    std::deque<std::uint32_t> queue;
    // Drops invalid and repeated seeds, so each face enters the queue at most once.
    for (std::uint32_t s : seeds)
        if (index(s) && reached.insert(s).second) queue.push_back(s);
    while (!queue.empty()) {
        const std::uint32_t f = queue.front();
        queue.pop_front();
        const std::vector<int> fc = *index(f);
        const Vec nf = Normal(fc, at);
        const std::vector<int> fs = sortedCorners(fc);
        for (std::size_t i = 0; i < fc.size(); ++i) {
            auto it = byEdge.find(Key(fc[i], fc[(i + 1) % fc.size()]));
            if (it == byEdge.end()) continue;
            for (std::uint32_t g : it->second) {
                if (reached.count(g)) continue;
                // Dereferencing is sound because a code enters byEdge only after its corners were
                // found.
                const std::vector<int>& gc = *index(g);
                // Without this test, growth could pass straight through to a coincident face,
                // whose edges all match.
                if (sortedCorners(gc) == fs) continue;  // the other side of the same face
                // A turn equal to the limit is accepted. A rejected face is not marked, so it can
                // still be reached later across another edge with a smaller turn.
                if (AngleBetween(nf, Normal(gc, at)) > angle) continue;
                reached.insert(g);
                queue.push_back(g);
            }
        }
    }
    return reached;
}

// Edge codes reached from the seed edges along the edges of the candidate faces.
std::set<std::uint32_t> GrowEdges(const bme_Mesh& mesh, const std::vector<std::uint32_t>& candidates,
                                  const std::vector<std::uint32_t>& seeds, double angle, const Positions& at) {
    std::map<EdgeKey, std::uint32_t> lowest;  // one code per distinct edge
    for (std::uint32_t face : candidates) {
        if (FaceCorners(mesh, face).empty()) continue;
        for (std::uint32_t e = 0; e < 4; ++e) {
            // Repacks the face code as an edge code: face 43 gives 5 x 32 + 3 x 4 + e, that is 172
            // to 175. EdgeEnds rejects the slots that are not edges.
            const std::uint32_t code = (face / 8u) * 32u + (face % 8u) * 4u + e;
            EdgeKey k;
            if (!EdgeEnds(mesh, code, k)) continue;
            auto it = lowest.find(k);
            // Keeping the smallest code makes the choice independent of the order of the
            // candidates.
            if (it == lowest.end() || code < it->second) lowest[k] = code;
        }
    }
    std::map<int, std::vector<EdgeKey>> atNode;
    for (const auto& [k, code] : lowest) {
        atNode[k.first].push_back(k);
        atNode[k.second].push_back(k);
    }
    auto dir = [&](int from, int to) {
        const Vec a = at.At(from), b = at.At(to);
        return Vec{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    };
    std::set<std::uint32_t> result;
    std::set<EdgeKey> seen;
    std::deque<EdgeKey> queue;
    for (std::uint32_t s : seeds) {
        EdgeKey k;
        if (!EdgeEnds(mesh, s, k)) continue;
        // Seeds keep the code they were picked with, while grown edges get their lowest code. Two
        // seed codes of one edge therefore both stay in the result, but the edge is queued once.
        result.insert(s);
        if (seen.insert(k).second) queue.push_back(k);
    }
    while (!queue.empty()) {
        const EdgeKey e = queue.front();
        queue.pop_front();
        for (int end = 0; end < 2; ++end) {
            const int node = end ? e.second : e.first;
            const int other = end ? e.first : e.second;
            // The incoming direction points at the node and the outgoing one away from it, so a
            // straight continuation measures 0 degrees. For edge (3, 7) leaving at node 7 towards
            // 12, the directions compared are 3 to 7 and 7 to 12.
            const Vec in = dir(other, node);
            for (const EdgeKey& n : atNode[node]) {
                if (seen.count(n)) continue;
                const int far = n.first == node ? n.second : n.first;
                if (AngleBetween(in, dir(node, far)) > angle) continue;
                seen.insert(n);
                result.insert(lowest[n]);
                queue.push_back(n);
            }
        }
    }
    return result;
}

bool FromEdges(int code) { return code == gdy_COMPHIT_ELEMENT_EDGES; }
bool FromFacesOrElements(int code) {
    return code == gdy_COMPHIT_ELEMENT_FACES || code == gdy_COMPHIT_ELEMENTS || code == gdy_COMPHIT_ALL_ELEMENTS;
}

// An edge pick can grow only into edges or nodes, a face or element pick only into nodes, elements
// or faces. The all-elements code is accepted as a source but not as a result kind.
bool Usable(const bme_Mesh* mesh, const gdy_CompositeHit* hit, double angle, int kind, const float* base,
            const float* deformed) {
    // Written as a negated comparison so that a NaN angle is refused too.
    if (!mesh || !hit || !base || !deformed || !(angle >= 0.0)) return false;
    if (hit->HitRecType() != gdy_HITREC_MESH) return false;
    const int code = hit->CompHitType();
    if (FromEdges(code)) return kind == gdy_COMPHIT_ELEMENT_EDGES || kind == gdy_COMPHIT_NODES;
    if (!FromFacesOrElements(code)) return false;
    return kind == gdy_COMPHIT_NODES || kind == gdy_COMPHIT_ELEMENTS || kind == gdy_COMPHIT_ELEMENT_FACES;
}

// The seeds of a pick as face or edge codes: its faces or edges, or the candidate faces of its
// elements.
std::vector<std::uint32_t> Seeds(const gdy_CompositeHit& hit, const std::vector<std::uint32_t>& candidates,
                                 const std::vector<int>& entries) {
    const int code = hit.CompHitType();
    std::vector<std::uint32_t> seeds;
    if (code == gdy_COMPHIT_ELEMENT_FACES || code == gdy_COMPHIT_ELEMENT_EDGES) {
        for (int i : entries)
            if (i >= 0) seeds.push_back(static_cast<std::uint32_t>(i));
        return seeds;
    }
    // Entries are element indices here. A negative one becomes a huge unsigned value that no f / 8
    // can equal, so it selects nothing.
    const std::set<std::uint32_t> picked(entries.begin(), entries.end());
    for (std::uint32_t f : candidates)
        if (code == gdy_COMPHIT_ALL_ELEMENTS || picked.count(f / 8u)) seeds.push_back(f);
    return seeds;
}

// Grows the seeds and hands the result to the output as one hit of code `kind`; returns its size.
int Propagate(const bme_Mesh& mesh, const gdy_CompositeHit& hit, const std::vector<std::uint32_t>& candidates,
              const std::vector<int>& entries, int kind, double angle, const Positions& at,
              gdy_CompositeHitSet& out) {
    const std::vector<std::uint32_t> seeds = Seeds(hit, candidates, entries);
    // The set merges repeats, such as two reached faces of one element or a node shared by several
    // faces, so the returned size counts distinct entities.
    std::set<int> result;
    if (FromEdges(hit.CompHitType())) {
        for (std::uint32_t e : GrowEdges(mesh, candidates, seeds, angle, at)) {
            if (kind == gdy_COMPHIT_ELEMENT_EDGES) {
                result.insert(static_cast<int>(e));
            } else {
                EdgeKey k;
                if (EdgeEnds(mesh, e, k)) result.insert({k.first, k.second});
            }
        }
    } else {
        for (std::uint32_t f : GrowFaces(mesh, candidates, seeds, angle, at)) {
            if (kind == gdy_COMPHIT_ELEMENT_FACES) {
                result.insert(static_cast<int>(f));
            } else if (kind == gdy_COMPHIT_ELEMENTS) {
                result.insert(static_cast<int>(f / 8u));
            } else {
                for (int n : FaceCorners(mesh, f)) result.insert(n);
            }
        }
    }
    // Returns before a hit is created, so the output never receives an empty one from here.
    if (result.empty()) return 0;
    // Starts from the pick's own context, so the grown hit keeps every field of it except the two
    // set below.
    gdy_CompositeHitCTX ctx = hit.Context();
    ctx.compositeType = gdy_COMPOSITE_BITVEC;
    ctx.compHitCode = kind;
    auto* grown = new gdy_BitVecCompHit(ctx);
    for (int i : result) grown->AddHit(i);
    out.AddCompositeHit(grown);
    return static_cast<int>(result.size());
}

// Asks for entries 0, 1, 2 and so on until the hit refuses one; the points are discarded.
std::vector<int> Entries(const gdy_CompositeHit& hit) {
    std::vector<int> entries;
    int index = 0;
    gsl_Point point;
    for (int k = 0; hit.GetEntry(k, index, point); ++k) entries.push_back(index);
    return entries;
}

std::vector<std::uint32_t> Codes(const bme_FEMList& list) {
    std::vector<std::uint32_t> codes;
    for (int i = list.First(); i >= 0; i = list.Next(i)) codes.push_back(static_cast<std::uint32_t>(i));
    return codes;
}

Positions At(const float* base, const gsl_Vector& scale, const float* deformed) {
    return Positions{base, deformed, Vec{scale.StoredX(), scale.StoredY(), scale.StoredZ()}};
}

}  // namespace

int bmg_propagateHitsByAngle(const bme_Mesh* mesh, const bme_FEMFaceList* faces, const bme_FEMElemList& elements,
                             double angle, const gdy_CompositeHit* hit, int kind, const float* base,
                             const gsl_Vector& scale, const float* deformed, gdy_CompositeHitSet& out) {
    if (!Usable(mesh, hit, angle, kind, base, deformed)) return -1;
    // Must follow Usable, which has established that the mesh is not null.
    if (!elements.BelongsTo(mesh) || (faces && !faces->BelongsTo(mesh))) return -1;
    bme_FEMFaceList shown(mesh);
    if (faces) {
        shown = *faces;
    } else {
        shown.SetFromElemList(elements);
        shown.SetFree();
    }
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t f : Codes(shown))
        if (elements.Test(f / 8u)) candidates.push_back(f);
    return Propagate(*mesh, *hit, candidates, Entries(*hit), kind, angle, At(base, scale, deformed), out);
}

int bmg_AmbiguousHitsByAngle(const bme_Mesh* mesh, const bme_FEMFaceList* faces, double angle, bool outside,
                             bool inside, const gdy_CompositeHit* hit, const float* base, const gsl_Vector& scale,
                             const float* deformed, gdy_CompositeHitSet& propagated) {
    // The hit's own type serves as the result kind, so an all-elements or node pick is refused
    // here.
    if (!hit || !Usable(mesh, hit, angle, hit->CompHitType(), base, deformed)) return -1;
    if (faces && !faces->BelongsTo(mesh)) return -1;
    bme_FEMFaceList all(mesh);
    if (faces) all = *faces;
    else all.SetAll();
    // A copy is reduced to the free faces, because the full list is still needed below to find the
    // inner ones.
    bme_FEMFaceList free = all;
    free.SetFree();
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t f : Codes(all))
        if (free.Test(f) ? outside : inside) candidates.push_back(f);

    const gdy_CompositeHitCTX ctx = hit->Context();
    // Looks at the hits already in the output, including those added by earlier turns of the loop
    // below. Indices can be compared because each grown hit has the same kind as the pick.
    auto held = [&](int index) {
        for (int h = 0; h < propagated.NumCompositeHits(); ++h) {
            const gdy_CompositeHit* p = propagated.GetNthHit(h);
            if (p->Context().SameTarget(ctx) && p->HasHit(index)) return true;
        }
        return false;
    };
    const Positions at = At(base, scale, deformed);
    int grown = 0;
    // Each entry grows on its own and gives its own hit. For entries 40, 41 and 90, where 41 is
    // reached from 40 but 90 is not, 41 is skipped and the function returns 2: the number of seeds
    // grown, not of entities reached.
    for (int seed : Entries(*hit)) {
        if (held(seed)) continue;
        Propagate(*mesh, *hit, candidates, {seed}, hit->CompHitType(), angle, at, propagated);
        ++grown;
    }
    return grown;
}
