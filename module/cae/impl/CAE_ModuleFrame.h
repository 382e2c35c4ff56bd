#pragma once
// Defines a module's exported initialize/finalize pair in the counted frame: only the first
// initialize runs `startUp` and only the finalize that brings the module counter back to zero
// runs `shutDown`; both keep the caller's counter in step.
#include "app/uti/uti_ModuleFrame.h"

#define CAE_MODULE_FRAME(prefix, startUp, shutDown)                          \
    namespace {                                                              \
    int prefix##_s_counter = 0;                                              \
    }                                                                        \
    void prefix##_initialize(int& counter) {                                 \
        if (uti_ModuleFrame::Enter(prefix##_s_counter, counter)) startUp(); \
    }                                                                        \
    void prefix##_finalize(int& counter) {                                   \
        if (uti_ModuleFrame::Leave(prefix##_s_counter, counter)) shutDown(); \
    }

// For modules whose start-up has no work (yet).
inline void cae_NoModuleWork() {}
