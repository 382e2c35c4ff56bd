/*
 * Wraps the reason in an atr_String and throws it as a mut_MesException with the caller's source
 * and line.
 */
#include "mut/impl/mut_ThrowMes.h"

#include "app/atr/atr_String.h"
#include "mut/impl/mut_MesException.h"

void mut_ThrowMesException(const char* reason, const char* source, int line) {
    mut_MesException(atr_String(reason), false).Throw(source, line);
}
