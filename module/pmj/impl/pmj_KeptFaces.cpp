// The meshes of faces kept from one surface to the next.
#include "pmj/impl/pmj_KeptFaces.h"

#include <algorithm>
#include <unordered_map>

#include "pmj/impl/pmj_DisplayFacets.h"

namespace {

// The face's elements of one kind (corners a element) with their nodes renumbered into xyz.
void Take(const std::vector<int>& elements, const std::vector<int>& faceOf, int corners, int face,
          const std::vector<float>& from, std::unordered_map<int, int>& local, std::vector<float>& xyz,
          std::vector<int>& out) {
    for (std::size_t e = 0; e < faceOf.size(); ++e) {
        if (faceOf[e] != face) continue;
        for (int k = 0; k < corners; ++k) {
            const int n = elements[static_cast<std::size_t>(corners) * e + static_cast<std::size_t>(k)];
            const auto [it, added] = local.emplace(n, static_cast<int>(xyz.size() / 3));
            if (added) xyz.insert(xyz.end(), from.begin() + 3 * n, from.begin() + 3 * n + 3);
            out.push_back(it->second);
        }
    }
}

}  // namespace

void KeptFaces::KeepMeshed(const SurfaceMesh& surface, const std::set<int>& replayed, const Lists& lists) {
    std::set<int> fresh;
    for (const std::vector<int>* of : {&surface.faceOfTriangle, &surface.faceOfQuad})
        for (int f : *of)
            if (!replayed.count(f)) fresh.insert(f);
    auto listed = [](const std::vector<int>& list, int f) { return std::find(list.begin(), list.end(), f) != list.end(); };
    for (int face : fresh) {
        Face kept;
        kept.notes.delaunay = listed(lists.delaunay, face);
        kept.notes.fitted = listed(lists.fitted, face);
        kept.notes.partial = listed(lists.partial, face);
        for (const FaceRoadFailure& r : lists.refusals)
            if (r.face == face) kept.notes.refusals.push_back(r);
        std::unordered_map<int, int> local;
        Take(surface.triangles, surface.faceOfTriangle, 3, face, surface.xyz, local, kept.xyz, kept.triangles);
        Take(surface.quads, surface.faceOfQuad, 4, face, surface.xyz, local, kept.xyz, kept.quads);
        m_Faces[face] = std::move(kept);
    }
}

bool KeptFaces::Replay(int face, SurfaceJoiner& join, SurfaceMesh& surface, FaceRoadNotes& notes) const {
    const auto it = m_Faces.find(face);
    if (it == m_Faces.end()) return false;
    const Face& kept = it->second;
    Join(face, kept.xyz, kept.triangles, kept.quads, join, surface);
    notes = kept.notes;
    return true;
}

void KeptFaces::Join(int face, const std::vector<float>& xyz, const std::vector<int>& triangles,
                     const std::vector<int>& quads, SurfaceJoiner& join, SurfaceMesh& surface) {
    // The joiner keys nodes by their single-precision point, so a kept node comes back as the
    // same node its neighbours (kept or meshed again on the same seeds) stand at, and the nodes
    // of a face made apart come in as they would have made here.
    std::vector<int> ids(xyz.size() / 3);
    for (std::size_t n = 0; n < ids.size(); ++n) {
        const double p[3] = {xyz[3 * n], xyz[3 * n + 1], xyz[3 * n + 2]};
        ids[n] = join.Node(p);
    }
    for (int n : triangles) surface.triangles.push_back(ids[static_cast<std::size_t>(n)]);
    surface.faceOfTriangle.insert(surface.faceOfTriangle.end(), triangles.size() / 3, face);
    for (int n : quads) surface.quads.push_back(ids[static_cast<std::size_t>(n)]);
    surface.faceOfQuad.insert(surface.faceOfQuad.end(), quads.size() / 4, face);
}
