// Faceting of a geometric model: the faces, wire coedges and vertices faceted for display and
// meshing at one refinement level, and the edge discretisation handed to the surface meshers.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "aci/impl/aci_ApiBeginEnd.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_caxBodyCheck.h"
#include "aci/impl/aci_caxBodyEdit.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_Face.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Util.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

// Every this many faces a progress milestone names the face being faceted.
constexpr int kFacesPerMilestone = 50;

// The refinement's normal angle of a faceting level (0 for a level the table does not hold).
double LevelTolerance(int level) {
    if (level < 0 || level >= gsl_Util::kFacetLevels) return 0.0;
    return gsl_Util::GetTolerance(gsl_Util::kFacetAngles + level);
}

}  // namespace

void gml_GeometricModel::GenerateFacets(int level, bool progress, bool usePerFacePoints) {
    if (m_BareCopy || !m_Body.body) return;
    const double tolerance = LevelTolerance(level);
    cax_BBox box = GslToCax(m_BBox);
    int refinementStatus = 1;
    bool posted = false;
    {
        aci_ApiBeginEndScope scope;
        try {
            const bool usePoints = usePerFacePoints && m_PerFacePoints.Size() == m_Faces.length();
            refinementStatus = cax_Face_SetRefinementTol(&m_Body, &box, tolerance, level);
            // Not the display's alone: the engine keeps each face's mesh made here, and a later
            // faceting of the face that asks no finer a sag goes on from it (the part job's thin
            // walls facet every face at the element size, its fits the faces they fit). The
            // boxes, areas and points of the faces come from these facets too. Facets made any
            // other way here move the part job's meshes.
            // The engine's meshes of all faces made ahead on the kernel's facet threads; the
            // faces then take them one by one below, the facets the same.
            {
                cax_ENTITY_LIST ahead = cax_CreateEntityList(m_Faces.length());
                for (int i = 0; i < m_Faces.length(); ++i) ahead.items[i] = GetFace(i + 1)->CaxRepresentation().entity;
                cax_Face_PremeshDisplayFacets(&ahead);
                cax_ClearEntityList(&ahead);
            }
            int count = 0;
            for (int i = 0; i < m_Faces.length(); ++i) {
                if (progress && ++count == kFacesPerMilestone) {
                    count = 0;
                    cmdC_WIP::Get().Milestone(atr_String("Faceting face " + std::to_string(i + 1)));
                    posted = true;
                }
                // The face may keep the point it is given: it gets a copy of its own.
                std::unique_ptr<gsl_Point> point(usePoints ? new gsl_Point(m_PerFacePoints.ConstGet(i)) : nullptr);
                GetFace(i + 1)->GetFacets(progress, point.get());
            }
            for (int i = 0; i < m_Coedges.length(); ++i) {
                gml_CoedgeGI* coedge = GetCoedge(i + 1);
                if (coedge->IsWire()) coedge->GetFacets(progress, level);
            }
            // A vertex's facets are its point; its record completes the faceting record of the
            // faces and coedges around it.
            for (int i = 0; i < m_Vertices.length(); ++i) GetVertex(i + 1)->GetFacets();
            cax_Face_DropPremeshedFacets();
        } catch (const std::bad_alloc&) {
            cax_Face_DropPremeshedFacets();
            scope.Fail();
            cax_Face_SetRefinementTol(&m_Body, &box, -1, -1);
            throw;
        } catch (const nex_OutOfMemoryException&) {
            cax_Face_DropPremeshedFacets();
            scope.Fail();
            cax_Face_SetRefinementTol(&m_Body, &box, -1, -1);
            throw;
        } catch (...) {
            // A face that cannot be faceted leaves the others as they are; an interrupt the
            // kernel's checker raised ends the faceting.
            cax_Face_DropPremeshedFacets();
            scope.Fail();
            if (cax_Interrupted()) {
                cax_Face_SetRefinementTol(&m_Body, &box, -1, -1);
                throw;
            }
        }
    }
    if (refinementStatus == 0) m_FacetLevel = level;
    cax_Face_SetRefinementTol(&m_Body, &box, -1, -1);
    if (posted) cmdC_WIP::Get().Milestone(atr_String("   "));
}

void gml_GeometricModel::CleanFacetAttr() { cax_Body_DeleteRefinementAttr(&m_Body); }

void gml_GeometricModel::GenerateCoedgeSMControls(int& count, int*& coedges, int*& integers, double*& reals) const {
    count = 0;
    coedges = nullptr;
    integers = nullptr;
    reals = nullptr;
    cax_ENTITY body = CaxEntity(m_Body);
    cax_ENTITY_LIST listed{nullptr, 0};
    cax_IntArray counts{0, nullptr};
    cax_DoubleArray coords{0, nullptr};
    int n = 0;
    cax_Body_DiscretizeEdges(&body, &n, nullptr, &listed, &counts, &coords);
    try {
        count = n;
        coedges = new int[static_cast<std::size_t>(n > 0 ? n : 0)];
        for (int i = 0; i < n; ++i) {
            const gml_GeometricComponent* gc =
                i < listed.count ? gml_GeometricComponent::GetFromBackPointer(cax_ENTITY{listed.items[i]}, false)
                                 : nullptr;
            coedges[i] = gc ? gc->GetGCIndex() : 0;
        }
        integers = new int[static_cast<std::size_t>(counts.count > 0 ? counts.count : 0)];
        if (counts.count > 0) std::memcpy(integers, counts.items, sizeof(int) * static_cast<std::size_t>(counts.count));
        reals = new double[static_cast<std::size_t>(coords.count > 0 ? coords.count : 0)];
        if (coords.count > 0)
            std::memcpy(reals, coords.values, sizeof(double) * static_cast<std::size_t>(coords.count));
    } catch (...) {
        delete[] coedges;
        delete[] integers;
        delete[] reals;
        coedges = nullptr;
        integers = nullptr;
        reals = nullptr;
        count = 0;
        cax_ClearEntityList(&listed);
        cax_ClearIntArray(&counts);
        cax_ClearDoubleArray(&coords);
        throw;
    }
    cax_ClearEntityList(&listed);
    cax_ClearIntArray(&counts);
    cax_ClearDoubleArray(&coords);
}
