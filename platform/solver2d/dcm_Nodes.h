#pragma once
// The solver's own records: the nodes of a dimension system and the system that owns them.
// Private to platform/solver2d (no numerical library here either: the engine sits in the
// sources).

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "solver2d/DCM_Solver.h"

namespace dcm {

enum class NodeType { Geom, Dim, Var, Eqn, Param };

// Geometry kinds as slot 0 answers them.
enum GeomKind { kPoint = 0, kLine = 1, kCircle = 2, kEllipse = 3, kSpline = 5 };

struct Geom;
struct Dim;
struct Var;
struct Eqn;
struct Param;
class System;
struct ComponentCache;

} // namespace dcm

// Every handle the solver gives out points at one of these. `serial` orders nodes by addition,
// which decides which relation of a dependent set is the redundant one.
struct DCM_node_t {
    dcm::System* system = nullptr;
    dcm::NodeType type = dcm::NodeType::Geom;
    std::uint64_t serial = 0;
    bool alive = true;
    int col = -1;  // scratch of one solve: first column of the node's unknowns, -1 for none
    int mark = 0;  // scratch of one solve: the component the node belongs to (0 none)
    int hold = 0;  // scratch of one solve: 1 weighted (listed by the caller), 2 pinned
    int comp = -1; // the component of the cached split (ComponentCache), -1 for none
    bool fresh = true;          // added or changed since it was last solved
    std::uint64_t savedIn = 0;  // the evaluation whose undo journal holds this node
    virtual ~DCM_node_t() = default;
};

struct DCM_system_t {
    virtual ~DCM_system_t() = default;
};

namespace dcm {

// Number of solver parameters of a geometry kind (a spline: two per control point).
int ParamCount(int kind, int controlPoints);

struct Geom : DCM_node_t {
    void* entity = nullptr;
    int kind = kPoint;
    std::vector<double> p;   // the solver's copy of the parameters (see DCM_Solver.h)
    // A line's offset is measured from its anchor (the placement point as last read or written)
    // rather than from the origin: far from the origin a turn would otherwise move the offset
    // by the turn times the distance, and the least-norm steps would be badly scaled.
    double anchor[2] = {0, 0};
    bool read = false;       // p holds values read from the caller
    std::vector<double> seen; // scratch of one evaluation: p as the caller holds it
    bool fixed = false;
    int status = 4;
    // Splines: the data handed over by DCM_add_spline_g (control points live in p).
    int degree = 0;
    int periodic = 0;
    int rational = 0;
    std::vector<double> knots;
    std::vector<double> weights;
    std::vector<Dim*> dims;    // relations that use this geometry
    std::vector<Param*> params; // help parameters on this geometry
};

struct Dim : DCM_node_t {
    void* relation = nullptr;
    int kind = 0;
    Geom* g[4] = {nullptr, nullptr, nullptr, nullptr};
    int ng = 0;
    bool radial = false;     // made by DCM_add_r
    double value = 0;        // the value as last read (slot 14)
    bool read = false;
    bool directed = false;   // slot 19 answered 1
    double dir[2] = {1, 0};
    // Side, sense or kind of the relation as first solved (0: not captured yet).
    double sense = 0;
    int status = 0;
    Param* help[2] = {nullptr, nullptr};
    // Help values the solver keeps for itself where the caller made no parameter node
    // (a point on a circle, an ellipse or a spline), NaN until first placed.
    double ownHelp[2];
    int helpCol[2] = {-1, -1}; // scratch of one solve: the columns of ownHelp
    Var* var = nullptr;      // a variable bound to the value (DCM_add_vd, DCM_add_vr)
};

struct Param : DCM_node_t {
    Geom* g = nullptr;
    Dim* d = nullptr;
    int slot = 0;            // which geometry of d it rides on (0 or 1)
    bool fixed = false;
    double value = 0;
    double seen = 0;         // scratch of one evaluation: the value as the caller holds it
    bool read = false;
};

struct Var : DCM_node_t {
    void* parameter = nullptr;
    Dim* d = nullptr;        // the dimension whose value it is
    double value = 0;
    double seen = 0;         // scratch of one evaluation: the value as the caller holds it
    bool read = false;
    int status = 0;
    std::vector<Eqn*> eqns;  // equations it appears in
    bool unknown = false;    // defined by an equation: solved, not given
};

struct Eqn : DCM_node_t {
    void* parameter = nullptr;
    bool constant = false;   // DCM_add_e_pointer_value: residual = value + sum coefficient * v
    double value = 0;
    std::vector<Var*> vars;
    std::vector<double> coefficients;
};

// What the undo of one evaluation puts back.
struct Saved {
    DCM_node_t* node;
    std::vector<double> p;
    double a = 0, b = 0;
    int status = 0;
    bool flag = false;
    bool fresh = false;
};

class System : public DCM_system_t {
public:
    System(double linear, double size);
    ~System() override;

    double linear;
    double size;
    DCM_frustum_functions table{};
    std::vector<std::unique_ptr<DCM_node_t>> nodes; // erased ones stay (alive false) until the end
    std::unordered_set<const DCM_node_t*> live;
    std::uint64_t nextSerial = 1;
    std::vector<Saved> journal; // state before the last committed evaluation or drag
    bool solving = false;       // inside an evaluation: the solve reads values from `working`
    const std::vector<double>* working = nullptr; // current values of the variables being solved
    std::vector<int> workingIndex; // variable serial -> position in `working` (-1 none)
    int options = 0;            // bit 1: option 20, bit 2: option 8
    struct Mask {
        int kind1, kind2, dimensionKind;
        std::vector<Geom*> nodes;
    };
    std::vector<Mask> masks;    // automatic dimension masks waiting for DCM_autodimension
    int searching = 0;
    std::uint64_t generation = 0; // counts evaluations and drags (the undo journal's key)
    // Counts changes of structure (nodes added or erased, fixing, links): the split into
    // components is kept while it stays, so that a re-evaluation costs what its components do.
    std::uint64_t structure = 0;
    bool freshPending = true;   // some node may be fresh: re-evaluations look for them
    std::shared_ptr<ComponentCache> cache;
    void Changed() {
        ++structure;
        freshPending = true;
    }

    template <class N> N* Find(DCM_node_t* n, NodeType type) const {
        if (n == nullptr || live.count(n) == 0 || n->type != type) return nullptr;
        return static_cast<N*>(n);
    }
    template <class N> N* Add(std::unique_ptr<N> n, NodeType type) {
        n->system = this;
        n->type = type;
        n->serial = nextSerial++;
        N* raw = n.get();
        live.insert(raw);
        Changed();
        nodes.push_back(std::move(n));
        return raw;
    }
    void Kill(DCM_node_t* n) {
        n->alive = false;
        live.erase(n);
        Changed();
    }
    template <class F> F Slot(int i) const { return reinterpret_cast<F>(table.slot[i]); }
};

// The system behind a handle, or null when the handle is no live system.
System* SystemOf(DCM_system s);

} // namespace dcm
