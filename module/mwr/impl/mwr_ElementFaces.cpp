/*
 * Matches element faces by their corner nodes: a face becomes a key of sorted node indices, so two
 * elements that list the same face in another order or direction meet at one hash entry. To find
 * solid faces under a surface, the surface elements are hashed first with a group number and each
 * solid face is then looked up. To find the skin, the solid faces are counted by key. Mid-side
 * nodes stay out of the keys.
 */
#include "mwr/impl/mwr_ElementFaces.h"

#include <algorithm>
#include <unordered_map>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "app/shp/shp_Topology.h"
#include "mwr/impl/mwr_ExportMesh.h"

namespace {

using Key = std::array<int, 4>;  // sorted corners, -1 first for a triangle

// Mixes the four indices by xor and multiply. The result depends on their order, so a key has to
// be sorted before it is hashed or compared.
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::size_t h = 1469598103934665603ull;
        for (int v : k) h = (h ^ static_cast<std::size_t>(static_cast<unsigned>(v))) * 1099511628211ull;
        return h;
    }
};

Key Sorted(const int* corners, int count) {
    // The corners fill the end of the key. With non-negative node indices the unused -1 stays
    // first after sorting, so a triangle cannot equal a quad: corners 7, 2, 5 give {-1, 2, 5, 7}.
    // count must not exceed 4.
    Key k{-1, -1, -1, -1};
    std::copy(corners, corners + count, k.begin() + (4 - count));
    std::sort(k.begin(), k.end());
    return k;
}

template <class F>
void ForEachClass(const mwr_ExportMesh& mesh, int dim, F&& f) {
    const bme_ElementData& elements = mesh.Record().GetElementData();
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        // Classes without a shape, of another dimension or without elements are passed over, so f
        // may use GetShape() without a null test.
        if (cls->GetShape() && cls->GetShape()->GetDimension() == dim && cls->GetNumElems() > 0) f(*cls);
    }
}

template <class F>
void ForEachSolidFace(const mwr_ExportMesh& mesh, F&& f) {
    ForEachClass(mesh, 3, [&](const bme_ElementClass& cls) {
        const shp_Topology* shape = cls.GetShape();
        for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
            const int* row = cls.GetElemConnectivity(i);
            for (int face = 0; face < shape->GetNumFaces(); ++face) {
                int corners[4];
                const int count = shape->NumFaceCorners(face);
                for (int k = 0; k < count; ++k) corners[k] = row[shape->FaceCorner(face, k)];
                // The element number is the class's first index plus i, an index into the whole
                // mesh, so pairs from different classes stay distinct.
                f(static_cast<int>(cls.GetFirstElemIndex() + i), face, Sorted(corners, count));
            }
        }
    });
}

}  // namespace

// Keeps the corners in the shape's order, unlike Sorted, so the face's orientation survives. For a
// triangle corners[3] is left untouched; read only the first count entries.
int mwr_SolidFaceCorners(const mwr_ExportMesh& mesh, unsigned element, int face, std::array<int, 4>& corners) {
    const bme_ElementClass* cls = mesh.Record().GetElementData().GetElemClass(element);
    const shp_Topology* shape = cls->GetShape();
    const int* row = mesh.Record().GetElementData().GetElemConnectivity(element);
    const int count = shape->NumFaceCorners(face);
    for (int k = 0; k < count; ++k) corners[k] = row[shape->FaceCorner(face, k)];
    return count;
}

namespace {

// For each group, the solid faces under the surface elements given that group (-1: none).
std::vector<std::vector<std::pair<int, int>>> SolidFacesUnder(const mwr_ExportMesh& mesh, const std::vector<int>& groupOf,
                                                               std::size_t groups) {
    std::vector<std::vector<std::pair<int, int>>> out(groups);
    std::unordered_map<Key, int, KeyHash> surface;
    ForEachClass(mesh, 2, [&](const bme_ElementClass& cls) {
        const int corners = cls.GetShape()->GetNumCorners();
        for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
            const int group = groupOf[cls.GetFirstElemIndex() + i];
            if (group < 0) continue;
            const int* row = cls.GetElemConnectivity(i);
            // emplace keeps the first entry, so where two surface elements have the same corners
            // the group of the earlier one stands.
            surface.emplace(Sorted(row, corners), group);
            // Tetrahedra under a quad stand on its two halves, split along either diagonal.
            if (corners == 4)
                for (int k = 0; k < 4; ++k) {
                    // The four wrap-around triples cover both diagonals: for corners a, b, c, d
                    // they are abc and cda (split along ac), bcd and dab (split along bd).
                    const int half[3] = {row[k], row[(k + 1) % 4], row[(k + 2) % 4]};
                    surface.emplace(Sorted(half, 3), group);
                }
        }
    });
    // With no surface key to match, the walk over all solid faces is skipped.
    if (surface.empty()) return out;
    ForEachSolidFace(mesh, [&](int element, int face, const Key& key) {
        if (auto it = surface.find(key); it != surface.end()) out[static_cast<std::size_t>(it->second)].emplace_back(element, face);
    });
    return out;
}

}  // namespace

std::vector<std::vector<std::pair<int, int>>> mwr_SolidFacesByEntity(const mwr_ExportMesh& mesh) {
    std::vector<int> groupOf(mesh.NumElements());
    // Solids get a group here too, but SolidFacesUnder reads the groups of two-dimensional
    // elements only. The group is the entity index, so the result is indexed like Entities().
    for (unsigned e = 0; e < mesh.NumElements(); ++e) groupOf[e] = mesh.ElementEntity(e);
    return SolidFacesUnder(mesh, groupOf, mesh.Entities().size());
}

std::vector<std::pair<int, int>> mwr_SolidFacesUnder(const mwr_ExportMesh& mesh, const std::vector<int>& surfaceElements) {
    // Group 0 marks the chosen elements and -1 all others. Repeated indices have no further
    // effect, and indices outside the mesh are ignored.
    std::vector<int> groupOf(mesh.NumElements(), -1);
    for (int e : surfaceElements)
        if (e >= 0 && unsigned(e) < mesh.NumElements()) groupOf[unsigned(e)] = 0;
    return SolidFacesUnder(mesh, groupOf, 1)[0];
}

// A face belongs to the skin when its key occurs exactly once among the solids. seen holds the
// first owner of each key, which is the only owner when the count is 1.
std::vector<std::pair<int, int>> mwr_SkinFaces(const mwr_ExportMesh& mesh) {
    std::unordered_map<Key, std::pair<int, int>, KeyHash> seen;
    std::unordered_map<Key, int, KeyHash> count;
    ForEachSolidFace(mesh, [&](int element, int face, const Key& key) {
        if (++count[key] == 1) seen.emplace(key, std::make_pair(element, face));
    });
    std::vector<std::pair<int, int>> out;
    for (const auto& [key, n] : count)
        if (n == 1) out.push_back(seen[key]);
    // The hash map yields faces in no defined order; sorting by element, then face makes the
    // result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}
