/*
 * Builds the error for a missing script attribute and lets code holding only a base reference
 * identify, copy or rethrow it without losing its type.
 */
#include "app/omu/omu_AttributeErrorException.h"

#include "app/atr/atr_Translate.h"

omu_AttributeErrorException::~omu_AttributeErrorException() = default;
omu_AttributeErrorException omu_AttributeErrorException::NoAttribute(const cow_String& typeString,
                                                                     const cow_String& name) {
    return omu_AttributeErrorException(atr_TranslateFormat2("'%s' object has no attribute '%s'",
                                                            atr_String(typeString), atr_String(name)));
}
atr_String omu_AttributeErrorException::AsString() const { return Message(); }
// The throw uses the static type of *this, so this override is what keeps a rethrown error
// catchable as omu_AttributeErrorException.
void omu_AttributeErrorException::Propagate() const { throw *this; }
nex_Exception* omu_AttributeErrorException::Copy() const { return new omu_AttributeErrorException(*this); }
std::uint32_t omu_AttributeErrorException::DynTypeId() const { return TypeId(); }
