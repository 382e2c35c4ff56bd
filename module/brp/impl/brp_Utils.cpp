/*
 * Translates between three ways of naming geometry: hit records with type, index and soft flag,
 * components of a geometric model, and the viewer's composite hits. From a record, the model is
 * found through the evaluated or the display representation, and the index is then looked up in
 * it. In the other direction an index is derived that the same lookup accepts. Both directions
 * must number alike, above all for edges, which models store as coedges, and for soft components,
 * which the virtual integrator numbers. Failed lookups give null or an empty pair.
 */
#include "brp/impl/brp_Utils.h"

#include <algorithm>

#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

namespace {

const gml_VirtualCompIntegrator* VirtualIntegrator(const gml_GeometricModel& model) {
    const gml_VirtualCompIntegrator* vci = model.GetVirtualCompIntegrator();
    // An integrator without virtual components is treated as absent, so callers need just one null
    // test.
    return vci && vci->HasVirtualComps() ? vci : nullptr;
}

g3d_Point ToG3d(const gsl_Point& p) { return g3d_Point(float(p.X()), float(p.Y()), float(p.Z())); }

// The component a record names in a model, by its type, index and soft flag.
const gml_GeometricComponent* ComponentOf(const gml_GeometricModel* model, const brp_HitRecord& hit) {
    if (!model) return nullptr;
    // Index 0 names nothing. An unsigned value too large for int turns negative here and is
    // refused by the same test. Faces and cells ignore the soft flag; vertices and edges choose
    // their numbering by it.
    const int index = static_cast<int>(hit.Index());
    switch (hit.Type()) {
        case brp_HitRecord::VERTEX: return brp_GetVertexGI(*model, hit.Index(), hit.SoftVirtualTopology());
        case brp_HitRecord::EDGE: return brp_GetCoedgeGI(*model, hit.Index(), hit.SoftVirtualTopology());
        case brp_HitRecord::FACE: return index > 0 ? model->GetFace(index) : nullptr;
        case brp_HitRecord::CELL: return index > 0 ? model->GetCell(index) : nullptr;
        default: return nullptr;
    }
}

const gml_GeometricModel* DisplayedModel(const gdy_DisplayRep* rep, const brp_HitRecord* hit) {
    if (!rep || !hit) return nullptr;
    // The display path needs the record's body id as well as its instance, whereas the evaluated
    // path goes by the instance alone. Missing display data, or data of another class, ends in
    // null.
    const auto* geom = dynamic_cast<const brp_DisplayGeom*>(rep->GetDisplayDataByType(hit->InstanceId(), "brp_DisplayGeom"));
    const brp_Body* body = geom ? geom->GetBody(hit->BodyId()) : nullptr;
    return body ? body->Model() : nullptr;
}

// The static downcast is right only because ComponentOf chose the component by the same record
// type. A face record asked for as an edge gives null instead of a wrong cast.
template <class T>
const T* Typed(const gml_GeometricComponent* gc, brp_HitRecord::brp_CType want, const brp_HitRecord& hit) {
    return hit.Type() == want ? static_cast<const T*>(gc) : nullptr;
}

}  // namespace

// --- models

const gml_GeometricModel* brp_ConstGetGM(const ftr_EvaluatedRep* rep, unsigned instanceId) {
    if (!rep) return nullptr;
    const brp_EvaluatedGeom* geom = brp_EvaluatedGeom::Cast(rep->GetGeom(instanceId));
    return geom ? geom->ConstGetGM() : nullptr;
}

gml_GeometricModel* brp_GetGM(ftr_EvaluatedRep* rep, unsigned instanceId) {
    if (!rep) return nullptr;
    brp_EvaluatedGeom* geom = brp_EvaluatedGeom::Cast(rep->GetGeom(instanceId));
    return geom ? geom->GetGM(true) : nullptr;
}

int brp_NumDatums(const ftr_EvaluatedRep* rep, unsigned instanceId) {
    const gml_GeometricModel* model = brp_ConstGetGM(rep, instanceId);
    return model ? model->NmrDatums() : 0;
}

// --- model and index

// Soft vertices and coedges are out of the model's arrays while their virtual components are
// integrated, and their component indices are those they had before: the integrator's own lists
// number them. A soft vertex is its place in the soft-vertex list; a soft edge is the soft
// coedge of the list whose index the soft-edge table gives.
const gml_VertexGI* brp_GetVertexGI(const gml_GeometricModel& model, unsigned vertex, bool soft) {
    if (vertex == 0) return nullptr;
    if (!soft) return model.GetVertex(static_cast<int>(vertex));
    // The const is cast away to reach the list, which is only read here.
    auto* vci = const_cast<gml_VirtualCompIntegrator*>(model.GetVirtualCompIntegrator());
    if (!vci) return nullptr;
    const gml_VirtualCompIntegrator::CompList& hidden = vci->SoftVertices();
    // Numbers start at 1 and list places at 0: with three soft vertices, 3 gives place 2 and 4
    // gives null.
    return static_cast<int>(vertex) <= hidden.length()
               ? static_cast<const gml_VertexGI*>(hidden.at(static_cast<int>(vertex) - 1))
               : nullptr;
}

const gml_CoedgeGI* brp_GetCoedgeGI(const gml_GeometricModel& model, unsigned edge, bool soft) {
    if (edge == 0) return nullptr;
    if (!soft) {
        // Records number edges, but the model stores coedges, so the map picks one coedge to stand
        // for the edge. A result of 0 or less means there is none.
        const int coedge = model.EdgeToCoedge(edge);
        return coedge > 0 ? model.GetCoedge(coedge) : nullptr;
    }
    auto* vci = const_cast<gml_VirtualCompIntegrator*>(model.GetVirtualCompIntegrator());
    // The range is tested before the soft-edge table is read.
    if (!vci || static_cast<int>(edge) > vci->SoftEdgeCount()) return nullptr;
    const int coedge = vci->SoftEdgeToCoedge(static_cast<int>(edge));
    if (coedge <= 0) return nullptr;
    const gml_VirtualCompIntegrator::CompList& hidden = vci->SoftCoedges();
    // The table gives a component index, not a list place, so the list is searched. If soft edge 2
    // maps to coedge 17, the entry whose index is 17 is returned, wherever it stands.
    for (int i = 0; i < hidden.length(); ++i)
        if (hidden.at(i) && hidden.at(i)->GetGCIndex() == coedge) return static_cast<const gml_CoedgeGI*>(hidden.at(i));
    return nullptr;
}

// --- hit record to component, by the evaluated representation

const gml_GeometricComponent* brp_GetGC(const ftr_EvaluatedRep& rep, const brp_HitRecord& hit) {
    return ComponentOf(brp_ConstGetGM(&rep, hit.InstanceId()), hit);
}

const gml_VertexGI* brp_GetVertexGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit) {
    return rep ? Typed<gml_VertexGI>(brp_GetGC(*rep, hit), brp_HitRecord::VERTEX, hit) : nullptr;
}
const gml_CoedgeGI* brp_GetCoedgeGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit) {
    return rep ? Typed<gml_CoedgeGI>(brp_GetGC(*rep, hit), brp_HitRecord::EDGE, hit) : nullptr;
}
const gml_FaceGI* brp_GetFaceGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit) {
    return rep ? Typed<gml_FaceGI>(brp_GetGC(*rep, hit), brp_HitRecord::FACE, hit) : nullptr;
}
const gml_CellGI* brp_GetCellGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit) {
    return rep ? Typed<gml_CellGI>(brp_GetGC(*rep, hit), brp_HitRecord::CELL, hit) : nullptr;
}

// --- hit record to component, by the display representation

const gml_GeometricComponent* brp_GetGC(const gdy_DisplayRep* rep, const brp_HitRecord* hit) {
    return hit ? ComponentOf(DisplayedModel(rep, hit), *hit) : nullptr;
}
const gml_VertexGI* brp_GetVertexGI(const gdy_DisplayRep* rep, const brp_HitRecord* hit) {
    return hit ? Typed<gml_VertexGI>(brp_GetGC(rep, hit), brp_HitRecord::VERTEX, *hit) : nullptr;
}
const gml_CoedgeGI* brp_GetCoedgeGI(const gdy_DisplayRep* rep, const brp_HitRecord* hit) {
    return hit ? Typed<gml_CoedgeGI>(brp_GetGC(rep, hit), brp_HitRecord::EDGE, *hit) : nullptr;
}
const gml_FaceGI* brp_GetFaceGI(const gdy_DisplayRep* rep, const brp_HitRecord* hit) {
    return hit ? Typed<gml_FaceGI>(brp_GetGC(rep, hit), brp_HitRecord::FACE, *hit) : nullptr;
}
const gml_CellGI* brp_GetCellGI(const gdy_DisplayRep* rep, const brp_HitRecord* hit) {
    return hit ? Typed<gml_CellGI>(brp_GetGC(rep, hit), brp_HitRecord::CELL, *hit) : nullptr;
}

namespace {
// Joins a component with the instance it was picked in. The record can be read without its own
// test because a null record never yields a component.
template <class T>
gml_BaseIGC<T> Pair(const T* component, const gdy_DisplayRep* rep, const brp_HitRecord* hit) {
    return component && DisplayedModel(rep, hit) ? gml_BaseIGC<T>(hit->InstanceId(), component) : gml_BaseIGC<T>();
}
}  // namespace

gml_VertexIGC brp_GetVertex(const gdy_DisplayRep* rep, const brp_HitRecord* hit) { return Pair(brp_GetVertexGI(rep, hit), rep, hit); }
gml_CoedgeIGC brp_GetCoedge(const gdy_DisplayRep* rep, const brp_HitRecord* hit) { return Pair(brp_GetCoedgeGI(rep, hit), rep, hit); }
gml_FaceIGC brp_GetFace(const gdy_DisplayRep* rep, const brp_HitRecord* hit) { return Pair(brp_GetFaceGI(rep, hit), rep, hit); }
gml_CellIGC brp_GetCell(const gdy_DisplayRep* rep, const brp_HitRecord* hit) { return Pair(brp_GetCellGI(rep, hit), rep, hit); }

gml_InstanceGC brp_GetInstanceGC(const gdy_DisplayRep* rep, const brp_HitRecord* hit) {
    // Unlike the typed pairs above, this keeps the instance id even when no component is found, so
    // callers must test the component and not rely on an empty pair.
    return hit ? gml_InstanceGC(brp_GetGC(rep, hit), hit->InstanceId()) : gml_InstanceGC();
}

// --- component to hit record

void brp_GetBrpIds(const gml_GeometricComponent* component, unsigned& bodyId, unsigned& index) {
    // For a null component both outputs stay as the caller set them, which is why
    // brp_CreateHitRecord presets them.
    const gml_GeometricModel* model = component ? component->Model() : nullptr;
    if (!component) return;
    bodyId = static_cast<unsigned>(model ? model->GetPID() : 1);
    // This is already the final index for faces, cells and ordinary vertices; soft vertices and
    // coedges replace it below.
    index = static_cast<unsigned>(component->GetGCIndex());
    if (!model) return;
    const gml_VirtualCompIntegrator* vci = VirtualIntegrator(*model);
    const bool soft = vci && gml_IsSoftVirtTopo(component);
    if (component->CompType() == VERTEX_TYPE && soft) {
        // Named by its place in the soft-vertex list, as the display and the lookup number it.
        auto& hidden = const_cast<gml_VirtualCompIntegrator*>(vci)->SoftVertices();
        // The soft vertex at place 2 gets index 3, which brp_GetVertexGI turns back into place 2.
        // One that is not in the list keeps its component index.
        for (int i = 0; i < hidden.length(); ++i)
            if (hidden.at(i) == component) index = static_cast<unsigned>(i + 1);
        return;
    }
    if (component->CompType() != COEDGE_TYPE) return;
    // Soft coedges must be handled before the model's map is asked. They are out of the model's
    // arrays, so their old index could name a different coedge there.
    if (soft) {
        index = static_cast<unsigned>(vci->CoedgeToSoftEdge(component->GetGCIndex()));
        return;
    }
    // Coedges of one edge share the index given here, so going to a record and back keeps the edge
    // but may return another of its coedges. Without a mapped edge the coedge's own index stays.
    const int edge = model->CoedgeToEdge(index);
    if (edge > 0) index = static_cast<unsigned>(edge);
}

brp_HitRecord* brp_CreateHitRecord(unsigned instanceId, const gml_GeometricComponent* component) {
    // The caller owns the returned record; a null component gives none.
    if (!component) return nullptr;
    unsigned bodyId = 1, index = 0;
    brp_GetBrpIds(component, bodyId, index);
    const gml_GeometricModel* model = component->Model();
    gdy_CompositeHitCTX context;
    context.hitRecKind = gdy_HITREC_GEOMETRY;
    context.compHitCode = component->GetGdyType();
    context.instanceId = instanceId;
    context.side = gdy_SURF_NONE;
    // This must agree with the soft test in brp_GetBrpIds. A soft number without the flag would be
    // looked up in the model's ordinary arrays and find the wrong component.
    context.softVirtualTopology = model && VirtualIntegrator(*model) && gml_IsSoftVirtTopo(component);
    return new brp_HitRecord(context, index, 0.0f, g3d_Point());
}

// --- hit sets

int brp_ConvertCompHitSetToBrp(const gdy_CompositeHitSet& hits, omu_Varray<void*>& records) {
    int made = 0;
    for (int h = 0; h < hits.NumCompositeHits(); ++h) {
        const gdy_CompositeHit* hit = hits.GetNthHit(h);
        const gdy_CompositeHitCTX context = hit->Context();
        // Hits of other kinds are passed over and show only in a smaller count, whereas
        // brp_ConvertCompHitSetToGml reports them by answering false.
        if (context.hitRecKind != gdy_HITREC_GEOMETRY && context.hitRecKind != gdy_HITREC_REFPOINT) continue;
        for (int k = 0; k < hit->NumHits(); ++k) {
            int index = 0;
            gsl_Point point;
            if (!hit->GetEntry(k, index, point)) continue;
            // The pointer has to be a gdy_HitRecord* when it enters the untyped array, because
            // brp_splitOmuArray casts it back to exactly that type and the record classes can have
            // further bases. The records are allocated here and left to the receiver of the array
            // to release.
            gdy_HitRecord* record = nullptr;
            if (context.hitRecKind == gdy_HITREC_GEOMETRY)
                record = new brp_HitRecord(context, static_cast<unsigned>(index), 0.0f, ToG3d(point));
            else
                record = new brp_RefHitRecord(context, static_cast<unsigned>(index), 0.0f);
            records.append(record);
            ++made;
        }
    }
    return made;
}

bool brp_ConvertCompHitSetToGml(const gdy_CompositeHitSet* hits, const ftr_EvaluatedRep& rep,
                                cow_List<gml_InstanceGC>& out) {
    if (!hits) return true;
    // A failure does not stop the conversion: of three edges with one unresolved, two are appended
    // and the answer is false. Callers that need the complete pick must therefore test the result
    // and not just the list.
    bool all = true;
    for (int h = 0; h < hits->NumCompositeHits(); ++h) {
        const gdy_CompositeHit* hit = hits->GetNthHit(h);
        if (!hit || hit->HitRecType() != gdy_HITREC_GEOMETRY) {
            all = false;
            continue;
        }
        const gdy_CompositeHitCTX context = hit->Context();
        for (int k = 0; k < hit->NumHits(); ++k) {
            int index = 0;
            gsl_Point point;
            // An entry that cannot be read is skipped without making the answer false.
            if (!hit->GetEntry(k, index, point)) continue;
            // The record lives only for this round, to reuse the ordinary lookup from record to
            // component.
            const brp_HitRecord record(context, static_cast<unsigned>(index), 0.0f, ToG3d(point));
            if (const gml_GeometricComponent* gc = brp_GetGC(rep, record))
                out.Append(gml_InstanceGC(gc, record.InstanceId()));
            else
                all = false;
        }
    }
    return all;
}

void brp_ConvertGmlToCompHitSet(gdy_CompositeHitSet& hits, const cow_List<gml_InstanceGC>& components) {
    for (int i = 0; i < components.Size(); ++i) {
        // The temporary record supplies the context and index, and is freed at the end of each
        // round. Components are not merged: four edges add four composite hits of one entry each.
        // Null components add nothing.
        std::unique_ptr<brp_HitRecord> record(brp_CreateHitRecord(components[i].InstanceId(), components[i].Component()));
        if (!record) continue;
        auto* hit = new gdy_BitVecCompHit(record->GetCompositeHitCTX(static_cast<gdy_CompositeType>(1)));
        hit->AddHit(static_cast<int>(record->Index()));
        hits.AddCompositeHit(hit);
    }
}

void brp_splitOmuArray(const omu_Varray<void*>& records, omu_Varray<void*>& vertices, omu_Varray<void*>& edges,
                       omu_Varray<void*>& faces, omu_Varray<void*>& cells, omu_Varray<void*>& refPoints) {
    for (void* p : records) {
        // The entries must have been stored as gdy_HitRecord pointers. The output arrays receive
        // the same pointers, not copies, so each record must still be released only once.
        const auto* record = static_cast<const gdy_HitRecord*>(p);
        if (!record) continue;
        if (record->GetKind() == gdy_HITREC_REFPOINT) {
            refPoints.append(p);
            continue;
        }
        // Records of other kinds, or of an unexpected class, land in none of the arrays.
        const auto* hit = record->GetKind() == gdy_HITREC_GEOMETRY ? dynamic_cast<const brp_HitRecord*>(record) : nullptr;
        if (!hit) continue;
        switch (hit->Type()) {
            case brp_HitRecord::VERTEX: vertices.append(p); break;
            case brp_HitRecord::EDGE: edges.append(p); break;
            case brp_HitRecord::FACE: faces.append(p); break;
            case brp_HitRecord::CELL: cells.append(p); break;
            default: break;
        }
    }
}

int brp_CompTypeOfHit(const gdy_CompositeHit& hit) {
    switch (hit.CompHitType()) {
        case gdy_COMPHIT_VERTICES: return VERTEX_TYPE;
        // Edges answer with the coedge type, since that is what a model stores for them; 0 means
        // the hit is of none of the four types.
        case gdy_COMPHIT_EDGES: return COEDGE_TYPE;
        case gdy_COMPHIT_FACES: return FACE_TYPE;
        case gdy_COMPHIT_CELLS: return CELL_TYPE;
        default: return 0;
    }
}

void brp_FlipForFaceSense(const gml_FaceGI& face, gsl_Vector& v) {
    // These are the tests brp_GetNeighborCell uses to tell front from back, so directions and
    // cells agree. On a double-sided face that is not aligned, (0, 0, 1) becomes (0, 0, -1); on a
    // face that is not double-sided the vector stays, whatever its alignment.
    if (gml_FaceDoubleSided(&face) && !face.Aligned()) v = -v;
}
