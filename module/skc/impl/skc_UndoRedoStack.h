#pragma once
// skc_UndoRedoStack: the process-wide store of sketch states for undo and redo. It holds the
// states of one sketch at a time: a stack of earlier states (undo) and one of undone states
// (redo), each a copy of the sketch without solver data, which the store owns. A step assigns a
// saved copy to the live sketch (which rebuilds its dimension system) and deletes the copy.
//
// The owner of the held states is the sketch's id together with its own uid: sketches that their
// owners never numbered all have id 0, and keyed by the id alone two of them would share one
// history and undo in one would hand it the other's state. Copies draw a fresh uid and the
// assignment keeps the live sketch's, so the key of an edited sketch stays put across steps.
//
// The module's start creates the store (CreateStore) and its stop frees it with every state it
// holds (FreeStore); omi_Singleton<skc_UndoRedoStack>::Instance also makes one on first use.
#include "app/cls/cls_Uid.h"
#include "app/omi/omi_Singleton.h"
#include "skc/impl/skc_SketchStack.h"

class skc_Sketch;

class skc_UndoRedoStack : public omi_SingletonBase<skc_UndoRedoStack> {
public:
    static constexpr int kDefaultUndoLimit = 10;

    skc_UndoRedoStack() = default;
    ~skc_UndoRedoStack();
    skc_UndoRedoStack(const skc_UndoRedoStack&) = delete;
    skc_UndoRedoStack& operator=(const skc_UndoRedoStack&) = delete;

    // The module's start and stop: a new, empty store; the store freed with every state.
    static void CreateStore();
    static void FreeStore();

    // Records the sketch's present state before an edit. A cleared record-undo session option
    // skips this one recording and is set again. Another sketch than the one held discards
    // every state held; a recording ends the redo history.
    void AddUndoState(const skc_Sketch* sketch);
    // Steps back (forward); false, with nothing changed, for a sketch whose states are not the
    // ones held or with nothing to step to.
    bool UndoSketch(skc_Sketch& sketch);
    bool RedoSketch(skc_Sketch& sketch);
    // Gives the sketch the newest undo state and drops that state without making a redo state
    // (an edit abandoned after its state was recorded). Nothing when there is no undo state.
    void DeleteLastUndoState(skc_Sketch& sketch);
    // Whatever sketch the states belong to.
    bool HasUndoState() const { return !m_Undo.IsEmpty(); }
    bool HasRedoState() const { return !m_Redo.IsEmpty(); }
    // Deletes every state; the store then belongs to no sketch.
    void ClearUndoStates();
    int GetMaxUndoLimit() const { return m_MaxUndoLimit; }
    // A lower limit first cuts the redo and then the undo stack to the newest `limit` states.
    void SetMaxUndoLimit(int limit);

    // The id of the sketch whose states are held (-1 when none) and the stacks (the newest state
    // on top), for inspection.
    int CurrentSketchId() const { return m_CurrentId; }
    const skc_SketchStack& UndoStack() const { return m_Undo; }
    const skc_SketchStack& RedoStack() const { return m_Redo; }

private:
    bool IsCurrent(const skc_Sketch& sketch) const;
    // Deletes the stack's bottom states until it holds at most `limit`.
    static void CutTo(skc_SketchStack& stack, int limit);
    static void DeleteAll(skc_SketchStack& stack);
    // Assigns the popped state to the sketch and deletes it.
    static void Restore(skc_Sketch& sketch, skc_Sketch* state);

    int m_MaxUndoLimit = kDefaultUndoLimit;
    int m_CurrentId = -1;
    cls_Uid m_CurrentUid = cls_Uid::Nil();
    skc_SketchStack m_Undo;
    skc_SketchStack m_Redo;
};
