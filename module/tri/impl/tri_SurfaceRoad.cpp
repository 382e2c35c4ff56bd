/*
 * Shares the end steps of a meshing road: an old result is dropped, the size is checked, and the
 * remesher's mesh is packed into arrays that agree on node numbers.
 */
#include "tri/impl/tri_SurfaceRoad.h"

#include <cmath>
#include <limits>

#include "tri/impl/tri_FaceSurface.h"
#include "tri/impl/tri_SurfaceRemesher.h"

bool tri_SurfaceRoad::Start(double size, std::string& why) {
    Drop();
    // Negated so that a NaN size is refused along with zero and negatives.
    if (!(size > 0.0)) {
        why = "the element size is not positive";
        return false;
    }
    return true;
}

void tri_SurfaceRoad::Drop() {
    m_Nodes.clear();
    m_Triangles.clear();
    m_OnBoundary.clear();
    m_Params.clear();
}

bool tri_SurfaceRoad::Finish(const tri_SurfaceRemesher& r, const std::vector<int>& boundary, std::string& why,
                             const tri_FaceSurface* surface, std::vector<int>* renumbered) {
    std::vector<tri_Vec3> packed;
    std::vector<int> renumber;
    Drop();
    r.Pack(packed, m_Triangles, renumber);
    if (m_Triangles.empty()) {
        why = "the remeshed triangulation has no triangles";
        return false;
    }
    for (const tri_Vec3& p : packed) m_Nodes.emplace_back(p[0], p[1], p[2]);
    m_OnBoundary.assign(m_Nodes.size(), 0);
    // If remesher node 5 became node 3, m_OnBoundary[3] is set; a gone node's -1 must not be used
    // as an index.
    for (int n : boundary)
        if (renumber[static_cast<std::size_t>(n)] >= 0) m_OnBoundary[static_cast<std::size_t>(renumber[static_cast<std::size_t>(n)])] = 1;
    if (surface) {
        constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
        bool any = false;
        m_Params.assign(packed.size(), {kNone, kNone});
        // The call stands left of || so that it runs for each node; after it, the first success
        // would leave later nodes at NaN.
        for (std::size_t i = 0; i < packed.size(); ++i)
            any = surface->KnownParameters(packed[i], m_Params[i][0], m_Params[i][1]) || any;
        if (!any) m_Params.clear();
    }
    m_Sign = r.NormalSign();
    m_Smallest = r.SmallestAngle();
    if (renumbered) *renumbered = std::move(renumber);
    return true;
}
