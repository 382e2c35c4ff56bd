/*
 * Gives body operations their common ways to fail, stop on an interrupt, report progress, undo a
 * unit of work and set kernel options. Failures and interrupts leave through kernel errors, so the
 * message or state is stored before the error is raised. The two guard classes tie undo and option
 * restoring to scope exit.
 */
#include "aci/impl/aci_BodyOpFrame.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Rollback.h"
#include "kernel/delta_state.h"
#include "kernel/options.h"

void aci_FailStep(const char* message) {
    aci_StoreErrorMessage(message);
    aci_RaiseApiError();
}

// Returns at once when no query is registered or it reports no interrupt. The interrupted state
// set here is what aci_OperationErrorNumber reads later.
void aci_PollInterrupt() {
    cax_WipInterruptedFunc query = aci_GetWipInterrupted();
    if (!query || !query()) return;
    aci_DisableInterruptState();
    aci_SetInterruptedState(1);
    sys_error(spabase_errorbase_errmod.message_code(12));
}

// The operation's own error wins over an interrupt; 0 means neither happened.
err_mess_type aci_OperationErrorNumber(const outcome& result) {
    if (!result.ok()) return result.error_number();
    return aci_GetInterruptedState() ? spabase_errorbase_errmod.message_code(12) : 0;
}

void aci_PostStage(int code, int* data) {
    if (code == 10) {
        // Code 10 never reaches the milestone function, even when no display function is
        // registered.
        if (cax_WipDisplayFunc display = aci_GetWipDisplay()) display(code, data);
        return;
    }
    if (cax_WipMilestoneFunc milestone = aci_GetWipMilestone()) milestone(code, data);
}

// ---------------------------------------------------------------------------------------------
namespace {

bool InsideBracket() {
    return aci_GetModifyBracketDepth() > 0 || aci_GetQueryBracketDepth() > 0 || bb_depth() > 0;
}

}  // namespace

aci_UnitOfChange::aci_UnitOfChange() {
    if (InsideBracket()) return;
    cax_Rollback_CleanDeltaState();
    // If the mark cannot be set, the unit stays closed and Keep and Undo do nothing.
    m_marked = cax_Rollback_MarkStart() == 0;
    m_open = m_marked;
}

aci_UnitOfChange::~aci_UnitOfChange() {
    if (m_open) Undo();
}

void aci_UnitOfChange::Keep() {
    if (!m_open) return;
    // Closed before committing, so the destructor does not roll back what was kept.
    m_open = false;
    cax_Rollback_CleanDeltaState();
}

void aci_UnitOfChange::Undo() {
    if (!m_open) return;
    m_open = false;
    cax_Rollback_RollbackToMarkStart();
}

// ---------------------------------------------------------------------------------------------
void aci_SetCellValidityCheck(int value) {
    // Overwrites the value without pushing it, so the caller has to set it back.
    if (option_header* o = find_option("ct_validity_check")) o->set(value);
}

aci_PushedOption::aci_PushedOption(const char* name, int value) {
    m_option = find_option(name);
    if (m_option) m_option->push(value);
}

aci_PushedOption::~aci_PushedOption() {
    // Pops only what was pushed; an option the kernel does not know is left alone.
    if (m_option) m_option->pop();
}
