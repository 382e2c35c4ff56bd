#pragma once
// The pieces the evaluation, the queries and the automatic search share: the undo journal,
// the reading of the caller's values and the split into components.

#include <vector>

#include "solver2d/dcm_Nodes.h"
#include "solver2d/dcm_Solve.h"

namespace dcm {

// Records a node's solver state in the journal of the running evaluation (once per node).
void Save(System& s, DCM_node_t* n);
void Restore(const Saved& saved);
// Puts back everything the journal holds, newest first, and empties it.
void Rollback(System& s);

// Reads through the callbacks into the solver's copy (saved first); a value that is not finite
// throws Breakdown.
void ReadGeom(System& s, Geom& g);
void ReadDim(System& s, Dim& d);
void ReadParam(System& s, Param& p);
void ReadVar(System& s, Var& v);

// Every live node in its component (free geometry, relations, help parameters, variables,
// equations); fixed geometry joins none and is listed apart. Sets Var::unknown.
void BuildComponents(System& s, std::vector<Component>& comps, std::vector<Geom*>& fixedGeoms);

// The split of the evaluations, rebuilt only when the structure changed; Node::comp gives
// each free geometry's component.
struct ComponentCache {
    std::uint64_t structure = ~std::uint64_t{0};
    std::vector<Component> comps;
    std::vector<Geom*> fixedGeoms;
};
ComponentCache& CachedComponents(System& s);

} // namespace dcm
