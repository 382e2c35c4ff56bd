// The sides two faces' meshes share inside both, parted onto the faces.
#include "pmj/impl/pmj_FacesOnEachOther.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "app/gsl/gsl_Point.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

using Side = std::pair<int, int>;
// The ends go low first, so both triangles on a side find it under one key though they run it
// opposite ways: 7 to 3 and 3 to 7 both give {3, 7}.
Side SideOf(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

// The triangles on each side, kept as triangles are split.
class SideIndex {
public:
    explicit SideIndex(const std::vector<int>& triangles) {
        for (std::size_t t = 0; 3 * t + 2 < triangles.size(); ++t) Add(triangles, static_cast<int>(t));
    }
    void Add(const std::vector<int>& triangles, int t) {
        for (int k = 0; k < 3; ++k) m_On[SideOf(Corner(triangles, t, k), Corner(triangles, t, k + 1))].push_back(t);
    }
    // Finds the triangle's entries by its present corners, so it has to run before they are
    // overwritten.
    void Remove(const std::vector<int>& triangles, int t) {
        for (int k = 0; k < 3; ++k) {
            std::vector<int>& on = m_On[SideOf(Corner(triangles, t, k), Corner(triangles, t, k + 1))];
            on.erase(std::remove(on.begin(), on.end(), t), on.end());
        }
    }
    std::vector<int> On(const Side& side) const {
        const auto it = m_On.find(side);
        return it == m_On.end() ? std::vector<int>{} : it->second;
    }
    // The corner number wraps round, so callers may pass k + 1 or k + 2 without a check.
    static int Corner(const std::vector<int>& triangles, int t, int k) {
        return triangles[3 * static_cast<std::size_t>(t) + static_cast<std::size_t>(k % 3)];
    }

private:
    std::map<Side, std::vector<int>> m_On;
};

gsl_Point NodePoint(const std::vector<float>& xyz, int n) {
    const std::size_t i = 3 * static_cast<std::size_t>(n);
    return gsl_Point(xyz[i], xyz[i + 1], xyz[i + 2]);
}

}  // namespace

// Finds the sides that lie inside two faces at once, by counting each face's triangles on a side
// by direction. If faces 2 and 5 each run side 4-9 once up and once down, the result holds {4, 9,
// 2, 5}.
std::vector<SideInsideTwoFaces> SidesInsideTwoFaces(const std::vector<int>& triangles, const std::vector<int>& faceOf) {
    // side -> face -> (triangles running it low to high, the others)
    std::map<Side, std::map<int, std::pair<int, int>>> uses;
    for (std::size_t t = 0; t < faceOf.size() && 3 * t + 2 < triangles.size(); ++t)
        for (std::size_t k = 0; k < 3; ++k) {
            const int a = triangles[3 * t + k], b = triangles[3 * t + (k + 1) % 3];
            auto& run = uses[SideOf(a, b)][faceOf[t]];
            (a < b ? run.first : run.second) += 1;
        }
    std::vector<SideInsideTwoFaces> out;
    for (const auto& [side, faces] : uses) {
        if (faces.size() != 2) continue;
        bool inside = true;
        // On an ordinary edge between two faces each face has one triangle, so one of its counts
        // is 0 and the side is passed over.
        for (const auto& [face, run] : faces) inside = inside && run.first == 1 && run.second == 1;
        if (inside) out.push_back({side.first, side.second, faces.begin()->first, faces.rbegin()->first});
    }
    return out;
}

// Gives each shared side a new node on one of its two faces, splitting that face's two triangles
// there; the other face keeps the side as it was. The surface is changed in place.
int PartFacesOnEachOther(gml_GeometricModel& model, SurfaceMesh& surface) {
    const std::vector<SideInsideTwoFaces> sides = SidesInsideTwoFaces(surface.triangles, surface.faceOfTriangle);
    if (sides.empty()) return 0;
    const std::set<int> withQuads(surface.faceOfQuad.begin(), surface.faceOfQuad.end());
    // The least distance scales with the model: a diagonal of 1000 gives 0.001.
    const double apart = 1e-6 * surface.Diagonal();
    SideIndex index(surface.triangles);
    int split = 0;
    // The list stays usable while triangles are split: a split moves some sides to an added
    // triangle of the same face, and the index follows.
    for (const SideInsideTwoFaces& s : sides) {
        if (withQuads.count(s.faceA) || withQuads.count(s.faceB)) continue;
        const gsl_Point pa = NodePoint(surface.xyz, s.a), pb = NodePoint(surface.xyz, s.b);
        const gsl_Point middle((pa.X() + pb.X()) / 2, (pa.Y() + pb.Y()) / 2, (pa.Z() + pb.Z()) / 2);
        // The face the middle stands farther from, with its foot there.
        int face = 0;
        // Starting at the threshold leaves face at 0 when neither foot is farther than that, and
        // the side is then left alone.
        double farthest = apart;
        gsl_Point foot;
        for (int f : {s.faceA, s.faceB}) {
            const gml_FaceGI* g = f >= 1 && f <= model.NumberOfFaces() ? model.GetFace(f) : nullptr;
            gsl_Point on;
            if (!g || !g->ProjectOntoFace(middle, on)) continue;
            const double d = middle.GetDistance(on);
            if (std::isfinite(d) && d > farthest) farthest = d, face = f, foot = on;
        }
        if (face == 0) continue;
        std::vector<int> mine;
        for (int t : index.On(SideOf(s.a, s.b)))
            if (surface.faceOfTriangle[static_cast<std::size_t>(t)] == face) mine.push_back(t);
        // Both triangles of the face must take the new node, or one would keep the undivided side
        // beside the other's two halves.
        if (mine.size() != 2) continue;
        // Taken before the coordinates are appended, the node count is the new node's number, and
        // the existing numbers stay valid.
        const int m = surface.Nodes();
        surface.xyz.insert(surface.xyz.end(), {static_cast<float>(foot.X()), static_cast<float>(foot.Y()),
                                               static_cast<float>(foot.Z())});
        for (int t : mine) {
            // The triangle p q r with the side as p q: p m r stays t, m q r is added.
            int k = 0;
            while (k < 3 && SideOf(SideIndex::Corner(surface.triangles, t, k), SideIndex::Corner(surface.triangles, t, k + 1)) !=
                                SideOf(s.a, s.b))
                ++k;
            const int p = SideIndex::Corner(surface.triangles, t, k), q = SideIndex::Corner(surface.triangles, t, k + 1),
                      r = SideIndex::Corner(surface.triangles, t, k + 2);
            index.Remove(surface.triangles, t);
            const std::size_t at = 3 * static_cast<std::size_t>(t);
            // With p q r = 4 9 12 and m = 50 the halves are 4 50 12 and 50 9 12, both turning as
            // the whole did.
            surface.triangles[at] = p, surface.triangles[at + 1] = m, surface.triangles[at + 2] = r;
            index.Add(surface.triangles, t);
            const int added = surface.Triangles();
            surface.triangles.insert(surface.triangles.end(), {m, q, r});
            // Keeps the face list in step with the triangles, one entry for each.
            surface.faceOfTriangle.push_back(face);
            index.Add(surface.triangles, added);
        }
        ++split;
    }
    // Counts sides, not triangles: each one split adds one node and two triangles.
    return split;
}
