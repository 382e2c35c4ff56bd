// Where a surface crosses itself because the part's own faces touch.
#include "pmj/impl/pmj_FaceContacts.h"

#include <algorithm>
#include <map>
#include <set>

#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Point.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// At most this many points are projected onto faces: the check names at most a few score
// crossing triangles, so this bounds the kernel's work on a surface of many like crossings.
constexpr int kMostProjections = 4000;

gsl_Point Node(const std::vector<float>& xyz, int n) {
    const auto i = 3 * static_cast<std::size_t>(n);
    return {xyz[i], xyz[i + 1], xyz[i + 2]};
}

}  // namespace

std::pair<int, int> FacesTouchingAtCrossings(gml_GeometricModel& model, const std::vector<float>& xyz,
                                             const std::vector<int>& triangles, const std::vector<int>& faceOf,
                                             const std::vector<int>& crossing, double gap) {
    const auto count = static_cast<int>(std::min(triangles.size() / 3, faceOf.size()));
    auto corner = [&](int t, int k) { return triangles[3 * static_cast<std::size_t>(t) + static_cast<std::size_t>(k)]; };
    std::vector<int> named;
    for (int t : crossing)
        if (t >= 0 && t < count) named.push_back(t);
    // The faces whose meshes hold each corner of the named triangles: a corner on an edge or a
    // vertex the faces share is a node of both, and lies on both by right.
    std::map<int, std::set<int>> facesOfNode;
    for (int t : named)
        for (int k = 0; k < 3; ++k) facesOfNode[corner(t, k)];
    for (int t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k) {
            const auto it = facesOfNode.find(corner(t, k));
            if (it != facesOfNode.end()) it->second.insert(faceOf[static_cast<std::size_t>(t)]);
        }
    std::vector<gsl_BBox> boxes;
    for (int t : named) {
        gsl_BBox box;
        for (int k = 0; k < 3; ++k) box.Add(Node(xyz, corner(t, k)));
        boxes.push_back(box.Enlarge(gap));
    }
    std::map<std::pair<int, int>, bool> onFace;  // by node and face: the node lies on the face
    int projections = 0;
    for (std::size_t i = 0; i < named.size(); ++i) {
        const int a = faceOf[static_cast<std::size_t>(named[i])];
        for (std::size_t j = 0; j < named.size(); ++j) {
            const int b = faceOf[static_cast<std::size_t>(named[j])];
            if (a == b || !boxes[i].Intersect(boxes[j])) continue;
            const gml_FaceGI* other = model.GetFace(b);
            if (!other) continue;
            for (int k = 0; k < 3; ++k) {
                const int node = corner(named[i], k);
                if (facesOfNode[node].count(b)) continue;
                const auto known = onFace.find({node, b});
                bool on = known != onFace.end() && known->second;
                if (known == onFace.end()) {
                    if (projections++ >= kMostProjections) return {0, 0};
                    const gsl_Point p = Node(xyz, node);
                    gsl_Point foot;
                    on = other->ProjectOntoFace(p, foot) && p.GetDistance(foot) <= gap;
                    onFace[{node, b}] = on;
                }
                if (on) return {std::min(a, b), std::max(a, b)};
            }
        }
    }
    return {0, 0};
}

void FacePairsAtCrossings(const std::vector<double>& xyz, const std::vector<int>& triangles,
                          const std::vector<int>& faceOf, const std::vector<int>& crossing,
                          std::set<std::pair<int, int>>& pairs) {
    const auto count = static_cast<int>(std::min(triangles.size() / 3, faceOf.size()));
    std::vector<int> named;
    std::vector<gsl_BBox> boxes;
    for (int t : crossing) {
        if (t < 0 || t >= count) continue;
        gsl_BBox box;
        for (int k = 0; k < 3; ++k) {
            const auto i = 3 * static_cast<std::size_t>(triangles[3 * static_cast<std::size_t>(t) + static_cast<std::size_t>(k)]);
            box.Add(gsl_Point(xyz[i], xyz[i + 1], xyz[i + 2]));
        }
        named.push_back(t);
        boxes.push_back(box);
    }
    for (std::size_t i = 0; i < named.size(); ++i)
        for (std::size_t j = i + 1; j < named.size(); ++j) {
            const int a = faceOf[static_cast<std::size_t>(named[i])], b = faceOf[static_cast<std::size_t>(named[j])];
            if (a != b && boxes[i].Intersect(boxes[j])) pairs.insert({std::min(a, b), std::max(a, b)});
        }
}
