#pragma once
// Lazily loaded handle: either a loaded object in a counted holder H (cow_IntrusiveCountedHld<T>,
// cow_CountedHld<T>) or an agent for a stored object that is read on first access (Get,
// ConstGet). Writing a handle that was never read passes the stored record through unread.
#include <memory>

#include "app/cls/cls_AgentProxy.h"
#include "app/cls/cls_FieldHandle.h"
#include "app/cls/cls_WriteVisitor.h"

template <class H>
class cls_Proxy {
public:
    cls_Proxy() = default;
    explicit cls_Proxy(const H& loaded) : m_Value(loaded) {}
    explicit cls_Proxy(const cls_AgentProxy& agent) {
        if (agent.HasValue()) m_Agent = std::make_shared<cls_AgentProxy>(agent);
    }
    ~cls_Proxy() = default;

    bool HasValue() const { return static_cast<bool>(m_Value) || (m_Agent && m_Agent->HasValue()); }
    bool IsLoaded() const { return !m_Agent || m_Agent->IsLoaded(); }

    H& Get() {
        Load();
        return m_Value;
    }
    const H& ConstGet() const {
        Load();
        return m_Value;
    }

    // Nothing when there is no value; an unread record is passed through when the visitor can;
    // otherwise the loaded object is written through a nested visitor on the field.
    void DBWrite(const cls_WriteVisitor& visitor, const cls_FieldHandle& field) const {
        if (!HasValue()) return;
        if (m_Agent && !m_Agent->IsLoaded() && visitor.WriteAgent(field, *m_Agent)) return;
        Load();
        if (!m_Value) return;
        cls_WriteVisitor sub(visitor, field);
        sub.SetEmbedded();
        m_Value.Get()->DBWrite(sub);
    }

private:
    void Load() const {
        if (!m_Agent) return;
        m_Value = m_Agent->template Load<H>();
        m_Agent.reset();
    }

    mutable std::shared_ptr<cls_AgentProxy> m_Agent;
    mutable H m_Value;
};
