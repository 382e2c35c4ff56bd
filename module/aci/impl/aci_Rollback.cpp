/*
 * Undoes or commits model changes by cutting the kernel's history into delta states. An operation
 * commits earlier work, sets a mark, makes its changes and then commits or rolls back; since a
 * rollback undoes the state closed by its own note, the mark is a cut in the history and not the
 * pointer in g_mark. The named-state functions look a state up and move the model to it or to the
 * one before. The cax_ functions wrap the others and give an int status.
 */
#include "aci/impl/aci_Rollback.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/aio/aio_Streams.h"
#include "cax/impl/cax_String.h"
#include "kernel/delta_state.h"
#include "kernel/kernel_base.h"

namespace {

DELTA_STATE* g_mark = nullptr;   // the state noted by the last mark; never consulted

const char* Text(const cax_String& s) { return s.ConstGetString() ? s.ConstGetString() : ""; }

// The target of a go-to: the first state of the name, or the state before it.
bool GoToState(const char* name, int* passed, bool previous) {
    if (passed) *passed = 0;
    DELTA_STATE_LIST found;
    DELTA_STATE* target = nullptr;
    {
        aci_CallFrame frame;
        const outcome searched = api_find_named_state(name, nullptr, found);
        // A search that succeeds without finding anything has no error of its own, so NO_STATE is
        // stored for it.
        if (!searched.ok() || found.empty()) {
            aci_StoreAcisError(searched.ok() ? kernel_err::NO_STATE : searched.error_number());
            return false;
        }
        target = previous ? found.front()->prev() : found.front();
        if (!target) {   // the first state has no predecessor: nothing to go to
            aci_StoreAcisError(kernel_err::NO_STATE);
            return false;
        }
    }
    aci_CallFrame frame;
    DELTA_STATE* noted = nullptr;
    // Closes the changes still open into a delta state, so that the move starts from a recorded
    // state.
    api_note_state(noted, nullptr, FALSE);
    int count = 0;
    const outcome changed = api_change_to_state(get_default_stream(TRUE), target, count);
    if (!changed.ok()) {
        aci_StoreAcisError(changed.error_number());
        return false;
    }
    if (passed) *passed = count;
    return true;
}

}  // namespace

void aci_CleanDeltaState() {
    outcome last;
    {
        aci_CallFrame frame;
        DELTA_STATE* noted = nullptr;
        last = api_note_state(noted, nullptr, FALSE);
        // No noted state means there is nothing to delete.
        if (last.ok() && noted) last = api_delete_ds(noted);
    }
    if (!last.ok() && aci_GetDebugFlag() > 1)
        aio_cout << " Failed to note or delete delta state: " << find_err_mess(last.error_number()) << "\n";
}

void aci_CleanAllDeltaStates() {
    DELTA_STATE* noted = nullptr;
    // Noted first, so that the changes still open also become a state in the list and are deleted
    // with the rest.
    api_note_state(noted, nullptr, FALSE);
    DELTA_STATE_LIST states;
    get_default_stream(TRUE)->list_delta_states(states);
    for (DELTA_STATE* ds : states) api_delete_ds(ds);
}

bool aci_GoToPreviousState(const char* name, int* passed) { return GoToState(name, passed, true); }
bool aci_GoToNamedState(const char* name, int* passed) { return GoToState(name, passed, false); }
bool aci_GoToPreviousState(const cax_String& name, int* passed) { return GoToState(Text(name), passed, true); }
bool aci_GoToNamedState(const cax_String& name, int* passed) { return GoToState(Text(name), passed, false); }

bool aci_NoteNameAndAddState(const char* name) {
    DELTA_STATE* noted = nullptr;
    outcome result;
    {
        aci_CallFrame frame;
        result = api_note_state(noted, nullptr, FALSE);
    }
    if (result.ok()) {
        aci_CallFrame frame;
        result = api_name_state(name, nullptr);
    }
    if (result.ok()) {
        {
            aci_CallFrame frame;
            api_remove_state(noted);
        }
        aci_CallFrame frame;
        result = api_add_state(noted, nullptr);
    }
    if (!result.ok()) {
        aci_StoreAcisError(result.error_number());
        return false;
    }
    return true;
}

bool aci_NoteNameAndAddState(const cax_String& name) { return aci_NoteNameAndAddState(Text(name)); }

bool aci_RollbackMarkStart() {
    aci_CallFrame frame;
    DELTA_STATE* noted = nullptr;
    const outcome result = api_note_state(noted, nullptr, FALSE);
    if (!result.ok()) return false;
    g_mark = noted;
    return true;
}

// Undoes one delta state, the one this note closes: after a mark, change A, a commit and change B,
// only B goes. TRUE drops an empty state, so noted may stay null; that counts as success.
bool aci_RollbackToMarkStart() {
    g_mark = nullptr;
    DELTA_STATE* noted = nullptr;
    outcome result = api_note_state(noted, nullptr, TRUE);
    if (result.ok() && noted) result = api_change_state(noted);
    return result.ok();
}

DELTA_STATE* aci_GetRollbackMark() { return g_mark; }

int aci_NoteAndGoToPreviousState(const char* name, int* changed) {
    // If the name was already in the history, the move below goes to before its first use, not to
    // before the state just named.
    const int status = cax_Rollback_NoteNameAndAddState(name);
    if (status != 0) return status;
    return cax_Rollback_GoToPreviousState(name, 0, changed);
}

int cax_Rollback_MarkStart() { return aci_RollbackMarkStart() ? 0 : 1; }
int cax_Rollback_RollbackToMarkStart() { return aci_RollbackToMarkStart() ? 0 : 1; }

int cax_Rollback_CleanDeltaState() {
    aci_CleanDeltaState();
    return 0;
}

int cax_Rollback_CleanAllDeltaStates() {
    aci_CleanAllDeltaStates();
    return 0;
}

int cax_Rollback_NoteNameAndAddState(const char* name) { return aci_NoteNameAndAddState(name) ? 0 : 1; }

int cax_Rollback_GoToPreviousState(const char* name, int /*unused*/, int* changed) {
    return aci_GoToPreviousState(name, changed) ? 0 : 1;
}
