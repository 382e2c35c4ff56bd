#include "gml/impl/gml_VirtualCompIntegrator.h"

#include "acm/impl/acm_caxMeshProps.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"

gml_VirtualCompIntegrator::gml_VirtualCompIntegrator() { Init(); }

gml_VirtualCompIntegrator::~gml_VirtualCompIntegrator() = default;

void gml_VirtualCompIntegrator::Init() {
    m_Model = nullptr;
    m_HasVirtualComps = false;
    m_Released = false;
    m_RebuildAll = false;
    ClearLists();
}

void gml_VirtualCompIntegrator::ClearLists() {
    for (CompList* l : {&m_VirtualVertices, &m_VirtualCoedges, &m_VirtualFaces, &m_VirtualCells, &m_SoftVertices,
                        &m_SoftCoedges, &m_ChildVertices, &m_ChildCoedges, &m_ChildFaces, &m_ChildCells})
        l->clear();
}

gml_VirtualCompIntegrator::CompList& gml_VirtualCompIntegrator::VirtualComps(gml_CompType kind) {
    switch (kind) {
        case CELL_TYPE: return m_VirtualCells;
        case FACE_TYPE: return m_VirtualFaces;
        case COEDGE_TYPE: return m_VirtualCoedges;
        default: return m_VirtualVertices;
    }
}

const gml_VirtualCompIntegrator::CompList& gml_VirtualCompIntegrator::VirtualComps(gml_CompType kind) const {
    return const_cast<gml_VirtualCompIntegrator*>(this)->VirtualComps(kind);
}

gml_VirtualCompIntegrator::CompList& gml_VirtualCompIntegrator::ChildComps(gml_CompType kind) {
    switch (kind) {
        case CELL_TYPE: return m_ChildCells;
        case FACE_TYPE: return m_ChildFaces;
        case COEDGE_TYPE: return m_ChildCoedges;
        default: return m_ChildVertices;
    }
}

bool gml_VirtualCompIntegrator::AcceptComponent(gml_GeometricComponent* component) {
    if (!m_Active || !component || component->IsVirtual()) return false;
    cax_ENTITY e = component->CaxRepresentation();
    if (!e.entity) return false;
    void* host = nullptr;
    cax_VirtualChildBPA_GetBP(&e, &host);
    if (!host) return false;
    CompList& children = ChildComps(component->CompType());
    if (children.findFirst(component) == children.length()) children.append(component);
    return true;
}

void gml_VirtualCompIntegrator::DeleteVirtualComps() {
    for (CompList* l : {&m_VirtualCells, &m_VirtualFaces, &m_VirtualCoedges, &m_VirtualVertices}) l->deleteAll();
}

void gml_VirtualCompIntegrator::BuildArraysOfVirtualComponents() {
    for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE}) {
        CompList& list = VirtualComps(kind);
        list.clear();
        if (!m_Model) continue;
        const CompList& all = m_Model->GetComps(kind);
        for (int i = 0; i < all.length(); ++i)
            if (all.at(i)->IsVirtual()) list.append(all.at(i));
    }
}

void gml_VirtualCompIntegrator::SynchOriginalIndices() {
    for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE}) {
        const CompList& list = VirtualComps(kind);
        for (int i = 0; i < list.length(); ++i) list.at(i)->SetOldGCIndex(list.at(i)->GetGCIndex());
    }
}

void gml_VirtualCompIntegrator::SynchOriginalComps() {
    for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE}) {
        const CompList& list = VirtualComps(kind);
        for (int i = 0; i < list.length(); ++i) list.at(i)->SetOriginalGC(list.at(i), false);
    }
}

void gml_VirtualCompIntegrator::AppendVirtualComps(CompList& list, gml_CompType kind) const {
    const CompList& from = VirtualComps(kind);
    for (int i = 0; i < from.length(); ++i) list.append(from.at(i));
}
