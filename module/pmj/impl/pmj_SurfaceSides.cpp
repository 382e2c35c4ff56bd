// Whether a triangle surface is closed, and where it is pinched rather than open.
#include "pmj/impl/pmj_SurfaceSides.h"

#include <algorithm>
#include <map>
#include <utility>

SurfaceSides CheckSurfaceSides(const std::vector<int>& triangles, const std::vector<int>& faceOf) {
    // By side (low node, high node): each triangle on it, and whether it runs low to high.
    std::map<std::pair<int, int>, std::vector<std::pair<int, bool>>> sides;
    for (std::size_t t = 0; t < faceOf.size() && 3 * t + 2 < triangles.size(); ++t)
        for (std::size_t k = 0; k < 3; ++k) {
            const int a = triangles[3 * t + k], b = triangles[3 * t + (k + 1) % 3];
            sides[{std::min(a, b), std::max(a, b)}].push_back({static_cast<int>(t), a < b});
        }
    SurfaceSides out;
    for (const auto& [side, uses] : sides) {
        if (uses.size() == 2) continue;
        // Pinched: an even count of four or more, of as many faces, half running each way.
        std::set<int> faces;
        std::size_t along = 0;
        for (const auto& [t, up] : uses) {
            faces.insert(faceOf[static_cast<std::size_t>(t)]);
            along += up ? 1 : 0;
        }
        const bool pinched = uses.size() >= 4 && uses.size() % 2 == 0 && faces.size() == uses.size() && 2 * along == uses.size();
        (pinched ? out.pinchedFaces : out.openFaces).insert(faces.begin(), faces.end());
    }
    return out;
}
