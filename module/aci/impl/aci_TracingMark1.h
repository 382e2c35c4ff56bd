#pragma once
// aci_TracingMark1: a tracing mark (aci_TracingMarkBase) whose trace list holds the marks
// themselves: the marks add themselves on every split and copy and remove themselves when they
// are lost.

#include "aci/impl/aci_TracingMarkBase.h"

class aci_TracingMark1 : public aci_TracingMarkBase<aci_TracingMark1> {
    ACI_ATTRIB_FUNCTIONS(aci_TracingMark1, AttribWPJ, 3, "TracingMark1")
public:
    aci_TracingMark1();   // no owner, null list, key 0
    aci_TracingMark1(ENTITY* owner, aci_DynArray<void*>* traceList, int key);

    // What the trace list holds for a mark: the mark.
    static void* TraceItem(aci_TracingMark1* mark) { return mark; }
};
ENTITY_IS_FUNCTION(aci_TracingMark1)
extern template class aci_TracingMarkBase<aci_TracingMark1>;
