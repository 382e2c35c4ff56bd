#pragma once
// Helpers shared by the source files of the edge density (not for use outside the module).

#include "mut/impl/mut_ThrowMes.h"

class att_Attrib;
class gml_CoedgeGI;
class gml_GeometricComponent;

namespace dns_internal {

[[noreturn]] void Throw(const char* reason, int line);
double* NewReals(int count);                       // mem_Malloc'd, at least one slot
double* CopyReals(const double* from, int count);  // null for null
void Reverse(double* a, int count);
// The coedge's parameters at its start (first) and end (second).
void Range(const gml_CoedgeGI* c, double& first, double& second);
// Links the attribute after the last of the owner's chain (as its head when the chain is empty).
void AppendToChain(att_Attrib* attrib, gml_GeometricComponent* owner);

}  // namespace dns_internal
