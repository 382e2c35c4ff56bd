/*
 * Decides whether a triangle surface meets itself by handing it to the mesher kit in check-only
 * mode and turning the kit's status and fault into one outcome. Faults that amount to a crossing
 * are widened by a geometric search over all triangles, which adds those the named triangles run
 * into; other results become a reason in words. The kit is given pointers into the caller's
 * vectors, so these must stay unchanged during the call.
 */
#include "tet/impl/tet_CrossingCheck.h"

#include <algorithm>

#include "app/cmdC/cmdC_WIP.h"
#include "tetkit/tetkit_Engine.h"

namespace {

// Six times the signed volume of (a, b, c, d).
double Orient(const double* a, const double* b, const double* c, const double* d) {
    double u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) u[k] = b[k] - a[k], v[k] = c[k] - a[k], w[k] = d[k] - a[k];
    // Positive when a, b, c run counter-clockwise seen from d, zero when all four lie in one
    // plane. With a at the origin and b, c, d at 1 on the x, y and z axes the result is 1.
    return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

}  // namespace

bool tet_SegmentHitsTriangle(const double* p, const double* q, const double* a, const double* b, const double* c) {
    const double o1 = Orient(a, b, c, p), o2 = Orient(a, b, c, q);
    // A single zero goes on to the next test, so that an end resting on the triangle counts as a
    // hit.
    if ((o1 > 0 && o2 > 0) || (o1 < 0 && o2 < 0) || (o1 == 0 && o2 == 0)) return false;
    // The segment is known to reach the plane here, so it is enough that the line pq passes within
    // the three sides, which shows as volumes of one sign. For p (0.2, 0.2, -1), q (0.2, 0.2, 1)
    // and the triangle (0,0,0), (1,0,0), (0,1,0) they are 0.4, 1.2 and 0.4: a hit.
    const double s1 = Orient(p, q, a, b), s2 = Orient(p, q, b, c), s3 = Orient(p, q, c, a);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

namespace {

class CheckHooks : public tetkit::Hooks {
public:
    ~CheckHooks() override { m_Arrays.ReleaseAll(); }
    bool Interrupted() override { return cmdC_WIP::Get().Interrupted(); }
    tetkit::Allocator& Arrays() override { return m_Arrays; }

private:
    tetkit::PlainAllocator m_Arrays;
};

const char* FaultText(tetkit::FaultCode code) {
    switch (code) {
        case tetkit::kFaultFlatTriangle: return "a triangle of no area";
        case tetkit::kFaultEdge: return "a side not shared by exactly two triangles turned opposite ways";
        case tetkit::kFaultNodeFans: return "a node with several fans of triangles";
        // Reached only when the fault names no triangles; with triangles the caller counts it as a
        // crossing.
        case tetkit::kFaultNodeOnTriangle: return "a repeated node";
        default: return "a fault of its own";
    }
}


// The kits' check names one triangle of a crossing pair: the others it crosses are found here
// (those sharing no node with it whose sides pass through it or it through theirs), so that
// the caller learns both places the surface meets itself.
void AddPartners(const std::vector<double>& xyz, const std::vector<int>& tris, std::vector<int>& named) {
    const auto at = [&](int node) { return &xyz[3 * static_cast<std::size_t>(node)]; };
    const int count = static_cast<int>(tris.size() / 3);
    // Fixed before the loop because `named` grows inside it: partners are added, but not searched
    // for partners of their own.
    const std::size_t first = named.size();
    for (std::size_t i = 0; i < first; ++i) {
        const int* t = &tris[3 * static_cast<std::size_t>(named[i])];
        // The bounding box of the named triangle spares distant triangles the six segment tests
        // below.
        double lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min({at(t[0])[k], at(t[1])[k], at(t[2])[k]});
            hi[k] = std::max({at(t[0])[k], at(t[1])[k], at(t[2])[k]});
        }
        for (int u = 0; u < count; ++u) {
            const int* v = &tris[3 * static_cast<std::size_t>(u)];
            bool shares = false, apart = false;
            // This also rules out the named triangle itself, which shares all its nodes with
            // itself.
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) shares = shares || t[a] == v[b];
            for (int k = 0; k < 3 && !apart; ++k)
                apart = std::max({at(v[0])[k], at(v[1])[k], at(v[2])[k]}) < lo[k] ||
                        std::min({at(v[0])[k], at(v[1])[k], at(v[2])[k]}) > hi[k];
            if (shares || apart) continue;
            bool hit = false;
            // Both directions are tried, since one triangle can be pierced by a side of the other
            // while its own sides hit nothing.
            for (int k = 0; k < 3 && !hit; ++k)
                hit = tet_SegmentHitsTriangle(at(t[k]), at(t[(k + 1) % 3]), at(v[0]), at(v[1]), at(v[2])) ||
                      tet_SegmentHitsTriangle(at(v[k]), at(v[(k + 1) % 3]), at(t[0]), at(t[1]), at(t[2]));
            // Two named triangles may add the same partner, or each other; the caller removes the
            // repeats.
            if (hit) named.push_back(u);
        }
    }
}

}  // namespace

tet_CrossingCheck tet_CheckCrossings(const std::vector<double>& xyz, const std::vector<int>& triangles) {
    tet_CrossingCheck out;
    if (xyz.size() % 3 != 0 || triangles.size() % 3 != 0) {
        out.why = "coordinates or corners not in threes";
        return out;
    }
    tetkit::Surface s;
    s.nodeCount = static_cast<int>(xyz.size() / 3);
    s.xyz = xyz.data();
    s.triangleCount = static_cast<int>(triangles.size() / 3);
    s.triangles = triangles.data();
    tetkit::Options o;
    o.checkOnly = true;
    CheckHooks hooks;
    tetkit::Result r;
    tetkit::Run(s, o, hooks, r);
    const tetkit::FaultCode code = r.fault.code;
    const bool crossing = r.status == tetkit::kSurfaceFault &&
                          (code == tetkit::kFaultEdgeCrossing || code == tetkit::kFaultOverlap ||
                           (code == tetkit::kFaultNodeOnTriangle && r.fault.triangleCount > 0));
    if (r.status == tetkit::kOk) {
        out.outcome = tet_CrossingCheck::kClean;
    } else if (crossing) {
        out.outcome = tet_CrossingCheck::kCrossing;
        out.triangles.assign(r.fault.triangles, r.fault.triangles + r.fault.triangleCount);
        AddPartners(xyz, triangles, out.triangles);
        // Sorting comes first because unique drops only adjacent repeats: 7, 2, 9, 2 becomes 2, 7,
        // 9.
        std::sort(out.triangles.begin(), out.triangles.end());
        out.triangles.erase(std::unique(out.triangles.begin(), out.triangles.end()), out.triangles.end());
    } else {
        switch (r.status) {
            case tetkit::kSurfaceFault:
                out.why = std::string("the surface has ") + FaultText(code);
                out.faultNodes.assign(r.fault.nodes, r.fault.nodes + r.fault.nodeCount);
                out.faultTriangles.assign(r.fault.triangles, r.fault.triangles + r.fault.triangleCount);
                std::sort(out.faultTriangles.begin(), out.faultTriangles.end());
                break;
            case tetkit::kBadInput: out.why = "a corner index out of range, a node no triangle uses or a coordinate not finite"; break;
            case tetkit::kInterrupted: out.why = "interrupted"; break;
            case tetkit::kTimedOut: out.why = "the check ran out of time"; break;
            case tetkit::kEmpty: out.why = "the surface encloses no volume"; break;
            case tetkit::kOutOfMemory: out.why = "out of memory"; break;
            default: out.why = "the check did not finish"; break;
        }
    }
    return out;
}
