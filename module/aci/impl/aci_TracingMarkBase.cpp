/*
 * Keeps a caller's list in step with a family of marks. A new mark's constructor adds its item,
 * and copy, split and loss then append or remove through the same shared list pointer. What an
 * item is comes from Mark::TraceItem.
 */
#include "aci/impl/aci_TracingMarkBase.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_TracingMark.h"
#include "aci/impl/aci_TracingMark1.h"

template <class Mark>
Mark* aci_TracingMarkBase<Mark>::Create(ENTITY* owner, aci_DynArray<void*>* traceList, int key) {
    return new Mark(owner, traceList, key);
}

template <class Mark>
bool aci_TracingMarkBase<Mark>::RemoveMark(ENTITY* entity, int key) {
    bool removed = false;
    aci_InModifyBracket([&](outcome&) {
        Mark* mark = static_cast<Mark*>(find_leaf_attrib(entity, Mark::TypeNumber()));
        if (mark && mark->Key() == key) {
            mark->lose();
            removed = true;
        }
    });
    return removed;
}

template <class Mark>
void aci_TracingMarkBase<Mark>::SetTraceList(aci_DynArray<void*>* traceList) {
    backup();
    m_list = traceList;
}

template <class Mark>
void aci_TracingMarkBase<Mark>::Track(void* item) const {
    // Find answers Count() for an item that is not listed.
    if (m_list && item && m_list->Find(item) == m_list->Count()) m_list->Append(item);
}

template <class Mark>
void aci_TracingMarkBase<Mark>::Untrack(void* item) const {
    if (!m_list) return;
    const int i = m_list->Find(item);
    if (i < m_list->Count()) m_list->RemoveAt(i, nullptr);
}

template <class Mark>
ENTITY* aci_TracingMarkBase<Mark>::copy_data() const {
    Mark* c = DuplicateUnowned<Mark>();
    // A copy that has no owner yet gives a null item when owners are listed, and Track drops it.
    c->Track(Mark::TraceItem(c));
    return c;
}

template <class Mark>
void aci_TracingMarkBase<Mark>::lose() {
    // Untrack removes one occurrence per call, so a second loss must not reach it.
    if (is_deleted()) return;
    // Comes before the base lose because TraceItem may still need entity().
    Untrack(Mark::TraceItem(static_cast<Mark*>(this)));
    ATTRIB::lose();
}

template <class Mark>
void aci_TracingMarkBase<Mark>::split_owner(ENTITY* newPiece) {
    new Mark(newPiece, m_list, m_key);
}

template <class Mark>
AttribWPJ* aci_TracingMarkBase<Mark>::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    Mark* c = DuplicateUnowned<Mark>();
    c->move(target);
    // Follows the move, so that TraceItem sees the new owner.
    if (c->m_list) c->m_list->Append(Mark::TraceItem(c));
    return c;
}

template class aci_TracingMarkBase<aci_TracingMark>;
template class aci_TracingMarkBase<aci_TracingMark1>;
