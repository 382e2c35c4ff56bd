/*
 * Answers the same text for every kind; a copied or propagated exception keeps its concrete type
 * and its kind.
 */
#include "app/uti/uti_InterruptedException.h"

uti_InterruptedException::~uti_InterruptedException() = default;
atr_String uti_InterruptedException::AsString() const { return atr_String("Interrupted"); }
void uti_InterruptedException::Propagate() const { throw *this; }
nex_Exception* uti_InterruptedException::Copy() const { return new uti_InterruptedException(*this); }
std::uint32_t uti_InterruptedException::DynTypeId() const { return TypeId(); }
