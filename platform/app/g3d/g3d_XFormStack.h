#pragma once
// A bounded stack of viewer transforms. Push composes in the drawing order: the new top is the
// old top times the pushed transform, so a point is taken through the pushed transform first and
// then through those under it (reset with a display transform, push a grid transform: a grid
// point goes into the display frame through both).
//
// Misuse throws nex_TextException: a push beyond the depth given at construction, a pop of the
// bottom entry.
#include <vector>

#include "app/g3d/g3d_XForm.h"

class g3d_XFormStack {
public:
    // A stack of at most `depth` entries (at least 1), holding the identity.
    explicit g3d_XFormStack(int depth);

    // Empties the stack down to one entry, the given transform.
    void Reset(const g3d_XForm& bottom);
    void Push(const g3d_XForm& xform);
    void Pop();
    const g3d_XForm& Top() const { return m_Stack.back(); }
    int Size() const { return static_cast<int>(m_Stack.size()); }
    int MaxDepth() const { return m_Depth; }

private:
    int m_Depth;
    std::vector<g3d_XForm> m_Stack;
};
