#pragma once
// vtp_OneChild: what the virtual cell and the virtual vertex share. Each stands for exactly one
// real component of its own kind (its child, not owned), over the child's model and kernel
// entity, with the child's persistent ids. The kernel links between the child's entity and the
// virtual component are kept through vtp_ChildLinks.h.

#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Messages.h"

template <class Base>
class vtp_OneChild : public Base {
public:
    cax_PersId GetPersId() const override { return m_Child->GetPersId(); }
    cax_PersId GetParentPersId() const override { return m_Child->GetParentPersId(); }
    bool IsVirtual() const override { return true; }
    bool IsComposite() const override { return false; }

    Base* Child() const { return m_Child; }
    // Back pointers for the integrator (see vtp_ChildLinks.h); a child with a negative index is
    // passed over. ClaimChildren opens no kernel bracket of its own.
    void ReleaseChildren(bool keepLink) { vtp_ReleaseChild(m_Child, this, keepLink); }
    void ClaimChildren() { vtp_ClaimChild(m_Child, this, false); }
    void ForgetChildren() { vtp_ForgetChild(m_Child); }

protected:
    // Over the child's model and entity; a null child, or one without a model, is a sanity
    // failure thrown as from `source`. The derived constructor links the child.
    vtp_OneChild(Base* child, const char* source) : Base(ModelOf(child, source), EntityOf(child, source)), m_Child(child) {}

    // Links the child at construction, inside one kernel bracket (a kernel failure is caught and
    // construction goes on): its entity's back pointer names this component as current and as
    // original, its virtual-child link the child; then `more` runs in the same bracket.
    template <class F>
    void LinkChild(F&& more) {
        vtp_InKernelBracket([&] {
            vtp_AdoptChild(m_Child, this, this);
            more();
        });
    }

private:
    static gml_GeometricModel& ModelOf(Base* child, const char* source) {
        if (!child || !child->Model()) vtp_ThrowFailure(vtp_kFailedSanityCheck, source, __LINE__);
        return *child->Model();
    }
    static cax_ENTITY EntityOf(Base* child, const char* source) {
        if (!child || !child->Model()) vtp_ThrowFailure(vtp_kFailedSanityCheck, source, __LINE__);
        return child->CaxRepresentation();
    }

    Base* m_Child;
};
