// The fit's target sizes: the boundary nodes' from the seeds, the inside's at the element size,
// held on curved faces to the seeds' sag limit or to the refiner's curvature limit.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "gml/impl/gml_FaceGI.h"
#include "pmj/impl/pmj_FaceMesherFitter.h"
#include "pmj/impl/pmj_PartJobImpl.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_MeshRefiner.h"

// The faces' insides round a bend follow the part seed's own relative sag.
static_assert(kPartSeedSag == tri_kSeedRelativeSag);

namespace pmj_fit {

bool Fitter::ConstantRadius(double& radius) const {
    gsl_Point centre;
    switch (m_Face.Type()) {
        case 2: {
            gsl_Vector axis, major;
            double ratio = 0.0, sine = 0.0, cosine = 0.0;
            if (!m_Face.GetConeSurfaceData(centre, axis, major, ratio, sine, cosine)) return false;
            if (std::fabs(sine) > 1e-9 || ratio != 1.0) return false;
            radius = major.Length();
            break;
        }
        case 3:
            if (!m_Face.GetSphereSurfaceData(centre, radius)) return false;
            break;
        case 4: {
            gsl_Vector axis;
            double major = 0.0;
            if (!m_Face.GetTorusSurfaceData(centre, axis, major, radius)) return false;
            break;
        }
        default: return false;
    }
    radius = std::fabs(radius);
    return radius > 0.0;
}

void Fitter::AssignSizes() {
    bgm_TriMesh* mesh = r.BackgroundMesh();
    std::vector<double> sum(static_cast<std::size_t>(r.LastNode() + 1), 0.0);
    std::vector<int> count(sum.size(), 0);
    for (int e = 0; e <= r.LastElement(); ++e) {
        if (!r.Element(e)) continue;
        for (int k = 0; k < 3; ++k) {
            if (mesh->AdjElem(e, k) >= 0) continue;
            const int a = r.ElemNode(e, k), b = r.ElemNode(e, (k + 1) % 3);
            const double len = r.NodeCoord(a).GetDistance(r.NodeCoord(b));
            sum[a] += len, sum[b] += len;
            ++count[a], ++count[b];
        }
    }
    for (int n = 0; n <= r.LastNode(); ++n) {
        if (!r.Node(n)) continue;
        if (count[n] > 0) {
            r.SetNodeType(n, bgm_BOUNDARY_NODE);
            r.SetFixedNode(n, true);
            const auto known = m_BoundarySize.find(n);
            r.SetElemSize(n, std::min(m_Size, known != m_BoundarySize.end() ? known->second : sum[n] / count[n]));
        } else if (r.ElemSize(n) <= 0.0 || r.ElemSize(n) > m_Size) {
            r.SetElemSize(n, 0.0);
        }
    }
    r.AssignSizesToInteriorNodes(m_Size, true);
    // Curved faces: every target size held to the side whose sag is the seeds' limit (so the
    // inside follows the curvature as the edges do); faces of no constant radius get the
    // refiner's own local curvature limit inside.
    double radius = 0.0;
    if (!r.Planar()) {
        if (ConstantRadius(radius)) {
            // A face that turns round (a ball, a pin) is held to the seeds' side round its
            // bend as well, which its edges need not carry.
            std::vector<gsl_Point> boundary;
            for (int n = 0; m_Smallest > 0.0 && n <= r.LastNode(); ++n)
                if (r.Node(n) && count[n] > 0) boundary.push_back(r.NodeCoord(n));
            double cap = std::sqrt(8.0 * radius * m_Sag * m_Size);
            if (m_Smallest > 0.0 && tri_TurnsRound(&m_Face, boundary))
                cap = std::min(cap, tri_RoundSide(1.0 / radius, m_Smallest));
            for (int n = 0; n <= r.LastNode(); ++n)
                if (r.Node(n) && r.ElemSize(n) > cap) r.SetElemSize(n, cap);
        } else {
            r.AdjustSizesByCurvature();
            // The refiner's own limit ties the side to the radius alone; a thin wall's sag
            // limit (tighter than the part's) holds too, by the face's largest principal
            // curvature at each node (a revolved spline bends most round its axis, which the
            // start facets may span in a few sides).
            for (int n = 0; m_Sag < kPartSeedSag && n <= r.LastNode(); ++n) {
                if (!r.Node(n) || r.ElemSize(n) <= 0.0) continue;
                // At the parameters the refiner's curvature limit just looked up (a search
                // over a spline of many poles for each node was most of such a fit's time).
                double k1 = 0.0, k2 = 0.0, u = 0.0, v = 0.0;
                if (&m_Face == r.Face() && r.NodeParameters(n, u, v))
                    m_Face.EvalPrincipalCurvatureAtUV(u, v, k1, k2);
                else
                    m_Face.EvalPrincipalCurvature(r.NodeCoord(n), k1, k2);
                const double bend = std::max(std::fabs(k1), std::fabs(k2));
                if (!std::isfinite(bend) || !(bend > 0.0)) continue;
                const double cap = std::sqrt(8.0 * m_Sag * m_Size / bend);
                if (r.ElemSize(n) > cap) r.SetElemSize(n, cap);
            }
        }
    }
}

}  // namespace pmj_fit
