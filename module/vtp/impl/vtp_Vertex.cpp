#include "vtp/impl/vtp_Vertex.h"

#include <cstddef>

#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "vtp/impl/vtp_AdjacencyLists.h"
#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Messages.h"

namespace {

constexpr const char* kSource = "module/vtp/impl/vtp_Vertex";

}  // namespace

vtp_Vertex::vtp_Vertex(gml_VertexGI* child) : vtp_OneChild(child, kSource) {
    LinkChild([] {});
}

vtp_Vertex::~vtp_Vertex() {
    // The mesh is the child's.
    *DisplayMeshSlot() = nullptr;
}

gml_GeometricComponent* vtp_Vertex::Clone(gml_GeometricModel& target, cax_ENTITY) const {
    auto* child = dynamic_cast<gml_VertexGI*>(vtp_CopiedChild(target, VERTEX_TYPE, Child()->GetGCIndex()));
    if (!child) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    auto* copy = new vtp_Vertex(child);
    auto* self = const_cast<vtp_Vertex*>(this);
    // The opposite order of the cell's: the vertex's own original only in a full copy, then the
    // child's always, which leaves the shared entity naming the child until the copied model's
    // integrator claims it.
    if (!target.IsBareCopy()) copy->SetOriginalGC(self, false);
    child->SetOriginalGC(self, false);
    return copy;
}

gml_CoedgeGI** vtp_Vertex::CircuitCoedges(int& count) const {
    count = 0;
    int n = 0;
    gml_CoedgeGI** all = Child()->CircuitCoedges(n);
    if (!all) return nullptr;
    gml_CoedgeGI** out = static_cast<gml_CoedgeGI**>(mem_Malloc(sizeof(gml_CoedgeGI*) * static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i) {
        gml_CoedgeGI* c = all[i];
        bool repeated = false;
        for (int k = 0; k < count && !repeated; ++k) repeated = out[k] == c;
        if (!repeated && !gml_IsSoftVirtTopo(c)) out[count++] = c;
    }
    mem_Free(all);
    if (count == 0) {
        mem_Free(out);
        return nullptr;
    }
    return out;
}

int vtp_Vertex::CircuitCount() const {
    int n = 0;
    gml_CoedgeGI** coedges = CircuitCoedges(n);
    if (coedges) mem_Free(coedges);
    return n;
}

cax_DisplayMesh* vtp_Vertex::GetFacets(bool recompute) {
    cax_DisplayMesh* mesh = Child()->GetFacets(recompute);
    *DisplayMeshSlot() = mesh;
    return mesh;
}

bool vtp_Vertex::GetAngleBetweenEdges(const gml_CoedgeGI* c1, const gml_CoedgeGI* c2, double& angle) const {
    angle = 0.0;
    // A virtual coedge stands for its child ending at this vertex (none when the vertex lies
    // inside its chain).
    auto atVertex = [this](const gml_CoedgeGI* c) -> const gml_CoedgeGI* {
        if (!c || !c->IsVirtual()) return c;
        const auto* chain = dynamic_cast<const vtp_Coedge*>(c);
        if (!chain) return nullptr;
        const gml_CoedgeGI* child = chain->GetChildAtVertex(this);
        return child ? child : chain->GetChildAtVertex(Child());
    };
    const gml_CoedgeGI* k1 = atVertex(c1);
    const gml_CoedgeGI* k2 = atVertex(c2);
    if (!k1 || !k2) return false;
    return gml_VertexGI::GetAngleBetweenEdges(k1, k2, angle);
}
