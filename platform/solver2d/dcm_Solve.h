#pragma once
// One independent component of a dimension system: its unknowns (the parameters of free
// geometry, unfixed help parameters, variables defined by equations), its rows (relations and
// equations) and the numerical work on them: the damped Gauss-Newton solve and the rank
// analysis that gives redundancy, degrees of freedom and well-definedness.

#include <vector>

#include "solver2d/dcm_Nodes.h"
#include "solver2d/dcm_Relations.h"

namespace dcm {

// Thrown by the reading callbacks' wrappers when the caller answers a value that is not finite,
// and by the solve on a numerical breakdown: the evaluation fails and changes nothing.
struct Breakdown {};
// Thrown when a parameter's residual callback refuses (answers 1) at the starting point.
struct Refused {
    Eqn* eqn;
};

struct Source {
    Dim* dim = nullptr;
    Eqn* eqn = nullptr;
    int rows = 0;
    RelView view;
    std::vector<double*> value; // local index -> where the value lives
    std::vector<int> col;       // local index -> column, -1 for a constant
};

struct Component {
    std::vector<Geom*> geoms;
    std::vector<Param*> params;
    std::vector<Var*> vars;
    std::vector<Dim*> dims;
    std::vector<Eqn*> eqns;
    std::vector<double*> column;    // column -> the value it solves
    std::vector<double> weight;     // column -> weight of moving it (least-norm metric)
    std::vector<Source> sources;
    int rows = 0;
    bool holdsListed = false;
};

struct Analysis {
    int rank = 0;
    std::vector<char> dependent;  // per row: depends on the rows before it
    std::vector<char> determined; // per column: fixed by the rows
};

// Fills the columns and sources of a component whose node lists are set; geometry whose
// `hold` is 2 is held where it is (no columns), 1 weighs `heavy`.
void Prepare(System& s, Component& c, double heavy);
// Residuals and the Jacobian (triplets row, column, value) at the current values.
void Evaluate(System& s, const Component& c, std::vector<double>& r,
              std::vector<int>* ji, std::vector<int>* jj, std::vector<double>* jv);
// One relation alone: its free geometry (each once) in `tiny`, prepared with every geometry
// free, and its residuals and Jacobian there, with the sense and help values its first solve
// would take where it has none yet (the relation keeps none of them). False when a geometry is
// gone or the relation cannot be evaluated.
bool EvaluateAlone(System& s, Dim& d, Component& tiny, std::vector<double>& r, std::vector<int>& ji,
                   std::vector<int>& jj, std::vector<double>& jv);
// Rank analysis of the rows in order (a row is dependent when it lies in the span of the rows
// before it, rows scaled to unit length, threshold kRankThreshold); `determined` only when
// asked.
Analysis Analyse(const Component& c, const std::vector<int>& ji, const std::vector<int>& jj,
                 const std::vector<double>& jv, bool determined);
// Damped Gauss-Newton with least-norm steps on the rows not `excluded`; true when every such
// row is below `tolerance`.
bool Solve(System& s, Component& c, const std::vector<char>& excluded, double tolerance);

constexpr double kRankThreshold = 1e-8;

} // namespace dcm
