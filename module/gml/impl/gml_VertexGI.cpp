#include "gml/impl/gml_VertexGI.h"

#include <vector>

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "aci/impl/aci_caxVertex.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CoedgeGI.h"

gml_VertexGI::gml_VertexGI(gml_GeometricModel& model, cax_ENTITY entity) : gml_GeometricComponent(model, entity) {}

gml_VertexGI::~gml_VertexGI() = default;

gml_GeometricComponent* gml_VertexGI::Clone(gml_GeometricModel& model, cax_ENTITY entity) const {
    return FinishClone(new gml_VertexGI(model, entity));
}

void gml_VertexGI::GetCoords(gsl_Point& p) const {
    cax_VERTEX v = CaxVertexFromEntity(CaxRepresentation().entity);
    cax_Point out{0, 0, 0};
    if (v.vertex) cax_Vertex_GetPoint(&v, &out);
    p.Set(out.x, out.y, out.z);
}

int gml_VertexGI::CountCircuits() const {
    cax_VERTEX v = CaxVertexFromEntity(CaxRepresentation().entity);
    int n = 0;
    if (v.vertex && cax_Vertex_CountCircuits(&v, &n) != 0) n = 0;
    return n;
}

cax_DisplayMesh* gml_VertexGI::GetFacets(bool recompute) {
    cax_ENTITY self = CaxRepresentation();
    if (!self.entity) return nullptr;
    int state = 0, attempted = 0;
    void* held = nullptr;
    cax_Face_FacetingIsValid(&self, &state, &attempted, &held);
    if (cax_DisplayMesh* mine = GetDisplayMesh()) {
        if (held != mine) {
            if (held) cax_Assert(0);
            RemoveFacets();
        } else if (!recompute) {
            return mine;
        } else {
            RemoveFacets();
        }
    }
    cax_VERTEX v = CaxVertexFromEntity(self.entity);
    cax_DisplayMesh* mesh = nullptr;
    cax_Vertex_GetVertexFacets(&v, &mesh);
    if (!mesh) return nullptr;
    if (cax_Face_SetFacetingValid(&self, mesh) != 0) {
        cax_DisplayMesh_Delete(mesh);
        return nullptr;
    }
    SetDisplayMesh(mesh);
    return mesh;
}

const gml_CoedgeGI** gml_VertexGI::Coedges(int& n) const {
    n = 0;
    cax_VERTEX v = CaxVertexFromEntity(CaxRepresentation().entity);
    if (!v.vertex) return nullptr;
    cax_ENTITY_LIST edges{nullptr, 0};
    cax_Vertex_GetEdges(&v, &edges);
    std::vector<const gml_CoedgeGI*> found;
    for (int i = 0; i < edges.count; ++i) {
        cax_EDGE e = CaxEdgeFromEntity(edges.items[i]);
        cax_ENTITY_LIST coedges{nullptr, 0};
        cax_Edge_GetCoedges(&e, &coedges);
        for (int k = 0; k < coedges.count; ++k) {
            const auto* c = dynamic_cast<const gml_CoedgeGI*>(GetFromBackPointer(CaxEntity(coedges.items[k]), false));
            bool seen = false;
            for (const gml_CoedgeGI* f : found) seen = seen || f == c;
            if (c && !seen) found.push_back(c);
        }
        cax_ClearEntityList(&coedges);
    }
    cax_ClearEntityList(&edges);
    if (found.empty()) return nullptr;
    auto** array = static_cast<const gml_CoedgeGI**>(mem_Malloc(sizeof(gml_CoedgeGI*) * found.size()));
    for (std::size_t i = 0; i < found.size(); ++i) array[i] = found[i];
    n = static_cast<int>(found.size());
    return array;
}
