#pragma once
// Evaluations of a dimension system: which components are solved, reading the caller's
// geometry before, writing moves and statuses after, and the undo journal that makes a failed
// evaluation leave nothing behind.

#include <vector>

#include "solver2d/dcm_Nodes.h"

namespace dcm {

enum class RunKind { Full, Re, Drag };

struct Request {
    RunKind kind = RunKind::Full;
    std::vector<DCM_node_t*> listed; // geometry the caller moved (or the dragged node)
    int mode = 0;
    double transform[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// 0 solved, 1 solved with over-defined parts, 3 failed (nothing changed).
int Run(System& s, const Request& request);
void Undo(System& s);
void Reset(System& s);
int Balance(System& s, int* freedom, int* redundant, int* overdefined);

} // namespace dcm
