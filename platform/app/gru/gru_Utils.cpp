/*
 * Both checks return quietly when they pass and throw a nex_TextException otherwise; Assert puts
 * fixed texts in place of a null text or file.
 */
#include "app/gru/gru_Utils.h"

#include "app/atr/atr_String.h"
#include "app/nex/nex_TextException.h"

void gru_Utils::Assert(bool condition, const char* text, const char* file, int line) {
    if (!condition) nex_TextException(atr_String(text ? text : "assertion")).Throw(file ? file : "app/gru/gru_Utils", line);
}

void gru_Utils::AssertMem(const void* allocation) {
    if (!allocation) nex_TextException(atr_String("gru_Utils: out of memory")).Throw("app/gru/gru_Utils", __LINE__);
}
