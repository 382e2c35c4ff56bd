#include "aci/impl/aci_BodyWrapper.h"

#include "aci/impl/aci_CallFrame.h"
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
