#pragma once
// Helpers shared by the source files of gml_GeometricModel (not for use outside the module):
// the orders the kinds are walked in, the four entity lists of a body, the component made for
// an entity, and the kernel-call bracket of the model's own work.

#include "acm/impl/acm_caxMeshProps.h"
#include "aci/impl/aci_ApiBeginEnd.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxModeling.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace gml_model {

constexpr gml_CompType kGenerationOrder[] = {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE};
constexpr gml_CompType kIndexOrder[] = {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE};

// The four entity lists of a body, released on leaving.
struct BodyLists {
    cax_ENTITY_LIST cells{nullptr, 0}, faces{nullptr, 0}, coedges{nullptr, 0}, vertices{nullptr, 0};
    explicit BodyLists(cax_BODY body) {
        if (body.body) cax_Modeling_FillAcisPointers(&body, &cells, &faces, &coedges, &vertices);
    }
    ~BodyLists() {
        cax_ClearEntityList(&cells);
        cax_ClearEntityList(&faces);
        cax_ClearEntityList(&coedges);
        cax_ClearEntityList(&vertices);
    }
    BodyLists(const BodyLists&) = delete;
    BodyLists& operator=(const BodyLists&) = delete;
    const cax_ENTITY_LIST& Of(gml_CompType kind) const {
        switch (kind) {
            case CELL_TYPE: return cells;
            case FACE_TYPE: return faces;
            case COEDGE_TYPE: return coedges;
            default: return vertices;
        }
    }
};

inline cax_ENTITY EntityAt(const cax_ENTITY_LIST& list, int i) { return cax_ENTITY{list.items[i]}; }

inline gml_GeometricComponent* MakeComponent(gml_CompType kind, gml_GeometricModel& model, cax_ENTITY entity) {
    switch (kind) {
        case CELL_TYPE: return new gml_CellGI(model, entity);
        case FACE_TYPE: return new gml_FaceGI(model, entity);
        case COEDGE_TYPE: return new gml_CoedgeGI(model, entity);
        default: return new gml_VertexGI(model, entity);
    }
}

inline gml_GeometricComponent* VirtualChildComponent(cax_ENTITY entity) {
    void* p = nullptr;
    cax_VirtualChildBPA_GetBP(&entity, &p);
    return static_cast<gml_GeometricComponent*>(p);
}

inline int KernelErrorNumber() {
    int n = 0;
    cax_GetErrorNumber(&n);
    return n;
}

// The kernel-call bracket of the model's own work: an exception leaving the work marks the
// bracket failed (the kernel's changes are rolled back) and travels on.
template <class F>
void InBracket(F&& work) {
    aci_ApiBeginEndScope scope;
    try {
        work();
    } catch (...) {
        scope.Fail();
        throw;
    }
}

// Appends every component of `from` to `to`; the number appended.
inline int AppendAll(const gml_GeometricModel::CompList& from, gml_GeometricModel::CompList& to) {
    for (int i = 0; i < from.length(); ++i) to.append(from.at(i));
    return from.length();
}

}  // namespace gml_model
