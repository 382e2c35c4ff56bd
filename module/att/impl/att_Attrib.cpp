/*
 * Unlinks an attribute from its doubly linked chain when it is destroyed, and deletes whole
 * chains.
 */
#include "att/impl/att_Attrib.h"

att_Attrib::att_Attrib(gml_GeometricComponent* owner, att_AttribType type) : m_Owner(owner), m_Type(type) {}

att_Attrib::~att_Attrib() {
    // Only the neighbours are relinked; the owner's hook is not changed here.
    if (m_Previous) m_Previous->m_Next = m_Next;
    if (m_Next) m_Next->m_Previous = m_Previous;
}

std::uint32_t att_Attrib::DynTypeId() const { return TypeId(); }

void att_DeleteChain(att_Attrib* head) {
    while (head) {
        att_Attrib* next = head->Next();
        // With both links cleared, the destructor leaves the neighbours alone; head must be the
        // first of its chain.
        head->SetPrevious(nullptr);
        head->SetNext(nullptr);
        delete head;
        head = next;
    }
}
