#pragma once
// The sketch's answers to the constraint solver: the callback table through which the solver
// reads the sketch's vertices, curves, relations and parameters and writes its results back.
// Every node carries the sketch's own object (an skc_Entity for geometry, an skc_Relation for
// dimensions and constraints, an skc_Parameter for variables and equations), which the
// callbacks receive back.
#include "solver2d/DCM_Solver.h"

// The slots the sketch fills (37 of the 87), in ascending order.
extern const int skc_kFrustumSlots[37];

// Reads the system's table, sets the sketch's 37 slots and installs it. Called right after a
// dimension system is made, before any node is added.
void skc_RegisterFrustumFunctions(DCM_system system);
// Sets the sketch's 37 slots of a table and leaves the others as they are.
void skc_FillFrustumFunctions(DCM_frustum_functions& table);

// The automatic search's proposals (slots 72, 74, 78, 79) go to these hooks, which automatic
// constraining and dimensioning install; without them a proposal is refused (weight -1.0,
// nothing created).
struct skc_AutoSearchHooks {
    double (*weight)(int kind, double value, void* e1, void* e2) = nullptr;
    int (*addDimension)(int kind, double value, void* e1, void* e2) = nullptr;
    int (*addChain)(int kind, int count, void** entities) = nullptr;
    int (*addPair)(int kind, void* e1, void* e2, double help1, double help2) = nullptr;
};
skc_AutoSearchHooks& skc_AutoSearch();
