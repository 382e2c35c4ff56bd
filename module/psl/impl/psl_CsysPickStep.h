#pragma once
// A pick step for a datum coordinate system that also offers the button "Use Global CSYS" and,
// optionally, a list form of the part's datum coordinate systems ("Datum CSYS List...", the
// procedure's prompt option 1, form "dtmG_DatumListForm").
//
// The form edits two data targets: the chosen entry's text ("instance.datum", or "datum" for a
// datum of the part itself; split at the first ".") and a preview switch. OptionDataHook turns
// the text into a datum record: the chosen datum, or while the switch is non-zero the previewed
// datum (un-highlighted at every Execute). Names that name no feature give id 0 and are not
// reported. The chosen datum survives executions until the text is emptied or another entry is
// chosen; with no pick it counts as one pick and is what GetDatumCsysHit answers.
//
// The button is made by the method factory at every Execute and ended when the step is
// confirmed (the button pressed or ReadyToConfirm), cancelled or destroyed; an unconfirmed Done
// keeps it and the prompt option and goes to the base.
#include "app/atr/atr_String.h"
#include "app/cow/cow_List.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/ses/YTKTargets.h"
#include "psl/impl/psl_PickStep.h"

class modC_Procedure;

class psl_CsysPickStep : public psl_PickStep {
public:
    // Without the list form; the name is not kept.
    psl_CsysPickStep(modC_Procedure* procedure, const char* name, gdy_Editor* editor, int stepNumber);
    // With the list form when withList is set; its prompt option is registered at once unless
    // noPromptOption is set.
    psl_CsysPickStep(modC_Procedure* procedure, gdy_Editor* editor, int stepNumber, bool withList, bool noPromptOption);
    ~psl_CsysPickStep() override;
    psl_CsysPickStep(const psl_CsysPickStep&) = delete;
    psl_CsysPickStep& operator=(const psl_CsysPickStep&) = delete;

    // Registers the list form's prompt option when the step has the list; otherwise nothing.
    void SetNamePromptOptions();
    // The first button label becomes the label (shared).
    void SetButtonLabel(const atr_String& label) { m_Labels.Set(0, label); }
    const cow_List<atr_String>& ButtonLabels() const { return m_Labels; }
    // The list form's data changed.
    void OptionDataHook();
    // The datum pick when there is one, otherwise the chosen datum.
    dtf_HitRecord GetDatumCsysHit() const;

    bool GlobalChosen() const { return m_Global; }
    modC_Method* Button() const { return m_Button; }
    bool HasList() const { return m_WithList; }
    const dtf_HitRecord& ChosenDatum() const { return m_Chosen; }
    const dtf_HitRecord& PreviewedDatum() const { return m_Previewed; }
    // The form's data targets (null without the list), the name target first.
    YTKStringTarget* NameTarget() const { return m_NameTarget; }
    YTKIntTarget* PreviewTarget() const { return m_PreviewTarget; }
    FXObjectList* Targets() const { return m_Targets; }

    // The datum kind of a record: its composite-hit code (14 point, 15 axis, 16 plane, 17
    // coordinate system), 0 for an empty record.
    static int DatumKind(const dtf_HitRecord& record);

    void Execute(const modC_MethodFactory* factory, modC_StepReceiver* receiver) override;
    void ValueChanged(modC_Method* method = nullptr) override;
    void Done(modC_Method* method = nullptr) override;
    void Cancel() override;
    void Suspend() override;
    void Resume() override;
    int NumPicks() const override;

private:
    void EndButton();
    // The record alone highlighted on or off in the datum editor, in the colour of the step's
    // own pick context; an empty record is passed over.
    void Highlight(const dtf_HitRecord& record, bool on);
    void ClearAllHighlights();

    bool m_Global = false;
    modC_Method* m_Button = nullptr;
    cow_List<atr_String> m_Labels;
    dtf_HitRecord m_Chosen{static_cast<dtu_DatumType>(0), 0, 0};
    dtf_HitRecord m_Previewed{static_cast<dtu_DatumType>(0), 0, 0};
    bool m_WithList = false;
    modC_Procedure* m_Procedure = nullptr;
    YTKStringTarget* m_NameTarget = nullptr;
    YTKIntTarget* m_PreviewTarget = nullptr;
    FXObjectList* m_Targets = nullptr;
};
