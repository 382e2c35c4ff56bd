#pragma once
// The viewer's pick step: one step of a GUI procedure that collects picks. Built with the viewer
// editor and the step's number; it owns the step's own pick context (what the procedure allows),
// the applied context (what the viewer picks with, filled from the own one by ApplySettings),
// the current hit set (the picks), a set of excluded lower-dimension entities and a set of
// previous selections, and the prompt.
//
// The viewer drives it: Activate runs ApplySettings, UpdateEditorHitLists and PrepareDisplay in
// that order; a pick (Pick) offers each composite hit of the viewer's set to
// VerifyAndAddCompHit in set order, then runs FilterAndHighlight over the picks when highlights
// are on, then ValueChanged (with no method: the pick itself). The derived step overrides what it needs; the base versions keep
// the picks as given (united by target).
#include <memory>
#include <string>

#include "app/gdy/gdy_CompositeHit.h"
#include "app/modC/modC_Step.h"
#include "app/ses/sesC_PickGC.h"

class gdy_Editor;

class gdy_PickStep : public modC_PickStep {
public:
    gdy_PickStep(gdy_Editor* editor, int stepNumber, bool flag = false, bool flag2 = false);
    ~gdy_PickStep() override;
    gdy_PickStep(const gdy_PickStep&) = delete;
    gdy_PickStep& operator=(const gdy_PickStep&) = delete;

    int GetStepNumber() const { return m_Number; }
    virtual gdy_Editor* GdyEditor() const { return m_Editor; }
    virtual void SetGdyEditor(gdy_Editor* editor) { m_Editor = editor; }
    bool IsActive() const { return m_Active; }

    sesC_PickGC& GetOwnPickGC() { return m_Own; }
    const sesC_PickGC& GetAppliedPickGC() const { return m_Applied; }
    gdy_CompositeHitSet& GetPicks() { return m_Picks; }
    const gdy_CompositeHitSet& GetPicks() const { return m_Picks; }
    gdy_CompositeHitSet& GetExcludedHits() { return m_Excluded; }
    gdy_CompositeHitSet& GetPreviousSelections() { return m_Previous; }

    virtual void setPrompt(const std::string& prompt) { m_Prompt = prompt; }
    virtual std::string getPrompt() const { return m_Prompt; }

    // --- what the viewer calls
    // Keeps the factory and receiver (modC_Step) and activates the step.
    void Execute(const modC_MethodFactory* factory, modC_StepReceiver* receiver) override;
    void Activate();
    void Pick(const gdy_CompositeHitSet& viewerHits);
    // Both end the step and tell the receiver (done, cancelled).
    void Done(modC_Method* method = nullptr) override;
    virtual void Cancel();
    virtual void Suspend() { m_Active = false; }
    virtual void Resume() { m_Active = true; }
    virtual int Backup();

    // --- the derived step's operations (base behaviour noted)
    // Fills the applied context from the own one.
    virtual void ApplySettings();
    virtual void UpdateEditorHitLists() {}
    virtual void PrepareDisplay() {}
    // Takes the hit (owning it) into the picks with AddCompositeHit; true when taken.
    virtual bool VerifyAndAddCompHit(gdy_CompositeHit* hit);
    virtual void FilterAndHighlight(gdy_CompositeHitSet* hits, bool on) {
        (void)hits;
        (void)on;
    }
    void ValueChanged(modC_Method* method = nullptr) override { (void)method; }
    virtual void ClearHighlights() {}
    virtual bool ReadyToConfirm() const { return m_Picks.NumHits() > 0; }
    virtual int NumPicked() const { return m_Picks.NumHits(); }
    virtual void ClearPickList(bool keepPrevious);
    virtual void SetHighlightHits(bool on) { m_Highlight = on; }
    bool GetHighlightHits() const { return m_Highlight; }

    // The step's filter method (the prompt area's list of pick filters) and option method (its
    // pick options) show the applied context as it was when they were last reset or updated:
    // the filter method its filter mask, the option method the whole context.
    virtual void ResetFilterMethod() { m_ShownFilterMask = m_Applied.GetFilterMask(); }
    virtual void UpdateOptionMethod() { m_ShownOptions = m_Applied; }
    int ShownFilterMask() const { return m_ShownFilterMask; }
    const sesC_PickGC& ShownOptions() const { return m_ShownOptions; }
    // Whether picks are taken as samples (handed to the applied context by the derived step).
    bool GetPickSample() const { return m_PickSample; }
    void SetPickSample(bool on) { m_PickSample = on; }

    // The three immediate-confirmation flags (0 to 2): with the first two set a step confirms
    // itself as soon as it is executed; the third is the step's own and steps clear it on
    // Execute. An index outside 0 to 2 reads false and sets nothing.
    bool GetImmediateConfirm(int i) const { return i >= 0 && i < 3 && m_Immediate[i]; }
    void SetImmediateConfirm(int i, bool on) {
        if (i >= 0 && i < 3) m_Immediate[i] = on;
    }
    // The method that gave the step its last value (none for a pick).
    modC_Method* GetCurrentMethod() const { return m_CurrentMethod; }
    void SetCurrentMethod(modC_Method* method) { m_CurrentMethod = method; }

protected:
    sesC_PickGC& AppliedPickGC() { return m_Applied; }

private:
    gdy_Editor* m_Editor;
    int m_Number;
    bool m_Flag;
    bool m_Flag2;
    bool m_Active = false;
    bool m_Highlight = true;
    sesC_PickGC m_Own;
    sesC_PickGC m_Applied;
    gdy_CompositeHitSet m_Picks;
    gdy_CompositeHitSet m_Excluded;
    gdy_CompositeHitSet m_Previous;
    std::string m_Prompt;
    bool m_Immediate[3] = {false, false, false};
    modC_Method* m_CurrentMethod = nullptr;
    int m_ShownFilterMask = 0;
    sesC_PickGC m_ShownOptions;
    bool m_PickSample = false;
};
