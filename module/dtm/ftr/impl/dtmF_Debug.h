#pragma once
// The datum features' debug output, written while the datum debug flag (587) is above 1: a text,
// or a label followed by a point or vector on the same line.
#include "app/aio/aio_Streams.h"
#include "app/gsl/gsl_References.h"
#include "app/typ/typ_DebugFlags.h"

namespace dtmF_debug {

inline bool Debugging() { return typ_DebugFlags::GetDebugFlags(587) > 1; }
inline void Debug(const char* text) {
    if (Debugging()) aio_cerr << text << '\n';
}
template <class V>
void Debug(const char* label, const V& value) {
    if (!Debugging()) return;
    aio_cerr << label;
    value.Print(aio_cerr);
    aio_cerr << '\n';
}

}  // namespace dtmF_debug
