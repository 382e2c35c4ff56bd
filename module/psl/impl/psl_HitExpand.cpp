// The expansions of a pick that the pick steps offer through their hooks (by curvature, by
// ambiguous neighbours, by bounding entities), what a display group shows of one kind, and the
// vertices, nodes and edge end points of picked entities. Declared in psl_HitUtils.h.
#include <memory>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/bmg/bmg_HitsByAngle.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeEditor.h"
#include "app/gdy/gdy_SingleCompHit.h"
#include "app/gdy/gdy_ZsortCompHit.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_References.h"
#include "app/omi/omi_BlkBitVect.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "gcu/impl/gcu_Scene.h"
#include "gcu/impl/gcu_Utils.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_TopologyQuery.h"
#include "gml/impl/gml_VertexGI.h"
#include "mes/impl/mes_MeshAccess.h"
#include "msh/impl/msh_Mesh.h"
#include "psl/impl/psl_HitUtils.h"
#include "psl/impl/psl_Utils.h"

namespace {

// The model is read from the evaluated representation and stays its property. The result can be
// null, which each caller tests before use.
const gml_GeometricModel* ExpandModelOf(const ftr_FeatureList& list, unsigned instance) {
    return brp_ConstGetGM(&list.ConstEvaluatedRep(), instance);
}

// The feature list of the current scene's primary object, or null.
const ftr_FeatureList* CurrentList(const gcu_Scene*& scene) {
    // The scene is handed back even when the answer is null. A list that is not null implies a
    // scene that is not null, so callers test the list alone before using the scene.
    scene = gcu_GetCurrentScene(true);
    const ftr_PrimaryObject* primary = scene ? scene->GetPrimaryObject() : nullptr;
    return primary ? primary->ConstGetFeatureList() : nullptr;
}

// Visits the indices of a hit whatever its storage form. Entries that GetEntry does not deliver
// are skipped, and the point it fills in is dropped.
template <class F>
void ForEachIndex(const gdy_CompositeHit& hit, F&& f) {
    for (int k = 0; k < hit.NumHits(); ++k) {
        int index = 0;
        gsl_Point point;
        if (hit.GetEntry(k, index, point)) f(index);
    }
}

gdy_BitVecCompHit* NewVertexHit(int kind, unsigned instance) {
    return new gdy_BitVecCompHit(static_cast<gdy_HitRecType>(kind), gdy_COMPHIT_VERTICES, gdy_SURF_NONE, instance);
}

}  // namespace

// The instance id serves as the page number. The answer points into the editor's own group, so it
// must not be kept beyond it. Null means there is no group or the kind is not kept; an empty
// vector means the group shows none of that kind.
const std::vector<int>* psl_DisplayedEntitiesOfKind(const gdy_CompositeEditor* editor, unsigned instance,
                                                    int compHitCode) {
    const int page = static_cast<int>(instance);
    if (!editor || !editor->HasDisplayGroup(page)) return nullptr;
    const gdy_DisplayGroup& group = editor->ConstGetDisplayGroup(page);
    switch (compHitCode) {
        case gdy_COMPHIT_CELLS:
            return &group.cells;
        case gdy_COMPHIT_FACES:
            return &group.faces;
        case gdy_COMPHIT_EDGES:
            return &group.edges;
        case gdy_COMPHIT_VERTICES:
            return &group.vertices;
        case 13:
            return &group.refPoints;
        default:
            // The group keeps no node or datum sets.
            return nullptr;
    }
}

void psl_ExpandCurvaturePick(const gdy_CompositeHitSet& in, gdy_CompositeHitSet& out, bool, bool) {
    // An empty input returns before the expansion is called, so the output keeps what it held.
    if (in.NumCompositeHits() == 0) return;
    const gcu_Scene* scene = nullptr;
    const ftr_FeatureList* list = CurrentList(scene);
    if (!list) return;
    for (int h = 0; h < in.NumCompositeHits(); ++h) {
        const gdy_CompositeHit& hit = *in.GetNthHit(h);
        if (hit.HitRecType() != gdy_HITREC_GEOMETRY) continue;
        // The expansion clears the output first: with several hits the last one's growth stays.
        if (const gml_GeometricModel* model = ExpandModelOf(*list, hit.InstanceId()))
            brp_HitsByCurvature(*model, hit, scene->GetDisplayRepresentation(), out, true, true);
    }
}

// Sends a hit down one of two roads by its record type: geometry faces and edges to the b-rep
// search, mesh hits to the mesh search. Any other hit leaves the output untouched. The candidates
// and the reinforcement switch go to the b-rep search only.
void psl_AmbiguousHitsByAngle(double angle, bool pickThru1, bool pickThru2, bool reinforcementsOnly,
                              const gdy_CompositeHit& hit, gdy_CompositeHitSet& candidates, gdy_CompositeHitSet& out) {
    const gcu_Scene* scene = nullptr;
    const ftr_FeatureList* list = CurrentList(scene);
    if (!list) return;
    if (hit.HitRecType() == gdy_HITREC_GEOMETRY) {
        if (hit.CompHitType() != gdy_COMPHIT_FACES && hit.CompHitType() != gdy_COMPHIT_EDGES) return;
        if (const gml_GeometricModel* model = ExpandModelOf(*list, hit.InstanceId()))
            brp_AmbiguousHitsByAngle(*model, angle, hit, pickThru1, pickThru2, reinforcementsOnly,
                                     scene->GetDisplayRepresentation(), candidates, out);
        return;
    }
    if (hit.HitRecType() != gdy_HITREC_MESH) return;
    const bme_Mesh* mesh = mes_ConstGetMesh(*list, static_cast<int>(hit.InstanceId()));
    if (!mesh) return;
    const float* coords = mesh->GetNodeData().GetCoordArray();
    // Without the mesh's displayed face list every face of the mesh is a candidate.
    bmg_AmbiguousHitsByAngle(mesh, nullptr, angle, pickThru1, pickThru2, &hit, coords, gsl_Vector(0, 0, 0), coords,
                             out);
}

// Tests each entity of the first set against the entities of the second in the same instance, and
// collects those of the first for which brp_isBoundingEntity holds. The cost is the product of the
// two: 3 indices against 4 make 12 tests.
void psl_FindBoundingEntities(const gdy_CompositeHitSet& first, const gdy_CompositeHitSet& second,
                              gdy_CompositeHitSet& out) {
    const gcu_Scene* scene = nullptr;
    const ftr_FeatureList* list = CurrentList(scene);
    if (!list) return;
    for (int a = 0; a < first.NumCompositeHits(); ++a) {
        const gdy_CompositeHit& hitA = *first.GetNthHit(a);
        const gml_GeometricModel* model = ExpandModelOf(*list, hitA.InstanceId());
        if (!model) continue;
        // One form for A: a depth-sorted hit gives its nearest entry, a single hit itself, both
        // held in a bit-vector hit of their context.
        std::unique_ptr<gdy_CompositeHit> held;
        // A bit-vector hit is used as it stands; only the other forms are copied.
        const gdy_CompositeHit* formA = &hitA;
        if (hitA.StorageForm() != gdy_COMPOSITE_BITVEC) {
            gdy_CompositeHitCTX context = hitA.Context();
            context.compositeType = gdy_COMPOSITE_BITVEC;
            auto* bits = new gdy_BitVecCompHit(context);
            if (hitA.StorageForm() == gdy_COMPOSITE_ZSORT) {
                // Sorting changes the hit, and the input is const, so a copy is sorted. Of three
                // entities lying behind one another only the nearest takes part; if there is none,
                // the bit vector stays empty and no pair is tested.
                gdy_ZsortCompHit sorted(static_cast<const gdy_ZsortCompHit&>(hitA));
                sorted.Sort();
                gdy_ZsortCompHit::Entry nearest;
                if (sorted.Nearest(nearest)) bits->AddHit(nearest.index);
            } else {
                ForEachIndex(hitA, [&](int i) { bits->AddHit(i); });
            }
            // Owns the converted hit until the pairs of this entry are done, as formA points at
            // it.
            held.reset(bits);
            formA = bits;
        }
        // Only the storage form is changed; instance and kind stay those of the hit, so each index
        // is still read as the same sort of entity.
        gdy_CompositeHitCTX single = formA->Context();
        single.compositeType = gdy_COMPOSITE_SINGLE;
        for (int b = 0; b < second.NumCompositeHits(); ++b) {
            const gdy_CompositeHit& hitB = *second.GetNthHit(b);
            // Indices have meaning only within one instance, and the model at hand is the first
            // hit's. Entries of the second set are not converted, so they take part only as bit
            // vectors.
            if (hitB.InstanceId() != hitA.InstanceId() || hitB.StorageForm() != gdy_COMPOSITE_BITVEC) continue;
            gdy_CompositeHitCTX singleB = hitB.Context();
            singleB.compositeType = gdy_COMPOSITE_SINGLE;
            ForEachIndex(*formA, [&](int ia) {
                const gdy_SingleCompHit sa(single, ia, 0.0, gsl_Point());
                ForEachIndex(hitB, [&](int ib) {
                    const gdy_SingleCompHit sb(singleB, ib, 0.0, gsl_Point());
                    // The single hit lives on the stack, so a clone is handed over. This happens
                    // for each matching pair: an entity that matches two of the second set is
                    // appended twice.
                    if (brp_isBoundingEntity(*model, sa, sb)) out.AppendCompositeHit(sa.Clone());
                });
            });
        }
    }
}

// Each picked cell, face or edge hands over a vertex hit of its own, so a vertex shared by two
// picked faces stands in both. Picked vertices stay together in one hit.
void psl_GetVertices(const ftr_FeatureList& list, const gdy_CompositeHitSet& in, gdy_CompositeHitSet& out,
                     bool nodesToo) {
    bool anyMesh = false;
    for (int h = 0; h < in.NumCompositeHits(); ++h) {
        const gdy_CompositeHit& hit = *in.GetNthHit(h);
        if (hit.HitRecType() == gdy_HITREC_MESH) anyMesh = true;
        if (hit.HitRecType() != gdy_HITREC_GEOMETRY) continue;
        const gml_GeometricModel* model = ExpandModelOf(list, hit.InstanceId());
        if (!model) continue;
        const gml_TopologyQuery query(model);
        // Copies the bits into a new hit of the pick's instance. First and Next give a negative
        // index at the end; with no bits set, an empty hit is still added.
        auto add = [&](const omi_BlkBitVect& bits) {
            gdy_BitVecCompHit* vertices = NewVertexHit(hit.HitRecType(), hit.InstanceId());
            for (int i = bits.First(); i >= 0; i = bits.Next(i)) vertices->AddHit(i);
            out.AddCompositeHit(vertices);
        };
        switch (static_cast<int>(hit.CompHitType())) {
            // This code takes every vertex of the model, whatever indices the hit holds. Empty
            // slots of the component array are skipped.
            case 8: {
                omi_BlkBitVect bits;
                const auto& comps = model->GetComps(VERTEX_TYPE);
                for (int c = 0; c < comps.length(); ++c)
                    if (comps.at(c)) bits.Set(static_cast<int>(comps.at(c)->GetGdyGCId()));
                add(bits);
                break;
            }
            case gdy_COMPHIT_CELLS:
                ForEachIndex(hit, [&](int cell) {
                    omi_BlkBitVect bits;
                    query.CellVertices(static_cast<unsigned>(cell), bits);
                    add(bits);
                });
                break;
            case gdy_COMPHIT_FACES:
                ForEachIndex(hit, [&](int face) {
                    omi_BlkBitVect bits;
                    query.FaceVertices(static_cast<unsigned>(face), bits);
                    add(bits);
                });
                break;
            case gdy_COMPHIT_EDGES:
                ForEachIndex(hit, [&](int edge) {
                    omi_BlkBitVect bits;
                    query.EdgeVertices(static_cast<unsigned>(edge), bits);
                    add(bits);
                });
                break;
            case gdy_COMPHIT_VERTICES: {
                omi_BlkBitVect bits;
                ForEachIndex(hit, [&](int v) { bits.Set(v); });
                add(bits);
                break;
            }
            default:
                break;
        }
    }
    // Runs once after the loop and over the whole input, so several mesh hits do not repeat the
    // conversion.
    if (nodesToo && anyMesh) psl_HitSetToNodes(in, out, list);
}

// Turns picked vertices into the mesh nodes that sit on them and passes picked nodes through, one
// output hit for each input hit handled. Hits of any other kind are dropped.
void psl_GetAssociatedNodesFromVertices(const ftr_PrimaryObject* primary, const gdy_CompositeHitSet& in,
                                        gdy_CompositeHitSet& out) {
    const ftr_FeatureList* list = primary ? primary->ConstGetFeatureList() : nullptr;
    if (!list) return;
    const ftr_EvaluatedRep& rep = list->ConstEvaluatedRep();
    for (int h = 0; h < in.NumCompositeHits(); ++h) {
        const gdy_CompositeHit& hit = *in.GetNthHit(h);
        const unsigned instance = hit.InstanceId();
        if (hit.HitRecType() == gdy_HITREC_GEOMETRY && hit.CompHitType() == gdy_COMPHIT_VERTICES) {
            // GetGCNodes is called on msh_Mesh, so the cast must succeed; an instance with no
            // mesh, or with one of another class, is skipped.
            const auto* mesh = dynamic_cast<const msh_Mesh*>(mes_ConstGetMesh(*list, static_cast<int>(instance)));
            if (!mesh) continue;
            auto* nodes = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_NODES, gdy_SURF_NONE, instance);
            const gdy_CompositeHitCTX context = hit.Context();
            ForEachIndex(hit, [&](int index) {
                // brp_GetGC looks a component up by record, so one is made from the hit's context
                // and the index, with depth and point left at zero or default.
                const brp_HitRecord record(context, static_cast<unsigned>(index), 0.0f, g3d_Point());
                const gml_GeometricComponent* gc = brp_GetGC(rep, record);
                // This return leaves only the lambda: the index is passed over and the next one
                // follows.
                if (!gc || gc->CompType() != VERTEX_TYPE) return;
                const bme_FEMNodeList onVertex = mesh->GetGCNodes(gc);
                for (int n = onVertex.First(); n >= 0; n = onVertex.Next(n)) nodes->AddHit(n);
            });
            out.AddCompositeHit(nodes);
        } else if (hit.HitRecType() == gdy_HITREC_MESH && hit.CompHitType() == gdy_COMPHIT_NODES) {
            // Copied into a fresh bit vector, so the output has the same form whichever way the
            // nodes were stored.
            auto* nodes = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_NODES, gdy_SURF_NONE, instance);
            ForEachIndex(hit, [&](int n) { nodes->AddHit(n); });
            out.AddCompositeHit(nodes);
        }
    }
}

// Appends to two parallel arrays, so that entry i of both belongs to one edge. Skipped edges leave
// no gap: if the second of three edges lacks a vertex, the arrays grow by two and the last entry
// is the third edge's.
void psl_PointArrayFromEdgeHits(const gdy_CompositeHitSet& in, const ftr_FeatureList& list,
                                cls_xo1DArrayList<gsl_Point>& starts, cls_xo1DArrayList<gsl_Point>& ends) {
    const ftr_EvaluatedRep& rep = list.ConstEvaluatedRep();
    for (int h = 0; h < in.NumCompositeHits(); ++h) {
        const gdy_CompositeHit& hit = *in.GetNthHit(h);
        if (hit.CompHitType() != gdy_COMPHIT_EDGES) continue;
        const gml_GeometricModel* model = ExpandModelOf(list, hit.InstanceId());
        if (!model) continue;
        // Vertex coordinates are the model's own; the transform puts them where this instance
        // stands, so the same edge in two instances gives different points.
        const gsl_Matrix transform = rep.GetTransform(hit.InstanceId());
        ForEachIndex(hit, [&](int index) {
            // The viewer's edge ids are edge numbers: an edge stands by its first coedge.
            const gml_CoedgeGI* coedge =
                index > 0 ? model->GetCoedge(model->EdgeToCoedge(static_cast<unsigned>(index)))
                          : nullptr;
            // Tested before either array grows, which keeps the two the same length.
            if (!coedge || !coedge->StartVertex() || !coedge->EndVertex()) return;
            gsl_Point a, b;
            coedge->StartVertex()->GetCoords(a);
            coedge->EndVertex()->GetCoords(b);
            starts.Items().push_back(transform.Transform(a));
            ends.Items().push_back(transform.Transform(b));
        });
    }
}

// Names the point of the first record only. The placeholder name is the answer when the set is
// null or empty, or when no point can be made from that record.
cow_String psl_GetPointNameFromHits(const ftr_FeatureList& list, const gdy_CompositeHitSet* in,
                                    const ftr_PrimaryObject* primary) {
    cow_String name("XXXXXX");
    if (!in) return name;
    omu_Varray<void*> records;
    psl_ConvertHitsetToVarray(*in, records);
    const gcu_Scene* scene = gcu_GetCurrentScene(true);
    if (records.length() > 0 && records.at(0)) {
        const std::unique_ptr<gsl_Dot> point(psl_CreateGslDot(
            &list, scene ? scene->GetDisplayRepresentation() : nullptr, static_cast<gdy_HitRecord*>(records.at(0))));
        if (point) name = psl_GetFullPointName(list, *point, primary);
    }
    // The records made by the conversion are freed here, also when no name was found, so no return
    // may be placed between the conversion and this call.
    psl_DeleteHitRecords(records);
    return name;
}
