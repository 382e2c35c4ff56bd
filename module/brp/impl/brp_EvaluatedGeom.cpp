/*
 * Holds one part instance's geometric model and the cached earlier states from which a rebuild can
 * resume. Two flags steer access: m_Exists says whether a model counts as present, m_Owner whether
 * it may be changed. Readers enter through ConstGetGM and writers through GetGM, and both make
 * sure the virtual components are built before handing the model out. A new model comes in through
 * Set, which also makes this object the owner. AddIntermediateState files copies of the model, and
 * ResetToLastStoredState empties the current model and writes the best remaining copy back into
 * it.
 */
#include "brp/impl/brp_EvaluatedGeom.h"

#include <string>
#include <vector>

#include "aci/impl/aci_BodyValidity.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Rollback.h"
#include "aci/impl/aci_caxModOp.h"
#include "aci/impl/aci_caxModelingCells.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/nex/nex_DynamicCast.h"
#include "app/nex/nex_TextException.h"
#include "app/typ/typ_DebugFlags.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "geu/impl/geu_SurfDescriptor.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_IntermediateStates.h"
#include "gml/impl/gml_SetMarks.h"
#include "vtp/impl/vtp_ComponentBuilder.h"

namespace {

// These handles tie three places together: the reading constructor, DBWrite and
// BuildClassMetadata. A change to a position or name has to suit all three, and records already
// stored.
const cls_FieldHandle kExists(0, "_gmExists");
const cls_FieldHandle kAdo(1, "_gmAdo");
const cls_FieldHandle kOwner(2, "_gmOwner");

// The state cache reports what it keeps and drops at this level of debug flag 769.
bool StatesReport() { return typ_DebugFlags::GetDebugFlags(769) == 5; }

// Where a failed reset says it was raised; the text and place are what the user sees and
// reports, so they stay fixed whatever moves in this file.
constexpr int kResetFailureLine = 496;

// A geometry stored without a model has a null handle.
gml_GMAdo ReadHandle(const cls_ReadVisitor& visitor) {
    if (visitor.IsNull(kAdo)) return gml_GMAdo();
    return gml_GMAdo(cls_ReadVisitor(visitor, kAdo));
}

// Called by Set on a newly installed model: cell validation first, then the integrity check on the
// same body. A model that has no kernel body yet, such as a new empty one, is passed over.
void CheckBody(const gml_GeometricModel& model) {
    cax_BODY body = model.GetCaxBody();
    if (!body.body) return;
    cax_Modeling_ValidateCells(&body);
    int ok = 0;
    cax_Modeling_Integrity(&body, 1, &ok);
}

}  // namespace

brp_EvaluatedGeom::brp_EvaluatedGeom(unsigned instanceId)
    : ftr_EvaluatedData(instanceId), m_States(std::make_unique<gml_IntermediateStates>()) {}

// A null model leaves m_Exists false, the same state as the constructor without a model.
// m_VirtualBuilt keeps its default of true, so no virtual components are built for a model handed
// in here.
brp_EvaluatedGeom::brp_EvaluatedGeom(unsigned instanceId, gml_GeometricModel* model)
    : ftr_EvaluatedData(instanceId),
      m_Ado(model),
      m_Exists(model != nullptr),
      m_States(std::make_unique<gml_IntermediateStates>()) {}

// m_VirtualBuilt starts false here, unlike in the other constructors, because the flag is not
// stored; the first ConstGetGM or GetGM then does the build. The fallback of false for both stored
// flags means a record lacking them reads as having no model and no write access.
brp_EvaluatedGeom::brp_EvaluatedGeom(const cls_ReadVisitor& visitor)
    : ftr_EvaluatedData(visitor.BaseVisitor()),
      m_Ado(ReadHandle(visitor)),
      m_Exists(visitor.Read(kExists, false)),
      m_Owner(visitor.Read(kOwner, false)),
      m_VirtualBuilt(false),
      m_States(std::make_unique<gml_IntermediateStates>()),
      m_Uid(visitor.GetUid()) {}

brp_EvaluatedGeom::~brp_EvaluatedGeom() = default;

// The bare pointer, regardless of m_Exists and without building virtual components. Code that
// hands the model to others goes through ConstGetGM or GetGM instead.
gml_GeometricModel* brp_EvaluatedGeom::HeldModel() const { return m_Ado.HasValue() ? m_Ado.Pointer() : nullptr; }

// Const because read access triggers it; the flag is mutable for that reason. It is set only after
// the build returns, so a build that throws is tried again on the next access.
void brp_EvaluatedGeom::BuildVirtualComponents() const {
    if (m_VirtualBuilt) return;
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(HeldModel());
    m_VirtualBuilt = true;
}

// m_Exists is tested before the handle is touched, so asking a geometry without a model causes no
// load.
const gml_GeometricModel* brp_EvaluatedGeom::ConstGetGM() const {
    if (!m_Exists) return nullptr;
    BuildVirtualComponents();
    return HeldModel();
}

// For an owner without a model this call is itself a change: Set installs an empty model, advances
// the time stamp and turns m_Exists on. Use ConstGetGM where merely looking must leave the object
// as it was.
gml_GeometricModel* brp_EvaluatedGeom::GetGM(unsigned /*unused*/) {
    if (!m_Owner) return nullptr;
    if (!m_Exists) Set(new gml_GeometricModel(), nullptr, true);
    BuildVirtualComponents();
    return HeldModel();
}

bool brp_EvaluatedGeom::IsGeomLoaded() const { return m_Ado.HasValue() && m_Ado.IsLoaded(); }

// The persistent ids are synchronised before the handle takes the model, the theory is copied in
// after. A null model is allowed: it clears the handle and m_Exists but still makes this object
// the owner. Setting the model already held is also allowed and serves to refresh ids, theory and
// time stamp.
void brp_EvaluatedGeom::Set(gml_GeometricModel* model, ftr_FeatureList* list, bool synchPersIds) {
    if (synchPersIds && model) model->AddAndSynchPersIds(list);
    UpdateTimeStamp();
    // Reassigning the handle is skipped when it already holds this very model; the pointer is
    // compared only if a model counts as present.
    if (!m_Exists || HeldModel() != model) m_Ado = model;
    m_Owner = true;
    m_Exists = model != nullptr;
    if (!model) return;
    if (list) model->SetTheory(static_cast<const ftr_FeatureList*>(list)->GetTheory(InstanceId()));
    if (const gml_GeometricModel* held = ConstGetGM()) CheckBody(*held);
}

// The ownership test has to come before Set, since Set would turn a sharer into an owner.
void brp_EvaluatedGeom::ReplaceGM(gml_GeometricModel* model, ftr_FeatureList* list, bool synchPersIds) {
    if (!m_Owner) return;
    Set(model, list, synchPersIds);
    cax_Rollback_CleanDeltaState();
}

// Other geometries that shared the old handle keep the old model, as only this handle is moved to
// the copy. ConstGetGM loads an unread model first. The ownership flag is not touched, so a sharer
// must still be made owner separately before it can write.
void brp_EvaluatedGeom::Rewire() {
    if (const gml_GeometricModel* model = ConstGetGM()) m_Ado = model->Copy(false);
    m_States = std::make_unique<gml_IntermediateStates>();
}

// Copies the handle, not the model, and does so without ConstGetGM, so an unread model stays
// unread in both objects.
ftr_EvaluatedData* brp_EvaluatedGeom::Copy(const ftr_FeatureList&) const {
    auto* copy = new brp_EvaluatedGeom(InstanceId());
    copy->m_Ado = m_Ado;
    copy->m_Exists = m_Exists;
    copy->m_Owner = m_Owner;
    copy->SetTimeStamp(TimeStamp());
    // A handle read from the database and not yet opened has not built its virtual components.
    copy->m_VirtualBuilt = m_VirtualBuilt;
    return copy;
}

// ConstGetGM runs before anything is shared, so the model is loaded and its virtual components
// exist by then. That is why the copy can keep m_VirtualBuilt at its default of true.
brp_EvaluatedGeom* brp_EvaluatedGeom::Copy(bool share, unsigned instanceId) const {
    auto* copy = new brp_EvaluatedGeom(instanceId);
    const gml_GeometricModel* model = ConstGetGM();
    if (!model) return copy;
    if (share) {
        copy->m_Ado = m_Ado;
        copy->m_Exists = true;
        copy->m_Owner = false;
    } else {
        // Set makes the copy the owner of the new instance model. No list is passed, so neither
        // theory nor persistent ids are brought in here.
        copy->Set(model->CreateInstance(static_cast<int>(instanceId)), nullptr, false);
    }
    return copy;
}

// Ownership and the state cache stay as they are, so ResetToLastStoredState can still bring back a
// cached state afterwards.
void brp_EvaluatedGeom::ClearGeometry() {
    m_Ado = static_cast<gml_GeometricModel*>(nullptr);
    m_Exists = false;
    UpdateTimeStamp();
}

// The display geometry is filed even without a model, so the key gets an entry with no body. An
// empty model box is not added, which keeps it from affecting the caller's box.
void brp_EvaluatedGeom::AppendDisplayData(gdy_DisplayRep& rep, const ftr_FeatureList& list, unsigned key,
                                          gsl_BBox& box, const gsl_Matrix& transform) {
    auto* display = new brp_DisplayGeom(static_cast<int>(InstanceId()), static_cast<int>(TimeStamp()), &rep);
    if (const gml_GeometricModel* model = ConstGetGM()) {
        // The body only reads the model; it holds it as the display code expects.
        display->AddBody(new brp_Body(const_cast<gml_GeometricModel*>(model), transform, static_cast<int>(InstanceId())));
        display->SetReinforcements(&list);
        const gsl_BBox own = model->GetBBox();
        if (!own.IsEmpty()) box.Add(own.Transform(transform));
    }
    rep.AddDisplayData(key, display);
}

// Needs write access, so a sharer's display is left alone. Nothing happens either when the key
// holds no display geometry of this kind, or when that one has no body under the model's PID.
void brp_EvaluatedGeom::UpdateDisplayData(gdy_DisplayRep& rep, const ftr_FeatureList& list, unsigned key) {
    gml_GeometricModel* model = GetGM();
    auto* display = model ? dynamic_cast<brp_DisplayGeom*>(rep.GetGeom(key)) : nullptr;
    if (!display) return;
    display->SetReinforcements(&list);
    if (brp_Body* body = display->GetBody(static_cast<unsigned>(model->GetPID()))) {
        body->SetModel(model);
        body->SetTransform(list.ConstEvaluatedRep().GetTransform(key));
    }
}

omu_Atom brp_EvaluatedGeom::GetTypeAtom() const {
    static const omu_Atom atom = omu_Atom::CreateAtom("brp_EvaluatedGeom");
    return atom;
}

omu_Atom brp_EvaluatedGeom::GetDisplayAtom() const {
    static const omu_Atom atom = omu_Atom::CreateAtom("brp_DisplayGeom");
    return atom;
}

void brp_EvaluatedGeom::RecreateGeometry() {
    if (gml_GeometricModel* model = GetGM()) model->Recreate();
}

// The verdict starts at 0, so a kernel call that fails to set it counts as a bad body.
bool brp_EvaluatedGeom::CheckIntegrity() const {
    const gml_GeometricModel* model = ConstGetGM();
    if (!model) return true;
    cax_BODY body = model->GetCaxBody();
    int ok = 0;
    cax_Modeling_Integrity(&body, 1, &ok);
    return ok != 0;
}

// Does nothing unless the model is currently managing split-affected entities, so calling it twice
// is harmless.
void brp_EvaluatedGeom::EndSplitTracking() {
    gml_GeometricModel* model = GetGM();
    if (!model || !model->SplitAffectedGCsAreManaged()) return;
    model->CleanTransientAttribs();
    model->SetManageSplitAffectedGCs(false);
    model->ClearSplitAffectedGcList();
}

void brp_EvaluatedGeom::SetTheoryOnGMs(const bdo_Theory& theory) {
    if (!m_Owner) return;
    if (gml_GeometricModel* model = GetGM()) model->SetTheory(theory);
}

void brp_EvaluatedGeom::PushFeatureId(unsigned featureId) {
    if (!m_Owner) return;
    if (gml_GeometricModel* model = GetGM()) model->PushFeatureIds(featureId);
}

bool brp_EvaluatedGeom::HasContents(bool withRefPoints) const {
    const gml_GeometricModel* model = ConstGetGM();
    if (!model) return false;
    if (model->GetComps(VERTEX_TYPE).length() > 0 || model->NumberOfEdges() > 0 || model->NumberOfFaces() > 0)
        return true;
    return withRefPoints && model->NmrRefPoints() > 0;
}

gsl_BBox brp_EvaluatedGeom::GetBBox(int, bool) const {
    const gml_GeometricModel* model = ConstGetGM();
    return model ? model->GetBBox() : gsl_BBox();
}

bool brp_EvaluatedGeom::HasBadBody() const {
    const gml_GeometricModel* model = ConstGetGM();
    return model && !model->GetGoodBody();
}

void brp_EvaluatedGeom::SetGranularity(int granularity) {
    if (!m_Owner) return;
    if (gml_GeometricModel* model = GetGM()) model->GenerateFacets(granularity, true, false);
}

// A feature id already cached keeps its first state; to refresh it, call DeleteState before adding
// again. The ownership test comes first, so a sharer never fills its cache here.
void brp_EvaluatedGeom::AddIntermediateState(int featureId) {
    if (!m_Owner || m_States->GetState(featureId)) return;
    gml_GeometricModel* model = GetGM();
    if (!model) return;
    if (StatesReport())
        cmdC_WIP::Get().Verbose(atr_String("Adding state for instId = " + std::to_string(InstanceId()) +
                                           " featId = " + std::to_string(featureId)));
    cmdC_WIP::Get().Milestone(atr_String("Caching geometric state..."));
    // The cache gets a copy, so later changes to the current model do not reach the stored state.
    m_States->AddState(featureId, model->Copy(false));
    cmdC_WIP::Get().Milestone(atr_String(" "));
}

void brp_EvaluatedGeom::MakeModelEmpty(gml_GeometricModel& model) { model = gml_GeometricModel(); }

// Works in three steps: empty the held model, drop the states above the feature id, restore the
// highest one left. It uses HeldModel rather than GetGM, which would install a new empty model
// where there is none. The model object is emptied and refilled in place, so the handle and its
// sharers go on referring to the same object.
void brp_EvaluatedGeom::ResetToLastStoredState(int featureId) {
    if (!m_Owner) return;
    // The facet level is the user's display setting, not part of any state: it survives.
    int granularity = -1;
    if (gml_GeometricModel* model = HeldModel()) {
        granularity = model->GetFacetLevel();
        try {
            MakeModelEmpty(*model);
        } catch (...) {
            // The model may be half emptied at this point, so the handle lets go of it before the
            // exception leaves; the state cache has not been touched yet.
            m_Ado = static_cast<gml_GeometricModel*>(nullptr);
            m_Exists = false;
            nex_TextException(atr_String("Failed to reset to last stored state."))
                .Throw("brp/impl/brp_EvaluatedGeom", kResetFailureLine);
        }
        model->SetFacetLevel(granularity);
    } else {
        m_Exists = false;
    }
    const std::vector<int> deleted = m_States->DeleteStates(featureId);
    if (StatesReport() && !deleted.empty()) {
        std::string ids;
        for (int id : deleted) ids += std::to_string(id) + " ";
        cmdC_WIP::Get().Verbose(
            atr_String("Deleting states for instId = " + std::to_string(InstanceId()) + " feature ids = " + ids));
    }
    // For -1 no state is restored and the model stays empty.
    if (featureId == -1) return;
    std::vector<int> ids;
    m_States->GetFeatureIds(ids);
    int best = -1;
    // With states 3, 7 and 12 and feature id 9, state 12 has been dropped above and best moves
    // from -1 to 3 to 7. With feature id 2 best stays -1.
    for (int id : ids)
        if (id > best && id <= featureId) best = id;
    const gml_GeometricModel* state = m_States->GetState(best);
    if (state) {
        // A cleared geometry has no model to restore into: it gets its own copy of the state.
        if (gml_GeometricModel* model = HeldModel()) {
            *model = *state;
            model->SetFacetLevel(granularity);
        } else {
            m_Ado = state->Copy(false);
        }
    }
    // Without a state to restore, the geometry counts as having no model even if the handle still
    // holds the emptied one; the next GetGM then installs a new model.
    m_Exists = state != nullptr;
}

void brp_EvaluatedGeom::ClearIntermediateStates() {
    const std::vector<int> deleted = m_States->DeleteStates(-1);
    if (StatesReport() && !deleted.empty())
        cmdC_WIP::Get().Verbose(atr_String("Deleting all states for instId = " + std::to_string(InstanceId())));
}

void brp_EvaluatedGeom::DeleteState(int featureId) {
    if (StatesReport())
        cmdC_WIP::Get().Verbose(atr_String("Deleting states for instId = " + std::to_string(InstanceId()) +
                                           " feature id = " + std::to_string(featureId)));
    m_States->DeleteState(featureId);
}

bool brp_EvaluatedGeom::StateExists(int featureId) const { return m_States->GetState(featureId) != nullptr; }

int brp_EvaluatedGeom::NumStates() const { return m_States->NumStates(); }

// These are the cache's own models, not copies, so a change made through them shows up in what a
// later reset restores.
std::vector<gml_GeometricModel*> brp_EvaluatedGeom::StateModelsForWrite() {
    std::vector<gml_GeometricModel*> models;
    if (!m_Owner) return models;
    std::vector<int> ids;
    m_States->GetFeatureIds(ids);
    for (int id : ids)
        if (gml_GeometricModel* model = m_States->GetState(id)) models.push_back(model);
    return models;
}

bool brp_EvaluatedGeom::SetContext(int context) {
    cax_ModOp_Set(context);
    return true;
}

// The kernel call answers 0 on success, which becomes true here.
bool brp_EvaluatedGeom::SetCurrentAcisVersion(int version) {
    if (version == -1) version = gml_GeometricModel::GetCurrentAcisVersion();
    return cax_SetAcisApiVersionNumber(version) == 0;
}

void brp_EvaluatedGeom::RestoreAcisVersion() { cax_SetAcisApiVersionNumber(gml_GeometricModel::GetCurrentAcisVersion()); }

int brp_EvaluatedGeom::GetAcisVersion() const { return gml_GeometricModel::GetCurrentAcisVersion(); }

// Cached states are cleaned too when asked, since a later reset would otherwise bring the marks
// back.
void brp_EvaluatedGeom::DeleteSetAttributes(int setId, bool allStates) {
    if (!m_Owner) return;
    gml_GeometricModel* model = GetGM();
    if (!model) return;
    gml_DeleteSetMarks(model, setId);
    if (!allStates) return;
    std::vector<int> ids;
    m_States->GetFeatureIds(ids);
    for (int id : ids) gml_DeleteSetMarks(m_States->GetState(id), setId);
}

gml_BaseIGC<gml_FaceGI> brp_EvaluatedGeom::FindEntity(geu_SurfDescriptor* descriptor) const {
    const gml_GeometricModel* model = ConstGetGM();
    if (!model || !descriptor) return {};
    const gml_FaceGI* face = descriptor->FindEntity(model);
    return face ? gml_BaseIGC<gml_FaceGI>(descriptor->PartInst(), face) : gml_BaseIGC<gml_FaceGI>();
}

// Reads the handle directly instead of through ConstGetGM, so saving neither loads the model nor
// builds virtual components. The base class part goes into its own nested record, and a missing
// model is written as an explicit null that ReadHandle recognises.
void brp_EvaluatedGeom::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        cls_WriteVisitor base(visitor, ftr_EvaluatedData::TypeId());
        ftr_EvaluatedData::DBWrite(base);
    }
    visitor.Write(kExists, m_Exists);
    if (m_Ado.HasValue()) {
        cls_WriteVisitor sub(visitor, kAdo);
        m_Ado.DBWrite(sub);
    } else {
        visitor.WriteNull(kAdo, gml_GMAdo::TypeId());
    }
    visitor.Write(kOwner, m_Owner);
}

void brp_EvaluatedGeom::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<brp_EvaluatedGeom>("brp_EvaluatedGeom", ClassVersion(),
                                                           ftr_EvaluatedData::TypeId()))
        .AddAttribute(kExists, cls_AttrBool, 1, 0)
        .AddAttribute(kAdo, cls_AttrObject, gml_GMAdo::TypeId(), 0)
        .AddAttribute(kOwner, cls_AttrBool, 1, 0);
}

// The type ids decide whether the cast is allowed, so the static cast is reached only for a
// matching kind; null data gives null.
const brp_EvaluatedGeom* brp_EvaluatedGeom::Cast(const ftr_EvaluatedData* data) {
    return data && nex_canDynamicCastPtr(TypeId(), data->DynTypeId()) ? static_cast<const brp_EvaluatedGeom*>(data)
                                                                        : nullptr;
}

brp_EvaluatedGeom* brp_EvaluatedGeom::Cast(ftr_EvaluatedData* data) {
    return data && nex_canDynamicCastPtr(TypeId(), data->DynTypeId()) ? static_cast<brp_EvaluatedGeom*>(data)
                                                                        : nullptr;
}
