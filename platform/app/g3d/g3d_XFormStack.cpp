/*
 * Keeps the running product of nested transforms, so the top entry can be applied without walking
 * the stack. The methods here hold at least one entry at all times, which is why reading the top
 * needs no check.
 */
#include "app/g3d/g3d_XFormStack.h"

#include <algorithm>

#include "app/atr/atr_String.h"
#include "app/nex/nex_TextException.h"

g3d_XFormStack::g3d_XFormStack(int depth) : m_Depth(std::max(depth, 1)), m_Stack(1) {}

void g3d_XFormStack::Reset(const g3d_XForm& bottom) {
    m_Stack.assign(1, bottom);
}

void g3d_XFormStack::Push(const g3d_XForm& xform) {
    // The bottom entry counts towards the depth, so a stack of depth 1 refuses its first push.
    if (Size() >= m_Depth)
        nex_TextException(atr_String("g3d_XFormStack: pushed beyond its depth")).Throw("app/g3d/g3d_XFormStack", __LINE__);
    m_Stack.push_back(m_Stack.back() * xform);
}

void g3d_XFormStack::Pop() {
    if (Size() <= 1)
        nex_TextException(atr_String("g3d_XFormStack: popped its bottom entry")).Throw("app/g3d/g3d_XFormStack", __LINE__);
    m_Stack.pop_back();
}
