#pragma once
// The viewer's checks: Assert raises the viewer's assertion (nex_TextException with the
// condition text, file and line) when the condition is false; AssertMem raises an out-of-memory
// error ("gru_Utils: out of memory") for a null allocation.
class gru_Utils {
public:
    static void Assert(bool condition, const char* text, const char* file, int line);
    static void AssertMem(const void* allocation);
};
