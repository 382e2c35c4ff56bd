/*
 * Turns ignored vertices and coedges back into real ones by deleting their marks and recreating
 * the model. MarkedComponents works out which marks must go, and RestoreIgnoredGCs deletes them
 * before it releases the virtual components and starts the recreation. GetHostGCs only reads, and
 * has to be called before the restore because it looks up hosts through the listed components.
 */
#include "vtp/impl/vtp_RestoreIgnoredGCsBuilder.h"

#include <vector>

#include "app/omi/omi_BlkBitVect.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_Types.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_SoftValidity.h"

vtp_RestoreIgnoredGCsBuilder::vtp_RestoreIgnoredGCsBuilder(gml_GeometricModel* model, const CompList& ignored,
                                                           std::uint32_t instance)
    : m_Model(model), m_Instance(instance) {
    for (int i = 0; i < ignored.length(); ++i) m_Ignored.append(ignored.at(i));
}

vtp_RestoreIgnoredGCsBuilder::~vtp_RestoreIgnoredGCsBuilder() = default;

void vtp_RestoreIgnoredGCsBuilder::GetHostGCs(cow_List<gml_InstanceGC>& hosts) const {
    omi_BlkBitVect coedges, faces;
    for (int i = 0; i < m_Ignored.length(); ++i) {
        const gml_GeometricComponent* host = vtp_GetHostGCFromIgnoredGC(m_Ignored.at(i));
        if (!host) continue;
        // Coedges and faces are numbered apart, so a host coedge 7 must not hide a host face 7.
        // Any other kind of host gets no set and is skipped below.
        omi_BlkBitVect* seen = host->CompType() == COEDGE_TYPE ? &coedges
                               : host->CompType() == FACE_TYPE ? &faces
                                                               : nullptr;
        if (!seen || seen->Test(host->GetGCIndex())) continue;
        seen->Set(host->GetGCIndex());
        hosts.Append(gml_InstanceGC(host, m_Instance));
    }
}

std::vector<const gml_GeometricComponent*> vtp_RestoreIgnoredGCsBuilder::MarkedComponents() const {
    std::vector<const gml_GeometricComponent*> marked;
    if (!m_Model) return marked;
    omi_BlkBitVect vertices;
    // Shared by both branches, so a vertex reached through a coedge and also listed itself is
    // taken once.
    const auto takeVertex = [&](const gml_GeometricComponent* v) {
        if (!v || vertices.Test(v->GetGCIndex())) return;
        vertices.Set(v->GetGCIndex());
        marked.push_back(v);
    };
    for (int i = 0; i < m_Ignored.length(); ++i) {
        const gml_GeometricComponent* gc = m_Ignored.at(i);
        if (!gc) continue;
        if (gc->CompType() == COEDGE_TYPE) {
            const auto* c = dynamic_cast<const gml_CoedgeGI*>(gc);
            if (!c) continue;
            marked.push_back(c);
            for (const gml_VertexGI* v : {c->StartVertex(), c->EndVertex()})
                if (v && m_Model->GetVertex(v->GetGCIndex()) != v) takeVertex(v);
        } else if (gc->CompType() == VERTEX_TYPE) {
            takeVertex(gc);
        }
    }
    return marked;
}

bool vtp_RestoreIgnoredGCsBuilder::RestoreIgnoredGCs() {
    gml_VirtualCompIntegrator* integrator = m_Model ? m_Model->GetVirtualCompIntegrator() : nullptr;
    if (!integrator) return false;

    // The list is complete before the first mark is deleted, so deleting cannot alter what is
    // chosen. It must also happen before the recreation, which builds from the marks that remain.
    for (const gml_GeometricComponent* gc : MarkedComponents()) gml_DeleteVirtualTopoAttrib(gc);

    integrator->SetRebuildAll(true);
    m_Model->ReleaseVirtualEntities();
    const bool recreated = m_Model->Recreate();
    // The integrator is fetched again because the recreation may have replaced it or left none.
    // The relinking is done even when the recreation reports failure.
    if (gml_VirtualCompIntegrator* now = m_Model->GetVirtualCompIntegrator()) now->RelinkSoftVertices();
    return recreated;
}
