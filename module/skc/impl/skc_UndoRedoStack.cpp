/*
 * Moves whole copies of a sketch between an undo and a redo stack. A recording pushes a copy for
 * undo; a step pushes the present sketch on the opposite stack, then pops the state to assign, so
 * the two stacks together keep their count. Both kinds of step first check that the sketch is the
 * one held.
 */
#include "skc/impl/skc_UndoRedoStack.h"

#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_Sketch.h"

skc_UndoRedoStack::~skc_UndoRedoStack() {
    ClearUndoStates();
    m_Undo.Free();
    m_Redo.Free();
}

void skc_UndoRedoStack::CreateStore() {
    // Any store already there goes first, since Instance would otherwise hand back that one with
    // its states.
    omi_SingletonBase<skc_UndoRedoStack>::DestroyInstance();
    omi_Singleton<skc_UndoRedoStack>::Instance();
}

void skc_UndoRedoStack::FreeStore() { omi_SingletonBase<skc_UndoRedoStack>::DestroyInstance(); }

bool skc_UndoRedoStack::IsCurrent(const skc_Sketch& sketch) const {
    return static_cast<int>(sketch.GetID()) == m_CurrentId && sketch.SketchUid() == m_CurrentUid;
}

void skc_UndoRedoStack::DeleteAll(skc_SketchStack& stack) {
    for (int i = 0; i < stack.Count(); ++i) delete stack.Get(i);
    stack.Clear();
}

void skc_UndoRedoStack::CutTo(skc_SketchStack& stack, int limit) {
    // Index 0 is the oldest state: with 5 states and a limit of 3, the two oldest go. The test
    // against 0 ends the loop for a negative limit.
    while (stack.Count() > limit && stack.Count() > 0) {
        skc_Sketch* oldest = nullptr;
        stack.RemoveAt(0, &oldest);
        delete oldest;
    }
}

void skc_UndoRedoStack::Restore(skc_Sketch& sketch, skc_Sketch* state) {
    if (!state) return;
    sketch = *state;
    delete state;
}

void skc_UndoRedoStack::AddUndoState(const skc_Sketch* sketch) {
    if (!sketch) return;
    skc_SessionOptions& options = omi_Singleton<skc_SessionOptions>::Instance();
    if (!options.m_RecordUndo) {
        // The redo states and the held sketch's key stay untouched on this path.
        options.m_RecordUndo = true;
        return;
    }
    if (!IsCurrent(*sketch)) {
        ClearUndoStates();
        m_CurrentId = static_cast<int>(sketch->GetID());
        m_CurrentUid = sketch->SketchUid();
    }
    DeleteAll(m_Redo);
    skc_Sketch* state = sketch->Copy(false);
    if (!m_Undo.Push(state)) {
        delete state;
        return;
    }
    CutTo(m_Undo, m_MaxUndoLimit);
}

bool skc_UndoRedoStack::UndoSketch(skc_Sketch& sketch) {
    if (!IsCurrent(sketch) || m_Undo.IsEmpty()) return false;
    skc_Sketch* present = sketch.Copy(false);
    // The present state is stored before anything is popped, so a refused push leaves the sketch
    // and the undo stack as they were.
    if (!m_Redo.Push(present)) {
        delete present;
        return false;
    }
    Restore(sketch, m_Undo.Pop());
    return true;
}

bool skc_UndoRedoStack::RedoSketch(skc_Sketch& sketch) {
    if (!IsCurrent(sketch) || m_Redo.IsEmpty()) return false;
    skc_Sketch* present = sketch.Copy(false);
    if (!m_Undo.Push(present)) {
        delete present;
        return false;
    }
    Restore(sketch, m_Redo.Pop());
    return true;
}

void skc_UndoRedoStack::DeleteLastUndoState(skc_Sketch& sketch) { Restore(sketch, m_Undo.Pop()); }

void skc_UndoRedoStack::ClearUndoStates() {
    DeleteAll(m_Undo);
    DeleteAll(m_Redo);
    m_CurrentId = -1;
    m_CurrentUid = cls_Uid::Nil();
}

void skc_UndoRedoStack::SetMaxUndoLimit(int limit) {
    if (limit < m_MaxUndoLimit) {
        CutTo(m_Redo, limit);
        CutTo(m_Undo, limit);
    }
    m_MaxUndoLimit = limit;
}
