#pragma once
// Delta-state rollback over the kernel's default history stream.
//
// Noting a state closes the changes made since the previous note into one delta state. A
// multi-step operation commits what came before (aci_CleanDeltaState), marks the model
// (aci_RollbackMarkStart), runs its modifying calls and then either rolls back to the mark
// (aci_RollbackToMarkStart) or commits (aci_CleanDeltaState). Because every operation here notes
// the state itself, a note in between moves the point a roll-back returns to: marks do not nest.
//
// Named states: aci_NoteNameAndAddState closes the current changes under a name;
// aci_GoToPreviousState moves the model to the state before the first state of that name,
// aci_GoToNamedState to that state itself. Kernel failures of the search, the naming, the adding
// and the change are recorded as the current error.

class DELTA_STATE;
class cax_String;

// Notes the state and deletes the noted delta state, so that nothing done so far can be rolled
// back. At debug level 2 and above a failure prints " Failed to note or delete delta state: "
// with the kernel's text.
void aci_CleanDeltaState();
// Notes the state and deletes every delta state of the default stream.
void aci_CleanAllDeltaStates();
// Moves the model to the state before (GoToPrevious) or at (GoToNamed) the first state of the
// name; *passed (when given) is set to 0 first and receives the number of states passed. A name
// not in the history, or a state with no predecessor, fails with the kernel's error and changes
// nothing.
bool aci_GoToPreviousState(const cax_String& name, int* passed);
bool aci_GoToNamedState(const cax_String& name, int* passed);
bool aci_GoToPreviousState(const char* name, int* passed);
bool aci_GoToNamedState(const char* name, int* passed);
// Notes the state, names it and puts it back at the end of the default stream.
bool aci_NoteNameAndAddState(const cax_String& name);
bool aci_NoteNameAndAddState(const char* name);
// Notes the state: the changes from here on collect in a fresh delta state. The noted state is
// kept as the mark (read by aci_GetRollbackMark, never consulted by the roll-back).
bool aci_RollbackMarkStart();
// Undoes the changes collected since the last note (an empty state is deleted and nothing is
// rolled back); the mark is forgotten.
bool aci_RollbackToMarkStart();
DELTA_STATE* aci_GetRollbackMark();
// cax_Rollback_NoteNameAndAddState with the name and, unless it failed,
// cax_Rollback_GoToPreviousState with the same name: the first failing status or the second.
int aci_NoteAndGoToPreviousState(const char* name, int* changed);

// Flat interface (status 0 on success, 1 otherwise).
int cax_Rollback_MarkStart();
int cax_Rollback_RollbackToMarkStart();
int cax_Rollback_CleanDeltaState();       // 0 always
int cax_Rollback_CleanAllDeltaStates();   // 0 always
int cax_Rollback_NoteNameAndAddState(const char* name);
// The int argument is not used; *changed (when given) receives the number of states passed.
int cax_Rollback_GoToPreviousState(const char* name, int unused, int* changed);
