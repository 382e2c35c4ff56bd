#include "aci/impl/aci_BodyOpFrame.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "kernel/bulletin.h"
#include "kernel/options.h"

void aci_FailStep(const char* message) {
    aci_StoreErrorMessage(message);
    aci_RaiseApiError();
}

void aci_PollInterrupt() {
    cax_WipInterruptedFunc query = aci_GetWipInterrupted();
    if (!query || !query()) return;
    aci_DisableInterruptState();
    aci_SetInterruptedState(1);
    sys_error(spabase_errorbase_errmod.message_code(12));
}

err_mess_type aci_OperationErrorNumber(const outcome& result) {
    if (!result.ok()) return result.error_number();
    return aci_GetInterruptedState() ? spabase_errorbase_errmod.message_code(12) : 0;
}

void aci_PostStage(int code, int* data) {
    if (code == 10) {
        if (cax_WipDisplayFunc display = aci_GetWipDisplay()) display(code, data);
        return;
    }
    if (cax_WipMilestoneFunc milestone = aci_GetWipMilestone()) milestone(code, data);
}

// ---------------------------------------------------------------------------------------------
namespace {

// Closes the changes made since the last note into a state of their own and hands it back
// (null when none could be noted).
DELTA_STATE* NoteState() {
    DELTA_STATE* ds = nullptr;
    outcome r = api_note_state(ds);
    return r.ok() ? ds : nullptr;
}

// Commits: the changes since the last note are closed into a state of the history, out of the
// reach of a later unit's undo. The older history is left to its owner (the rollback functions
// of the flat interface prune it).
void Commit() { NoteState(); }

bool InsideBracket() {
    return aci_GetModifyBracketDepth() > 0 || aci_GetQueryBracketDepth() > 0 || bb_depth() > 0;
}

}  // namespace

aci_UnitOfChange::aci_UnitOfChange() {
    if (InsideBracket()) return;
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    Commit();
    m_marked = true;
    m_open = true;
}

aci_UnitOfChange::~aci_UnitOfChange() {
    if (m_open) Undo();
}

void aci_UnitOfChange::Keep() {
    if (!m_open) return;
    m_open = false;
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    Commit();
}

void aci_UnitOfChange::Undo() {
    if (!m_open) return;
    m_open = false;
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    if (DELTA_STATE* ds = NoteState()) {
        api_change_state(ds);
        api_delete_ds(ds);
    }
}

// ---------------------------------------------------------------------------------------------
aci_PushedOption::aci_PushedOption(const char* name, int value) {
    m_option = find_option(name);
    if (m_option) m_option->push(value);
}

aci_PushedOption::~aci_PushedOption() {
    if (m_option) m_option->pop();
}
