/*
 * Decides what can be picked in a part scene and turns the picked hits into selections and context
 * menu entries. Initialize sets the default pick context, MergePickContext and ApplyPickContext
 * carry a command's context over to the viewer's editors, and picking features excludes picking
 * geometry and meshes. The current hit set that results is read by CollectContextMenuInfo, which
 * counts the entities by kind, and by GetCompositeHits, which adds entities of maximal dimension
 * or sided surfaces to what the base class returns.
 */
#include "gcu/impl/gcu_SelectionControl.h"

#include <memory>
#include <string>

#include "app/bdo/bdo_Theory.h"
#include "app/ftr/ftr_FeatureEditor.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdy/gdy_Editor.h"
#include "app/omu/omu_PrimValues.h"
#include "brp/impl/brp_DisplayEditor.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_PDO.h"
#include "brp/impl/brp_Utils.h"
#include "gcu/impl/gcu_Scene.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// These names serve both as the list given to SetEditors and as the keys by which editors are
// looked up and switched in ApplyPickContext, so they must match the type names of the registered
// editors.
const char* const kRefPointEditor = "ref_RefPointEditor";
const char* const kDatumEditor = "dtf_DatumEditor";
const char* const kDisplayEditor = "brp_DisplayEditor";
const char* const kMeshEditor = "bmg_MeshEditor";
const char* const kIPEditor = "ipe_IPEditor";
const char* const kFeatureEditor = "ftr_FeatureEditor";

// Composite-hit codes of the selection's points beyond nodes and vertices: reference points,
// the first datum code, interesting points and code 2.
constexpr int kRefPointCode = 13;
// Only this one datum code counts as a point in the context menu; the other datum codes fall
// through to the default case.
constexpr int kFirstDatumCode = 14;
constexpr int kIPCode = 18;
constexpr int kPointCode2 = 2;

// The first entity of a hit as a b-rep record (the caller's): the nearest entry of a
// depth-sorted hit with its point, the one entity of a single hit, the lowest of a bit vector.
std::unique_ptr<brp_HitRecord> FirstEntity(const gdy_CompositeHit& hit) {
    int index = 0;
    gsl_Point point;
    // An empty hit has no first entry and gives null, which the callers test before asking for a
    // face or edge.
    if (!hit.GetEntry(0, index, point)) return nullptr;
    const g3d_Point p(float(point.X()), float(point.Y()), float(point.Z()));
    return std::make_unique<brp_HitRecord>(hit.Context(), static_cast<unsigned>(index), float(hit.Depth()), p);
}

// A bit-vector copy of the hit on another side (sided copies are only made for surfaces, which
// are always handed out as bit vectors).
gdy_CompositeHit* WithSide(const gdy_CompositeHit& hit, int side) {
    // Works on a copy of the context, so the hit in the current set keeps its own side. A hit on
    // faces 3 and 7 becomes a bit vector of 3 and 7 on the new side, at the same depth.
    gdy_CompositeHitCTX context = hit.Context();
    context.compositeType = gdy_COMPOSITE_BITVEC;
    context.side = side;
    auto* copy = new gdy_BitVecCompHit(context);
    cow_List<int> indices;
    hit.GetIndices(indices);
    for (int i = 0; i < indices.Size(); ++i) copy->AddHit(indices[i]);
    copy->SetDepth(hit.Depth());
    return copy;
}

// The hit reduced to its nearest entity (a single pick).
gdy_CompositeHit* Nearest(const gdy_CompositeHit& hit) {
    int index = 0;
    gsl_Point point;
    // The context is kept apart from its storage type, so the single pick stays on the same
    // instance and kind of entity. When the hit has no entry the result stays empty.
    gdy_CompositeHitCTX context = hit.Context();
    context.compositeType = gdy_COMPOSITE_BITVEC;
    auto* single = new gdy_BitVecCompHit(context);
    if (hit.GetEntry(0, index, point)) single->AddHit(index);
    single->SetDepth(hit.Depth());
    return single;
}

}  // namespace

// The scene is kept a second time under its own type, so that its display representation and
// editors are reached without a cast; the methods below test it for null.
gcu_SelectionControl::gcu_SelectionControl(gcu_Scene* scene) : gdy_SelectionControl(scene), m_PartScene(scene) {}

void gcu_SelectionControl::Initialize() {
    gdy_SelectionControl::Initialize();
    SetEditors({kRefPointEditor, kDatumEditor, kMeshEditor, kIPEditor, kDisplayEditor, kFeatureEditor});
    ClearSelections();
    // The defaults are set on the default context first and copied to the current one at the end,
    // so both start out equal.
    sesC_PickGC& d = GetDefaultPickGC();
    d.SetPickCells(true);
    d.SetPickFaces(true);
    d.SetPickEdges(true);
    d.SetPickVertices(true);
    d.SetPickIPs(true);
    // Any value other than 0 makes ApplyPickContext leave the datum editor pickable.
    d.SetPickDatumKinds(15);
    d.SetPickElements(true);
    d.SetPickNodes(true);
    d.SetPickRefPoints(true);
    d.SetPickExcludeLowerDimEntities(true);
    // Feature picking starts off because it would switch off the geometry and mesh editors in
    // ApplyPickContext.
    d.SetPickFeatures(false);
    GetCurrentPickGC() = d;
}

void gcu_SelectionControl::MergePickContext(const sesC_PickGC* context) {
    gdy_SelectionControl::MergePickContext(context);
    // The feature flag is copied as it stands, so a context that does not ask for features turns
    // feature picking off. A null context leaves the current flag unchanged.
    if (context) GetCurrentPickGC().SetPickFeatures(context->GetPickFeatures());
}

void gcu_SelectionControl::ApplyPickContext() {
    gdy_SelectionControl::ApplyPickContext();
    gdy_Editor* editor = m_PartScene ? m_PartScene->GetGdyEditor() : nullptr;
    if (!editor) return;
    sesC_PickGC& current = GetCurrentPickGC();
    const bool features = current.GetPickFeatures();
    if (features)
        if (auto* fe = dynamic_cast<ftr_FeatureEditor*>(editor->GetGeomEditorByType(kFeatureEditor))) {
            // Set before the context is handed to the feature editor on the next line, so that the
            // editor receives it with whole instances switched on.
            current.SetPickWholeInstances(true);
            fe->SetPickGC(current);
            fe->SetSelectionData(GetSelectionData());
            fe->SetPickFeature(features);
            fe->SetPickFirstFeature(features);
            fe->SetPickInstanceFeature(features);
        }
    // Applied on every call, so an editor switched off by one context comes back with the next.
    // The feature editor and the pair of geometry and mesh editors exclude each other; reference
    // points, datums and interesting points keep their own flags in both modes.
    editor->SetEditorPickable(kRefPointEditor, current.GetPickRefPoints());
    editor->SetEditorPickable(kDatumEditor, current.GetPickDatumKinds() != 0);
    editor->SetEditorPickable(kDisplayEditor, !features);
    editor->SetEditorPickable(kMeshEditor, !features);
    editor->SetEditorPickable(kIPEditor, current.GetPickIPs());
    editor->SetEditorPickable(kFeatureEditor, features);
}

// Replies with the tuple (1, [names]). One picked vertex gives points 1 and vertices 1, hence
// Center and Neighbors; one picked face gives Neighbors and Curvature; two nodes give only
// Neighbors.
bool gcu_SelectionControl::CollectContextMenuInfo(const mdmC_MouseInfo&) {
    auto* names = new omu_PrimTuple(0, '[');
    if (m_PartScene && m_PartScene->GetCenterFlag()) names->Put("DCenter");
    const gdy_CompositeHitSet& hits = GetCurrentHitSet();
    if (hits.NumHits() > 0) {
        int points = 0, faces = 0, edges = 0, vertices = 0, elements = 0, nodes = 0;
        for (int i = 0; i < hits.NumCompositeHits(); ++i) {
            // Stopping early cannot change the reply: nodes and vertices both count as points, so
            // by then there are at least two points and Center is ruled out, while the other
            // entries only ask for a count above 0.
            if (points > 0 && faces > 0 && edges > 0 && vertices > 0 && elements > 0 && nodes > 0) break;
            const gdy_CompositeHit* hit = hits.GetNthHit(i);
            const int n = hit->NumHits();
            switch (static_cast<int>(hit->CompHitType())) {
                // Nodes and vertices are counted twice, as points for Center and under their own
                // kind for Neighbors. The codes further down are points only and never lead to
                // Neighbors.
                case gdy_COMPHIT_NODES: points += n; nodes += n; break;
                case gdy_COMPHIT_VERTICES: points += n; vertices += n; break;
                case kRefPointCode:
                case kFirstDatumCode:
                case kIPCode:
                case kPointCode2: points += n; break;
                case gdy_COMPHIT_FACES: faces += n; break;
                case gdy_COMPHIT_EDGES: edges += n; break;
                case gdy_COMPHIT_ELEMENTS: elements += n; break;
                default: break;
            }
        }
        if (points == 1) names->Put("Center");
        if (faces + edges + vertices + elements + nodes > 0) names->Put("Neighbors");
        if (faces > 0) names->Put("Curvature");
    }
    auto* reply = new omu_PrimTuple(0, '(');
    reply->Put(1);
    reply->Put(names);
    SetReplyTuple(reply);
    oslK_SelectionManagerRole::TheRole().SetReplyMessageData(*reply);
    return true;
}

gdy_CompositeHitSet* gcu_SelectionControl::GetCompositeHits(const sesC_PickGC& context, bool bitVector) const {
    gdy_CompositeHitSet* hits = gdy_SelectionControl::GetCompositeHits(context, bitVector);
    const bool single = context.GetSinglePick();
    // A single pick that the base class has already answered is complete; adding to it would give
    // more than one entity.
    if (single && hits->NumHits() > 0) return hits;
    const bool maxDim = context.GetPickMaxDimEntities();
    bool surfaces = context.GetPickSurfaces();
    if (!maxDim && !surfaces) return hits;
    const gdy_DisplayRep* rep = m_PartScene ? m_PartScene->GetDisplayRepresentation() : nullptr;
    if (!rep) return hits;
    gdy_Editor* editor = m_PartScene->GetGdyEditor();
    auto* display = editor ? dynamic_cast<brp_DisplayEditor*>(editor->GetGeomEditorByType(kDisplayEditor)) : nullptr;
    // Surfaces need the b-rep editor to find the modelling space of an instance, so without it
    // that request is dropped and only maximal dimension entities can still be added.
    if (!display) surfaces = false;
    if (!maxDim && !surfaces) return hits;
    // Surface requests force bit vectors even when the caller did not ask for them.
    const bool asBitVector = bitVector || surfaces;

    // The modelling space of the instance's model, or unset when the display editor, its b-rep
    // data or the model is missing; an unset space matches none of the surface cases below.
    auto spaceOf = [display](unsigned instance) {
        const brp_PDO* pdo = display ? display->GetBrpPDO(static_cast<int>(instance)) : nullptr;
        const gml_GeometricModel* model = pdo ? pdo->Model() : nullptr;
        return model ? model->GetTheory().GetSpace() : bdo_SPACE_UNSET;
    };
    const gdy_CompositeHitSet& current = GetCurrentHitSet();
    for (int i = 0; i < current.NumCompositeHits(); ++i) {
        const gdy_CompositeHit* found = current.GetNthHit(i);
        if (found->IsEmpty()) continue;
        // For a single pick a hit of several entities is cut down to its nearest one. The unique
        // pointer owns that reduced hit for this turn of the loop, which is why a clone or a
        // converted copy is added and not the hit itself.
        std::unique_ptr<gdy_CompositeHit> reduced(single && found->NumHits() > 1 ? Nearest(*found) : nullptr);
        const gdy_CompositeHit& hit = reduced ? *reduced : *found;
        gdy_CompositeHit* added = nullptr;
        switch (static_cast<int>(hit.CompHitType())) {
            // Cells are added only for maximal dimension picks and never yield a surface.
            case gdy_COMPHIT_CELLS:
                if (maxDim) added = asBitVector ? gdy_ToBitVectorHit(hit) : hit.Clone();
                break;
            case gdy_COMPHIT_FACES: {
                // When both requests are made, maximal dimension wins and no side is set. A face
                // then counts only if it is a shell, judged by the first entity of the hit for the
                // whole hit.
                if (maxDim) {
                    std::unique_ptr<brp_HitRecord> first = FirstEntity(hit);
                    const gml_FaceGI* face = first ? brp_GetFaceGI(rep, first.get()) : nullptr;
                    if (face && face->IsShell()) added = asBitVector ? gdy_ToBitVectorHit(hit) : hit.Clone();
                } else if (spaceOf(hit.InstanceId()) == bdo_SPACE_THREE_D) {
                    added = WithSide(hit, gdy_SURF_SIDE1);
                }
                break;
            }
            case gdy_COMPHIT_EDGES: {
                // As for faces, the first edge decides for the whole hit whether it is a wire; a
                // missing record or edge counts as no wire.
                std::unique_ptr<brp_HitRecord> first = FirstEntity(hit);
                const gml_CoedgeGI* edge = first ? brp_GetCoedgeGI(rep, first.get()) : nullptr;
                const bool wire = edge && edge->IsWire();
                if (maxDim) {
                    if (wire) added = asBitVector ? gdy_ToBitVectorHit(hit) : hit.Clone();
                } else {
                    // An edge can stand for a surface in two ways: as a wire in three-dimensional
                    // space, on side 108, or as any edge of a planar or axisymmetric model, on the
                    // first side. A plain edge of a three-dimensional model adds nothing.
                    const bdo_Space space = spaceOf(hit.InstanceId());
                    if (space == bdo_SPACE_THREE_D && wire)
                        added = WithSide(hit, 108);
                    else if (space == bdo_SPACE_TWO_D_PLANAR || space == bdo_SPACE_AXISYMMETRIC)
                        added = WithSide(hit, gdy_SURF_SIDE1);
                }
                break;
            }
            default: break;
        }
        if (!added) continue;
        // United with a base hit of the same entities, so that nothing is handed out twice.
        hits->AddCompositeHit(added);
        // Only a hit that was really added ends a single pick; hits that did not qualify are
        // skipped above, so the search goes on to the next one.
        if (single) break;
    }
    return hits;
}
