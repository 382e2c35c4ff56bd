#include "tri/impl/tri_FreeFaceMesher.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/nex/nex_Exception.h"
#include "app/uti/uti_InterruptedException.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_ClosedFaceRoad.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_ParamPlaneRoad.h"
#include "tri/impl/tri_PolarFaceRoad.h"
#include "tri/impl/tri_SeamBandRoad.h"

bool tri_FreeFaceMesher::Mesh(double size, std::string& why) {
    m_Params.clear();
    m_Nodes.clear();
    m_Triangles.clear();
    m_OnBoundary.clear();
    if (!m_Face) {
        why = "no face";
        return false;
    }
    if (!(size > 0.0) || !std::isfinite(size)) {
        why = "the element size must be a positive number";
        return false;
    }
    std::string closedWhy;
    try {
        // A face with no boundary of its own (a whole sphere, a whole torus) is meshed in pieces
        // cut across its turn; the other roads are tried only when that fails.
        if (tri_ClosedFaceRoad::Applies(m_Face, size)) {
            tri_ClosedFaceRoad closed(m_Face, size, m_Sag);
            closed.SetSmallestSize(m_Smallest);
            if (closed.Run(m_Nodes, m_Triangles, m_OnBoundary, closedWhy)) return true;
        }
        // A singular point has no place in the parameter plane: such a face is meshed in its
        // polar plane about the point.
        if (m_Face->HasSingularity()) {
            tri_PolarFaceRoad apex(m_Face, size, m_Sag, m_Seeds);
            apex.SetSmallestSize(m_Smallest);
            if (apex.Run(m_Nodes, m_Triangles, m_OnBoundary, why)) return true;
        } else {
            tri_ParamPlaneRoad road(m_Face, size, m_Sag, m_Area, &m_Seeds, m_OneClaimPerPlace, m_Smallest);
            road.SetSizeLimit(m_Limit);
            if (road.Run(m_Nodes, m_Triangles, m_OnBoundary, m_Params, why)) return true;
            // A boundary whose points could not all be put at their places may go when each
            // place takes only its nearest point.
            const bool plane = why.rfind("the face cannot be triangulated in its parameter plane", 0) == 0;
            m_Params.clear();
            if (!plane && !m_OneClaimPerPlace) {
                m_Nodes.clear(), m_Triangles.clear(), m_OnBoundary.clear();
                tri_ParamPlaneRoad claimed(m_Face, size, m_Sag, m_Area, &m_Seeds, true, m_Smallest);
                claimed.SetSizeLimit(m_Limit);
                std::string again;
                if (claimed.Run(m_Nodes, m_Triangles, m_OnBoundary, m_Params, again)) return true;
            }
            // A face closed round its surface without a seam is meshed in its band cut along a
            // seam and round its turn, the better of the two kept (the unrolled band keeps a
            // wall's lengths, the conformal turn its angles where its radius changes along it);
            // one that reaches its surface's singular point unflagged (its parameter plane then
            // too distorted, or needing a seam split) round that point.
            if (plane) {
                std::vector<gsl_Point> bandNodes;
                std::vector<std::array<int, 3>> bandTriangles;
                std::vector<char> bandBoundary;
                std::string band, ring;
                tri_SeamBandRoad cut(m_Face, size, m_Sag, m_Seeds);
                cut.SetSmallestSize(m_Smallest);
                bool banded = false;
                try {
                    banded = cut.Run(bandNodes, bandTriangles, bandBoundary, band);
                } catch (const nex_Exception& e) {
                    band = std::string("the triangle refiner failed in the band cut along a seam: ") + e.AsString().CStr();
                }
                m_Nodes.clear(), m_Triangles.clear(), m_OnBoundary.clear();
                tri_PolarFaceRoad polar(m_Face, size, m_Sag, m_Seeds);
                polar.SetSmallestSize(m_Smallest);
                const bool turned = polar.Run(m_Nodes, m_Triangles, m_OnBoundary, ring);
                if (banded && (!turned || tri_SmallestAngle(bandNodes, bandTriangles) >= tri_SmallestAngle(m_Nodes, m_Triangles))) {
                    m_Nodes.swap(bandNodes), m_Triangles.swap(bandTriangles), m_OnBoundary.swap(bandBoundary);
                    return true;
                }
                if (turned) return true;
                why += "; " + band + "; " + ring;
            }
        }
    } catch (const uti_InterruptedException&) {
        m_Params.clear();
        m_Nodes.clear();
        m_Triangles.clear();
        m_OnBoundary.clear();
        throw;
    } catch (const nex_Exception& e) {
        const std::string text = e.AsString().CStr();
        why = "the triangle refiner failed" + (text.empty() ? std::string() : ": " + text);
    }
    if (!closedWhy.empty()) why = closedWhy + "; " + why;
    m_Params.clear();
    m_Nodes.clear();
    m_Triangles.clear();
    m_OnBoundary.clear();
    return false;
}
