#pragma once
// aci_TracingMark: a tracing mark (aci_TracingMarkBase) whose trace list holds the marked
// entities: the marks add them on every split and copy and remove them when they are lost.

#include "aci/impl/aci_TracingMarkBase.h"

class aci_TracingMark : public aci_TracingMarkBase<aci_TracingMark> {
    ACI_ATTRIB_FUNCTIONS(aci_TracingMark, AttribWPJ, 3, "TracingMark")
public:
    aci_TracingMark();   // no owner, null list, key 0
    aci_TracingMark(ENTITY* owner, aci_DynArray<void*>* traceList, int key);

    // What the trace list holds for a mark: its owner.
    static void* TraceItem(aci_TracingMark* mark) { return mark->entity(); }
};
ENTITY_IS_FUNCTION(aci_TracingMark)
extern template class aci_TracingMarkBase<aci_TracingMark>;
