/*
 * Maps each failure key to its user text and throws that text as an exception, together with the
 * source name and line the caller passes in.
 */
#include "vtp/impl/vtp_Messages.h"

#include <cstring>

#include "app/nex/nex_TextException.h"

namespace {
struct Message {
    const char* key;
    const char* text;
};
const Message kMessages[] = {
    {vtp_kFailedSanityCheckInVtpBuild,
     "Error: Failed to create virtual topology feature.\nThe source of the problem could not be traced."},
    {vtp_kFailedSanityCheck,
     "Error: A virtual component failed a consistency check.\nThe source of the problem could not be traced."},
    {vtp_kInvalidLoops,
     "Error: Attempted to create an edge without vertices.\nHint: soften edges first, then soften vertices "
     "separately."},
    {vtp_kUnsupportedFunctionCalled, "Error: An operation could not be performed on a virtual component."},
};
}  // namespace

atr_String vtp_MessageText(const char* key) {
    // Must come before the loop, since strcmp may not be given a null pointer.
    if (!key) return atr_String();
    for (const Message& m : kMessages)
        if (std::strcmp(key, m.key) == 0) return atr_raw(m.text);
    return atr_String();
}

void vtp_ThrowFailure(const char* key, const char* source, int line) {
    // An unknown key still throws, only with an empty text.
    nex_TextException(vtp_MessageText(key)).Throw(source, line);
}
