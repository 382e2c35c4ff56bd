#pragma once
// Shared shape of the thin flat-interface wrappers over the kernel layer's entity services: a
// call frame (with or without hooks) around the body; a geometry evaluation that fails inside
// (degenerate or unsupported geometry) becomes status 1 with its text as the current error,
// never an exception across the interface. For kernel-interface modules only.

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "kernel/geom/geom_error.h"

template <class F>
int aci_CaxGuarded(aci_CallFrame::Hooks hooks, F&& body) {
    aci_CallFrame frame(hooks);
    try {
        return body();
    } catch (const geom_error& e) {
        aci_StoreErrorMessage(e.what());
        return 1;
    }
}

// F: the call frame with hooks; N: without.
template <class F>
int aci_CaxF(F&& body) {
    return aci_CaxGuarded(aci_CallFrame::WithHooks, static_cast<F&&>(body));
}
template <class F>
int aci_CaxN(F&& body) {
    return aci_CaxGuarded(aci_CallFrame::WithoutHooks, static_cast<F&&>(body));
}

// A call frame around work on the body a handle holds (aci_BodyOfHandle): 1 when it holds none,
// otherwise the work's status.
template <class F>
int aci_CaxOnBody(cax_BODY* h, F&& work) {
    aci_CallFrame frame;
    BODY* b = aci_BodyOfHandle(h);
    return b ? work(b) : 1;
}
