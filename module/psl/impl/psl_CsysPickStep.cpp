/*
 * Gathers a coordinate system from three sources that are kept apart: the base's picks, the
 * button's m_Global and the list entry in m_Chosen. Execute clears the button's state and makes a
 * new button, ValueChanged records a press, and OptionDataHook turns the form's text into a
 * record. GetDatumCsysHit and NumPicks then prefer a real pick and fall back on the list entry.
 * The targets belong to the step while the procedure's prompt option points at them, so the option
 * has to go before they do.
 */
#include "psl/impl/psl_CsysPickStep.h"

#include <memory>
#include <string>

#include "app/atr/atr_Translate.h"
#include "app/dtf/dtf_DatumEditor.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/modC/modC_Step.h"
#include "app/ses/sesK_SessionState.h"
#include "gcu/impl/gcu_Scene.h"
#include "gcu/impl/gcu_Utils.h"

namespace {

// The editors whose highlights an emptied list clears.
constexpr const char* kEditors[] = {"ref_RefPointEditor", "dtf_DatumEditor", "brp_DisplayEditor", "bmg_MeshEditor",
                                    "ipe_IPEditor"};

dtf_HitRecord EmptyRecord() { return dtf_HitRecord(static_cast<dtu_DatumType>(0), 0, 0); }

}  // namespace

psl_CsysPickStep::psl_CsysPickStep(modC_Procedure* procedure, const char* name, gdy_Editor* editor, int stepNumber)
    : psl_PickStep(editor, stepNumber, true), m_Procedure(procedure) {
    (void)name;
    m_Labels.Append(atr_translate("Use Global CSYS"));
}

psl_CsysPickStep::psl_CsysPickStep(modC_Procedure* procedure, gdy_Editor* editor, int stepNumber, bool withList,
                                   bool noPromptOption)
    : psl_PickStep(editor, stepNumber, true), m_WithList(withList), m_Procedure(procedure) {
    m_Labels.Append(atr_translate("Use Global CSYS"));
    if (!withList) return;
    m_Targets = new FXObjectList;
    m_NameTarget = new YTKStringTarget(std::string());
    m_PreviewTarget = new YTKIntTarget(0);
    m_Targets->append(m_NameTarget);
    m_Targets->append(m_PreviewTarget);
    if (!noPromptOption) SetNamePromptOptions();
}

psl_CsysPickStep::~psl_CsysPickStep() {
    EndButton();
    // The procedure outlives the step: it must not keep pointing at the targets.
    if (m_WithList && m_Procedure) {
        // Option 1 may by now hold another list of targets; it is unset only while it still points
        // at this step's own.
        const auto* option = m_Procedure->GetPromptOption(1);
        if (option && option->targets == m_Targets) m_Procedure->UnsetPromptOption(1);
    }
    // FXObjectList holds bare pointers and does not delete its entries, so both targets are
    // deleted beside the list.
    delete m_NameTarget;
    delete m_PreviewTarget;
    delete m_Targets;
}

void psl_CsysPickStep::SetNamePromptOptions() {
    if (!m_WithList || !m_Procedure) return;
    m_Procedure->setPromptOption(1, "dtmG_DatumListForm", atr_translate("Datum CSYS List..."),
                                 cow_String("Datum CSYS List"), atr_translate("Select a datum CSYS from the list"),
                                 cow_List<cow_String>(), m_Targets, 1);
}

int psl_CsysPickStep::DatumKind(const dtf_HitRecord& record) {
    const int type = static_cast<int>(record.GetDatumType());
    // Type 4 gives 13 + 4 = 17, the value NumPicks tests for. Type 0, which EmptyRecord builds,
    // lies outside 1 to 4 and gives 0, so Highlight ignores it.
    return type >= 1 && type <= 4 ? 13 + type : 0;
}

void psl_CsysPickStep::EndButton() {
    if (!m_Button) return;
    m_Button->End();
    delete m_Button;
    m_Button = nullptr;
}

void psl_CsysPickStep::Highlight(const dtf_HitRecord& record, bool on) {
    if (DatumKind(record) == 0) return;
    if (auto* datums = dynamic_cast<dtf_DatumEditor*>(GetEditor("dtf_DatumEditor")))
        datums->HighlightHit(record, on, GetOwnPickGC().GetFilters().highlightColour);
}

void psl_CsysPickStep::ClearAllHighlights() {
    ClearHighlights();
    // The list holds editors by name, and a viewer that lacks one of them is simply passed over.
    for (const char* name : kEditors)
        if (gdy_CompositeEditor* e = GetEditor(name)) e->ClearHighlights();
}

void psl_CsysPickStep::Execute(const modC_MethodFactory* factory, modC_StepReceiver* receiver) {
    SetImmediateConfirm(2, false);
    m_Global = false;
    SetValueGiven(false);
    SetPickDatums(8);
    // A step executed again may still hold the last run's button; it is ended here because the
    // pointer is overwritten next.
    EndButton();
    if (factory)
        m_Button = factory->CreateButtonMethod(m_Labels, this, -1, 0, cow_List<cow_String>{cow_String("Use Global CSYS")},
                                               cow_List<atr_String>());
    psl_PickStep::Execute(factory, receiver);
    if (m_Button) m_Button->Start();
    // Only the highlight goes; m_Previewed keeps its record, and an empty one is ignored.
    Highlight(m_Previewed, false);
    if (GetImmediateConfirm(0) && GetImmediateConfirm(1)) Done(GetCurrentMethod());
}

void psl_CsysPickStep::ValueChanged(modC_Method* method) {
    // The null test matters: without a button m_Button is null too, and a call with no method
    // would otherwise count as a press.
    if (method && method == m_Button) {
        m_Global = true;
        SetValueGiven(true);
        return;
    }
    psl_PickStep::ValueChanged(method);
}

void psl_CsysPickStep::Done(modC_Method* method) {
    if ((method && method == m_Button) || ReadyToConfirm()) {
        EndButton();
        if (m_WithList && m_Procedure) m_Procedure->UnsetPromptOption(1);
    }
    gdy_CompositePickStep::Done(method);
}

void psl_CsysPickStep::Cancel() {
    EndButton();
    psl_PickStep::Cancel();
}

void psl_CsysPickStep::Suspend() {
    if (m_Button) m_Button->Suspend();
    psl_PickStep::Suspend();
}

void psl_CsysPickStep::Resume() {
    if (m_Button) m_Button->Resume();
    psl_PickStep::Resume();
}

void psl_CsysPickStep::OptionDataHook() {
    if (!m_NameTarget) return;
    const std::string text = m_NameTarget->GetValue();
    if (text.empty()) {
        ClearAllHighlights();
        m_Chosen = EmptyRecord();
        m_Previewed = EmptyRecord();
        return;
    }
    // Only the first dot splits: "A.B.C" gives instance "A" and datum "B.C", while "B" alone gives
    // an empty instance name and datum "B".
    const std::size_t dot = text.find('.');
    const std::string instanceName = dot == std::string::npos ? std::string() : text.substr(0, dot);
    const std::string datumName = dot == std::string::npos ? text : text.substr(dot + 1);

    gcu_Scene* scene = gcu_GetCurrentScene(true);
    const ftr_PrimaryObject* primary = scene ? scene->GetPrimaryObject() : nullptr;
    const ftr_FeatureList* list = primary ? primary->ConstGetFeatureList() : nullptr;
    // A text without an instance keeps id 1000 and is looked up in the primary object's own list.
    // With an instance, its id is found first and the datum is then sought in that instance's part
    // list.
    unsigned instanceId = 1000;
    unsigned datumId = 0;
    if (instanceName.empty()) {
        if (list) datumId = ftr_Accessor<ftr_Feature>::GetId(*list, datumName);
    } else {
        instanceId = list ? ftr_Accessor<ftr_Feature>::GetId(*list, instanceName) : 0;
        const ftr_FeatureList* part =
            primary ? primary->InstancePartList(instanceId, sesK_SessionState::GetModelName()) : nullptr;
        if (part) datumId = ftr_Accessor<ftr_Feature>::GetId(*part, datumName);
    }
    const dtf_HitRecord record(dtu_DATUM_CSYS, datumId, instanceId);
    // While the switch is non-zero only m_Previewed changes, so looking through the list does not
    // disturb the datum GetDatumCsysHit answers.
    if (m_PreviewTarget && m_PreviewTarget->GetValue() != 0) {
        ClearAllHighlights();
        Highlight(m_Previewed, false);
        m_Previewed = record;
    } else {
        m_Chosen = record;
    }
    Highlight(record, true);
    if (scene) gcu_UpdateSimilarPartScenes(scene);
}

dtf_HitRecord psl_CsysPickStep::GetDatumCsysHit() const {
    // The record GetDatumHit returns is owned here: it is copied into the answer and freed on
    // return.
    if (std::unique_ptr<dtf_HitRecord> picked{GetDatumHit()}) return *picked;
    return m_Chosen;
}

int psl_CsysPickStep::NumPicks() const {
    const int picked = NumPicked();
    if (picked != 0) return picked;
    // Without picks the answer is m_Chosen, so a coordinate system from the list counts as 1 and
    // an empty record as 0.
    return DatumKind(GetDatumCsysHit()) == 17 ? 1 : 0;
}
