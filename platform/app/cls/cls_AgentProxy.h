#pragma once
// Placeholder for a stored object that has not been read: the session it is stored in and the
// reference to its record. Loading goes through the session, so an object already read through
// another reference is not read again.
#include <cstdint>
#include <memory>

#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_Value.h"

class cls_AgentProxy {
public:
    cls_AgentProxy() = default;
    cls_AgentProxy(std::shared_ptr<cls_ReadSession> session, const cls_Ref& ref, std::uint32_t expectedTypeId)
        : m_Session(std::move(session)), m_Ref(ref), m_Expected(expectedTypeId) {
        if (m_Session && HasValue()) m_Mark = m_Session->ChangeMark();
    }

    // The stored reference names an object.
    bool HasValue() const { return !m_Ref.IsNull(); }
    // The object has been read (through this or another reference).
    bool IsLoaded() const { return !HasValue() || (m_Session && m_Session->IsLoaded(m_Ref.oid)); }
    // Reads the object (once per session) into a counted holder H.
    template <class H>
    H Load() const {
        if (!HasValue() || !m_Session) return H();
        try {
            return m_Session->template LoadShared<H>(m_Ref, m_Expected);
        } catch (const dbm_DatabaseException&) {
            m_Session->CheckUnchangedSince(m_Mark, m_Ref);
            throw;
        }
    }
    // The source's change mark when the reference was read.
    std::uint64_t Mark() const { return m_Mark; }

    const cls_Ref& Ref() const { return m_Ref; }
    std::uint32_t ExpectedTypeId() const { return m_Expected; }
    const std::shared_ptr<cls_ReadSession>& Session() const { return m_Session; }

private:
    std::shared_ptr<cls_ReadSession> m_Session;
    cls_Ref m_Ref;
    std::uint32_t m_Expected = 0;
    std::uint64_t m_Mark = 0;
};
