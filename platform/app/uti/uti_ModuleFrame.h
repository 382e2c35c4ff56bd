#pragma once
// The counted start/stop frame shared by every module and application library.
//
// Each module keeps one static counter. Only the initialize that raises it from 0 does the
// start-up work (and raises the caller's counter), and only the finalize that brings it back
// from 1 to 0 does the shut-down work (and lowers the caller's counter). A finalize without a
// matching initialize only moves the module counter below zero.

namespace uti_ModuleFrame {

// Returns true when the caller must do the start-up work now.
inline bool Enter(int& moduleCounter, int& callerCounter) {
    const int was = moduleCounter++;
    if (was != 0) return false;
    ++callerCounter;
    return true;
}

// Returns true when the caller must do the shut-down work now.
inline bool Leave(int& moduleCounter, int& callerCounter) {
    const int was = moduleCounter--;
    if (was != 1) return false;
    --callerCounter;
    return true;
}

}  // namespace uti_ModuleFrame
