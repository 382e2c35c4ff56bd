/*
 * Wraps a kernel body and its three flags so that operations can swap the body while the caller
 * keeps the holder. Copies go through aci_CopyBody, and the flags are carried over beside the new
 * body. Since a holder only forgets its pointer, a body must be read out before its holder is
 * destroyed.
 */
#include "aci/impl/aci_BodyWrapper.h"

#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

aci_BodyWrapper::~aci_BodyWrapper() {
    if (body) body = nullptr;
}

bool aci_BodyWrapper::SetValid(bool value) {
    valid = value;
    return true;
}

aci_BodyWrapper* aci_BodyWrapper::MakeEmpty() {
    BODY* made = nullptr;
    const outcome result = aci_InModifyBracket([&](outcome& r) { r = api_body(made); });
    if (!result.ok() || !made) return nullptr;
    return new aci_BodyWrapper(made);
}

// The new holder gets its own body, not a shared pointer, so a change made through one holder
// leaves the other's body alone.
aci_BodyWrapper::aci_BodyWrapper(const aci_BodyWrapper& other)
    : body(aci_CopyBody(other.body, true, false, false, false)), valid(other.valid), flag(other.flag),
      state(other.state) {}

aci_BodyWrapper* aci_BodyWrapper::Copy(const aci_BodyWrapper* source, bool removeCells, bool removeBackPointers,
                                       bool removeMeshAttribs) {
    if (!source) return nullptr;
    BODY* copy = aci_CopyBody(source->body, true, removeCells, removeBackPointers, removeMeshAttribs);
    // A holder comes back even when the copy gave null, so callers must test the body as well as
    // the holder.
    auto* holder = new aci_BodyWrapper(copy);
    holder->valid = source->valid;
    holder->flag = source->flag;
    holder->state = source->state;
    return holder;
}

int cax_Body_Copy(cax_BODY* body, int removeCells, int removeBackPointers, int removeMeshAttribs, cax_BODY* copy) {
    aci_CallFrame frame;
    aci_BodyWrapper source(body ? Acis(body) : nullptr);
    aci_BodyWrapper* made = aci_BodyWrapper::Copy(&source, cax_IntToBool(removeCells), cax_IntToBool(removeBackPointers),
                                                  cax_IntToBool(removeMeshAttribs));
    if (copy) *copy = CaxBody(made ? made->body : nullptr);
    // Deleting the holder leaves the copied body alive for the caller.
    delete made;
    return 0;
}
