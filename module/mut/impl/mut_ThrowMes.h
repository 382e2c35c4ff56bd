#pragma once
// Throwing a meshing failure from the mesher utilities: a mut_MesException with the given reason,
// the mid-point flag false and the given source reference (e.g. "mut/impl/mut_Rvector").

[[noreturn]] void mut_ThrowMesException(const char* reason, const char* source, int line);
