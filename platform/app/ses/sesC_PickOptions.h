#pragma once
// The session's pick options as the pick steps and display objects read them: whether a pick
// takes every entity under the cursor or only the nearest, whether it goes through to hidden
// entities, and the depth tolerance within which hits count as equally near (default: nearest
// only, not through, 1e-6 model lengths).
#include "app/ses/sesC_PickGC.h"

class sesC_PickOptions {
public:
    // The application-wide pick context: the filter the user chose applies to every step.
    static sesC_PickGC& GetPickGC() {
        static sesC_PickGC context;
        return context;
    }
    static bool GetPickAll() { return s_All; }
    static void SetPickAll(bool on) { s_All = on; }
    static bool GetPickThrough() { return s_Through; }
    static void SetPickThrough(bool on) { s_Through = on; }
    static double GetDepthTolerance() { return s_Tolerance; }
    static void SetDepthTolerance(double t) { s_Tolerance = t >= 0.0 ? t : s_Tolerance; }

private:
    static inline bool s_All = false;
    static inline bool s_Through = false;
    static inline double s_Tolerance = 1e-6;
};
