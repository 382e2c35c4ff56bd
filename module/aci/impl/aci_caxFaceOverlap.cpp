/*
 * Decides whether two sets of faces overlap by shooting rays from sample points on one set at the
 * faces of the other. cax_Face_Overlap bundles each set's arrays into a Side and calls
 * OverlapTest::Pass, then calls it again with the roles swapped if nothing was hit. Pass gathers
 * the target faces and hands each usable mesh to Face, which collects Samples in stages and sends
 * each batch through Test. The first hit ends the whole search. The ray radius is shared by the
 * stages and never grows, so the order of faces and passes affects later tests.
 */
#include "aci/impl/aci_caxFaceOverlap.h"

#include <algorithm>
#include <vector>

#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_caxGuard.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_Point.h"
#include "cax/impl/cax_Transform.h"
#include "cax/impl/cax_Vector.h"
#include "kernel/entity_list.h"
#include "kernel/topology.h"

namespace {

constexpr int kMaxSamples = 50;
constexpr int kMaxSamplesForCoedges = 20;

struct Side {
    cax_ENTITY_LIST* faces;
    cax_IntArray* flips;
    cax_VoidArray* meshes;
    cax_Transform transform;
};

// Borrows the three arrays, which must outlive the Side, but copies the transform, so the caller's
// transform is not read again.
Side MakeSide(cax_ENTITY_LIST* faces, cax_IntArray* flips, cax_VoidArray* meshes, const cax_Transform* t) {
    Side s{faces, flips, meshes, {}};
    if (t) s.transform = *t;
    else cax_Transform_FillIdentity(&s.transform);
    return s;
}

// A null list, a null item array or a negative count gives 0, so the loops in Pass need no checks
// of their own.
int FaceCount(const Side& s) { return s.faces && s.faces->items ? std::max(s.faces->count, 0) : 0; }

// The mesh array may be shorter than the face list; a face beyond its end gets null and Pass skips
// it.
const cax_DisplayMesh* MeshOf(const Side& s, int i) {
    if (!s.meshes || !s.meshes->items || i >= s.meshes->count) return nullptr;
    return static_cast<const cax_DisplayMesh*>(s.meshes->items[i]);
}

bool FlipOf(const Side& s, int i) { return s.flips && s.flips->items && i < s.flips->count && s.flips->items[i] == 1; }

// The rotation part of the transform applied to a direction.
cax_Vector Rotate(const cax_Vector& v, const cax_Transform& t) {
    return {t.m[0][0] * v.x + t.m[0][1] * v.y + t.m[0][2] * v.z, t.m[1][0] * v.x + t.m[1][1] * v.y + t.m[1][2] * v.z,
            t.m[2][0] * v.x + t.m[2][1] * v.y + t.m[2][2] * v.z};
}

cax_Point NodePosition(const cax_DisplayMesh& m, int n) {
    return {m.positions[3 * n], m.positions[3 * n + 1], m.positions[3 * n + 2]};
}

cax_Vector NodeNormal(const cax_DisplayMesh& m, int n) {
    if (!m.normals) return {0, 0, 0};
    return {m.normals[3 * n], m.normals[3 * n + 1], m.normals[3 * n + 2]};
}

// Ray starts and directions; a direction that cannot be normalised stays as it is (its ray
// test then fails and counts as no hit).
struct Samples {
    std::vector<cax_Point> starts;
    std::vector<cax_Vector> dirs;
    void Add(cax_Point p, cax_Vector d, bool flip) {
        if (flip) cax_Vector_Scale(&d, -1.0);
        cax_Vector_Normalize(&d);
        starts.push_back(p);
        dirs.push_back(d);
    }
    // A mesh sample: position and direction placed by the side's transform.
    void AddPlaced(cax_Point p, const cax_Vector& d, const cax_Transform& t, bool flip) {
        cax_Point_Transform(&p, t);
        Add(p, Rotate(d, t), flip);
    }
};

class OverlapTest {
public:
    explicit OverlapTest(double radius) : radius_(radius) {}

    // Samples the meshes of `sampled` against the faces of `target`.
    bool Pass(const Side& sampled, const Side& target, bool firstPass) {
        std::vector<ENTITY*> targets;
        for (int i = 0; i < FaceCount(target); ++i)
            if (target.faces->items[i]) targets.push_back(target.faces->items[i]);
        if (targets.empty()) return false;
        // The pointer refers to this call's local vector, so Test may only run while Pass is
        // running.
        targets_ = &targets;
        for (int i = 0; i < FaceCount(sampled); ++i) {
            const cax_DisplayMesh* mesh = MeshOf(sampled, i);
            if (mesh && mesh->nodeCount > 0 && mesh->positions &&
                Face(sampled.faces->items[i], *mesh, sampled.transform, FlipOf(sampled, i), firstPass))
                return true;
        }
        return false;
    }

private:
    bool Test(const Samples& s) {
        ENTITY_LIST hits;
        // An empty batch counts as no hit without calling aci_Face::Overlap. The call needs a hit
        // list, but only its yes or no is used.
        return !s.starts.empty() && aci_Face::Overlap(static_cast<int>(s.starts.size()), s.starts.data(), s.dirs.data(),
                                                      static_cast<int>(targets_->size()), targets_->data(), hits,
                                                      radius_, true);
    }

    // Up to 50 of the nodes, evenly strided, placed by the transform.
    bool TestNodes(const std::vector<int>& nodes, const cax_DisplayMesh& m, const cax_Transform& t, bool flip) {
        const int n = static_cast<int>(nodes.size());
        const int k = std::min(kMaxSamples, n);
        if (k == 0) return false;
        // Since k is at most n, the stride is at least 1 and the last index, (k - 1) * stride,
        // stays below n. For 120 nodes k is 50 and the stride 2, so indices 0, 2 and so on up to
        // 98 are used.
        const int stride = n / k;
        Samples s;
        for (int j = 0; j < k; ++j) {
            const int node = nodes[j * stride];
            s.AddPlaced(NodePosition(m, node), NodeNormal(m, node), t, flip);
        }
        return Test(s);
    }

    bool Face(ENTITY* face, const cax_DisplayMesh& m, const cax_Transform& t, bool flip, bool firstPass) {
        std::vector<int> interior, boundary;
        for (int n = 0; n < m.nodeCount; ++n) (cax_DisplayMesh_IsNodeInterior(&m, n) ? interior : boundary).push_back(n);
        if (TestNodes(boundary, m, t, flip)) return true;
        // A mesh with interior nodes is settled here; the centroid and coedge stages serve only
        // meshes whose nodes all count as boundary.
        if (!interior.empty()) return TestNodes(interior, m, t, flip);

        // No interior node: triangle centroids with their mean node normals.
        const int triangles = m.elements ? std::max(m.elementCount, 0) : 0;
        const int k = std::min(kMaxSamples, triangles);
        if (k > 0) {
            const int stride = triangles / k;
            Samples s;
            for (int j = 0; j < k; ++j) {
                const int e = j * stride;
                cax_Point centroid{0, 0, 0};
                cax_DisplayMesh_GetElementCentroid(&centroid, &m, e);
                const int* corner = m.elements + 3 * e;
                // Corner indices outside the node range are left out of the sum. AddPlaced
                // normalises the direction later, so the length of the sum does not matter.
                cax_Vector d{0, 0, 0};
                for (int c = 0; c < 3; ++c)
                    if (corner[c] >= 0 && corner[c] < m.nodeCount) d = cax_Vector_Add(d, NodeNormal(m, corner[c]));
                // Small triangles ask for a thinner ray (first pass only).
                if (firstPass && radius_ >= 0.001 && corner[0] >= 0 && corner[0] < m.nodeCount) {
                    const double half = cax_Point_GetDistance(NodePosition(m, corner[0]), centroid) / 2.0;
                    // The new radius applies to the whole batch, because Test runs after the loop.
                    // With a corner 0.1 from the centroid, half is 0.05, so a radius of 0.1 drops
                    // to 0.025.
                    if (radius_ >= half) radius_ = half / 2.0;
                }
                s.AddPlaced(centroid, cax_Vector_ScaledCopy(d, 1.0 / 3.0), t, flip);
            }
            if (Test(s)) return true;
        }
        // Up to 50 triangles, k is the triangle count itself, so this lets through meshes of 20 or
        // fewer. The next stage evaluates the kernel face, so a null or non-FACE entry ends after
        // its mesh samples.
        if (k > kMaxSamplesForCoedges || !face || !is_FACE(face)) return false;

        // Few triangles: points on the coedges of the edge records, on the kernel face itself.
        Samples s;
        for (int r = 0; m.edgeEntities && r < m.edgeCount; ++r) {
            ENTITY* coedge = m.edgeEntities[r];
            if (!coedge || !is_COEDGE(coedge)) continue;
            for (const double fraction : {0.25, 0.5, 0.75}) {
                cax_Point p{0, 0, 0};
                double param = 0.0;
                aci_Coedge::EvalPoint(coedge, fraction, &p, &param);
                cax_Vector normal{0, 0, 0};
                aci_Face::EvalNormalAtPoint(static_cast<FACE*>(face), &normal, p);
                s.Add(p, normal, flip);
            }
        }
        radius_ = std::min(radius_, 0.005);
        return Test(s);
    }

    double radius_;
    const std::vector<ENTITY*>* targets_ = nullptr;
};

}  // namespace

int cax_Face_Overlap(cax_ENTITY_LIST* faces1, cax_IntArray* flips1, cax_VoidArray* meshes1, cax_Transform* transform1,
                     cax_ENTITY_LIST* faces2, cax_IntArray* flips2, cax_VoidArray* meshes2, cax_Transform* transform2,
                     int* out) {
    aci_CaxF([&] {
        const Side first = MakeSide(faces1, flips1, meshes1, transform1);
        const Side second = MakeSide(faces2, flips2, meshes2, transform2);
        OverlapTest test(0.1);
        bool found = false;
        for (int pass = 0; pass < 2 && !found; ++pass) {
            // The 0 is written before the pass because a geom_error thrown in it is caught by
            // aci_CaxF, which skips the assignment after the loop.
            if (out) *out = 0;
            found = pass == 0 ? test.Pass(first, second, true) : test.Pass(second, first, false);
        }
        if (out) *out = found ? 1 : 0;
        return 0;
    });
    return 0;
}
