// skc_Sketch: the questions the display and the dialogs ask about which curves make up which
// profile (FindGeomsInProfile) and which curves run on smoothly from one (GetGeomChain). Both
// rebuild the profiles with every edge marked by its curve id and drop them again afterwards.
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxCoedge.h"
#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEntity.h"
#include "cax/impl/cax_Arrays.h"
#include "cax/impl/cax_GslConvert.h"
#include "cax/impl/cax_Point.h"
#include "gml/impl/gml_Construct.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {

constexpr const char* kGeomIdAttribute = "sketch_geom_id";

// The curve id an edge was marked with; false for an unmarked edge.
bool MarkedId(cax_EDGE edge, int& id) {
    return edge.edge && cax_Edge_GetIntegerAttributeValue(&edge, kGeomIdAttribute, &id) == 0;
}

}  // namespace

bool skc_Sketch::FindGeomsInProfile(cow_Map<int, cow_List<int>>& byProfile, const cow_List<int>* ids,
                                    omi_BlkBitVect* forward, cax_PointArray* points,
                                    cax_PointArray* tangents) const {
    auto* self = const_cast<skc_Sketch*>(this);  // the profile list is a cache
    self->DeleteProfiles();
    if (!self->MakeProfiles(false, nullptr, true, true, ids, false) || m_Profiles.count == 0) {
        self->DeleteProfiles();
        return false;
    }
    for (int i = 0; i < m_Profiles.count; ++i) {
        cax_BODY wire = CaxBodyFromEntity(m_Profiles.items[i]);
        cax_ENTITY_LIST coedges{nullptr, 0};
        if (!wire.body || cax_Body_GetWireCoedges(&wire, &coedges) != 0 || coedges.count == 0) {
            cax_ClearEntityList(&coedges);
            continue;
        }
        // One slot per edge, made afresh for each profile: the arrays end up describing the last.
        if (points && tangents) {
            cax_ClearPointArray(points);
            cax_ClearPointArray(tangents);
            *points = cax_CreatePointArray(3 * coedges.count);
            *tangents = cax_CreatePointArray(3 * coedges.count);
        }
        cow_List<int> curveIds;
        for (int k = 0; k < coedges.count; ++k) {
            cax_COEDGE coedge = CaxCoedgeFromEntity(coedges.items[k]);
            cax_EDGE edge{nullptr};
            int id = -1;
            if (cax_Coedge_GetEdge(&coedge, &edge) != 0 || !MarkedId(edge, id)) continue;
            curveIds.Append(id);
            const skc_Geom* curve = ConstGetGeom(id);
            if (forward && curve && curve->ConstGetVertex(0)) {
                cax_Point start{};
                if (cax_Coedge_GetStartPoint(&coedge, &start) == 0 &&
                    CaxToGsl(start).IsOn(curve->ConstGetVertex(0)->GetMidPoint()))
                    forward->Set(id);
            }
            if (points && tangents) {
                double t0 = 0, t1 = 0;
                cax_Point at{};
                cax_Vector along{};
                if (cax_Coedge_GetParamRange(&coedge, &t0, &t1) != 0) continue;
                const double t = t0 + 0.25 * (t1 - t0);
                if (cax_Coedge_EvalPosition(&coedge, &at, t) == 0 && cax_Coedge_EvalTangent(&coedge, &along, t) == 0) {
                    cax_PointArray_Set(points, k, at.x, at.y, at.z);
                    cax_PointArray_Set(tangents, k, along.x, along.y, along.z);
                }
            }
        }
        cax_ClearEntityList(&coedges);
        byProfile.Insert(i, curveIds);
    }
    self->DeleteProfiles();
    return true;
}

cow_List<int> skc_Sketch::GetGeomChain(int geomId) {
    cow_List<int> chain;
    if (m_Profiles.count == 0 && !MakeProfiles(false, nullptr, false, true, nullptr, false)) return chain;
    // All profiles in one body, so that the kernel sees every joint; a failed union leaves the
    // pieces apart rather than failing the question.
    gml_ToolGeometry* united = nullptr;
    for (int i = 1; i <= m_Profiles.count; ++i) {
        gml_ToolGeometry* piece = ProfileToolGeometry(i);
        if (!piece || !piece->OK()) {
            delete piece;
            continue;
        }
        if (!united) {
            united = piece;
            continue;
        }
        cax_BODY tool = piece->GetCaxBody();
        gml_Construct::Boolean(&tool, *united, cax_BOOL_UNION, true, true);
        delete piece;
    }
    if (united) {
        cax_ENTITY whole = CaxEntity(united->GetCaxBody());
        cax_ENTITY_LIST edges{nullptr, 0};
        cax_Entity_GetEdges(&whole, &edges);
        for (int i = 0; i < edges.count; ++i) {
            cax_EDGE edge = CaxEdgeFromEntity(edges.items[i]);
            int id = -1;
            if (!MarkedId(edge, id) || id != geomId) continue;
            cax_ENTITY_LIST found{nullptr, 0};
            if (cax_Edge_SelectEdgeByFeatAngle(&edge, 1.5707963267948966, &found, nullptr) == 0)
                for (int k = 0; k < found.count; ++k) {
                    cax_COEDGE coedge = CaxCoedgeFromEntity(found.items[k]);
                    cax_EDGE of{nullptr};
                    int other = -1;
                    if (cax_Coedge_GetEdge(&coedge, &of) == 0 && MarkedId(of, other)) chain.Append(other);
                }
            cax_ClearEntityList(&found);
            break;
        }
        cax_ClearEntityList(&edges);
        delete united;
    }
    DeleteProfiles();
    return chain;
}
