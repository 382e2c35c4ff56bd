#pragma once
// The one meshing engine behind both tetrahedral mesher kits (TG_ and GHS_GENTETMESH).
//
// A run fills the region bounded by a closed triangle surface with tetrahedra:
//   1. The surface is checked in the calling process: every edge in exactly two triangles of
//      opposite sense, every node a single fan (manifold), no zero-area or needle triangle, no
//      repeated node. Where the solid touches itself along an edge (four triangles on it, two
//      running each way, alternating round it), they are paired so that each pair bounds
//      material, and the nodes along it have two fans. Shells are found, their enclosed volumes and nesting measured, and a hole
//      point placed in every cavity (inner shells at odd depth stay empty).
//   2. Two worker processes are forked; each runs TetGen only, on data prepared before the
//      fork: one the self-intersection check (switch d), the other the boundary-preserving
//      meshing (p, Y and the quality and optimisation switches of the options), side by side so
//      that the check costs no time of its own. They send their phases and results back through
//      pipes and do nothing else; the meshing's result counts only once the check found nothing.
//      The check worker is forked only where a quick proof run here while the meshing starts
//      (tetkit_Apart.h) does not show every pair of triangles apart.
//   3. The calling process waits, relaying the workers' phases to the hooks and polling the
//      hooks' interrupt check. An interrupt, a time-out, a worker that dies by a signal,
//      crossing triangles or a result that fails the checks ends the workers (killed and reaped).
//   4. The result is checked: every tetrahedron of positive volume, their volumes summing to the
//      enclosed volume, every boundary triangle a face of exactly one tetrahedron, every
//      boundary node where it was, at least one tetrahedron.
// Every array the engine uses in the calling process comes from the hooks' allocator, so a kit
// can route them to its caller's memory callbacks. The engine prints nothing by itself.

#include <cstddef>
#include <functional>

namespace tetkit {

// Where a run's arrays come from. Elements are 4 bytes (int or float); a double takes two.
class Allocator {
public:
    virtual ~Allocator();
    // A zeroed array of `count` 4-byte elements under `name`, or null when memory ran out.
    virtual void* Get(const char* name, std::size_t count) = 0;
    virtual void Release(const char* name) = 0;
};

// The plain allocator: the application allocator, one block per name.
class PlainAllocator : public Allocator {
public:
    ~PlainAllocator() override;
    void* Get(const char* name, std::size_t count) override;
    void Release(const char* name) override;
    void ReleaseAll();

private:
    struct Entry;
    Entry* m_Entries = nullptr;
};

// Phases reported while a run goes on (each at least at 0 and 100 percent).
enum Phase {
    kPhaseSurfaceCheck = 1,  // checking the surface, inserting boundary nodes
    kPhaseBoundary = 2,      // recovering the boundary triangles
    kPhaseInterior = 3,      // inserting interior nodes
    kPhaseOptimise = 4,      // improving the tetrahedra
    kPhaseResult = 6         // checking and copying the result
};

class Hooks {
public:
    virtual ~Hooks();
    virtual void Progress(Phase phase, double percent) {}
    // Debug text, only when the kit's verbosity asks for it.
    virtual void Print(const char* text) {}
    // Polled while the worker runs; true ends the run.
    virtual bool Interrupted() { return false; }
    virtual Allocator& Arrays() = 0;
};

struct Options {
    bool interiorNodes = true;      // quality refinement with interior nodes (TetGen q)
    double radiusEdgeRatio = 1.414;  // TetGen q bound
    double minDihedral = 18.0;      // TetGen q/ bound (degrees), 0 for none
    double maxVolume = 0.0;         // TetGen a, 0 for none
    // Interior size from the boundary: above 0, tetrahedra no larger than the regular one whose
    // edge is sizeFactor x the mean boundary edge (TetGen a); the mesh is about uniform.
    double sizeFactor = 0.0;
    // The element size the interior is meant to reach: above 0 (with sizeFactor), the bound's
    // edge is sizeFactor x the larger of it and the mean boundary edge. A surface refined at
    // small features (thin pads, pin rows) has a mean edge far below the element size, and the
    // whole interior would be filled at that small size otherwise; near the fine triangles the
    // quality refinement still grades the tetrahedra down to them.
    double elementSize = 0.0;
    bool smoothing = true;          // optimisation with node smoothing (O/7) or flips only (O/3)
    double maxDihedral = 140.0;     // the optimisation's aim for the largest dihedral angle
                                    // (TetGen o/, degrees), 0 for TetGen's own
    bool tolerant = false;          // the tolerant settings (see tetkit_Engine.cpp)
    // TetGen's optimisation level (O): 0 for the kit's own (7, or 9 with the tolerant settings).
    int optimisationLevel = 0;
    bool singleVolume = false;      // the surface must bound one connected volume
    // The self-intersection check alone, no meshing worker: kOk (no tetrahedra) when no two
    // triangles cross, kSurfaceFault with the crossing triangles in the fault otherwise.
    bool checkOnly = false;
    long maxNodes = 0;              // 0 for no limit
    long maxTets = 0;
    int verbosity = 0;
};

struct Surface {
    int nodeCount = 0;
    const double* xyz = nullptr;  // 3 per node
    int triangleCount = 0;
    const int* triangles = nullptr;  // 3 per triangle, 0-based node indices
};

enum Status {
    kOk = 0,
    kSurfaceFault,  // the surface is not a closed manifold surface; see Fault
    kLimits,        // the mesh needs more nodes or tetrahedra than allowed; see neededNodes/Tets
    kInterrupted,
    kWorkerDied,    // killed by a signal or ended without a result
    kTimedOut,
    kEngineFailed,  // TetGen gave up
    kCheckFailed,   // the result failed a check
    kEmpty,         // no tetrahedra
    kOutOfMemory,
    kBadInput       // counts or indices out of range
};

// Kinds of surface fault, numbered as the GHS3D result codes that report them.
enum FaultCode {
    kFaultNone = 0,
    kFaultFlatTriangle = 1000,  // triangle
    kFaultEdge = 1001,          // an open or over-shared edge, or one used twice in one sense
    kFaultEdgeCrossing = 3104,  // an edge and the triangle it crosses
    kFaultNodeOnTriangle = 3105,  // a node and the triangle it lies on (repeated nodes too)
    kFaultOverlap = 3106,         // an edge of one triangle and an overlapping triangle
    kFaultNodeFans = 3107         // a node with several fans of triangles, and one of its edges
};

struct Fault {
    FaultCode code = kFaultNone;
    // The report: single nodes, then edges (node pairs), then triangles (node triples),
    // 0-based node indices; -1 in unused entries.
    int report[6] = {-1, -1, -1, -1, -1, -1};
    // Every node and triangle found at faults of the same kind (first ones only), 0-based.
    static constexpr int kMaxListed = 64;
    int nodeCount = 0;
    int nodes[kMaxListed] = {};
    int triangleCount = 0;
    int triangles[kMaxListed] = {};
    void AddNode(int n);
    void AddTriangle(int t);
};

struct Result {
    Status status = kEngineFailed;
    Fault fault;
    int nodeCount = 0;    // input nodes first (same order), then interior nodes
    int tetCount = 0;
    double* xyz = nullptr;  // from the allocator, "tetkit_xyz"
    int* tets = nullptr;    // from the allocator, "tetkit_tets"; 0-based, positive volume
    long neededNodes = 0;   // kLimits: what the mesh needs
    long neededTets = 0;
    double enclosedVolume = 0.0;
    double meshVolume = 0.0;
    int termSignal = 0;     // kWorkerDied: the signal, 0 when it exited
    int engineCode = 0;     // kEngineFailed: TetGen's own code
    double seconds = 0.0;
    long workerPeakKB = 0;  // the largest peak resident size of the workers so far
    // The optimisation at the level asked ran past its budget (SetOptimisationBudget), and the
    // tetrahedra were made again with TetGen's own lighter optimisation.
    bool lighterOptimisation = false;
};

// The edge of the regular tetrahedron that bounds every tetrahedron's volume under these
// options (sizeFactor x the larger of the element size and the surface's mean edge); 0 when
// nothing bounds it (no sizeFactor, or a surface without triangles).
double SizeBoundEdge(const Surface& surface, const Options& options);

// Runs the engine. The result arrays stay in the allocator until released by the caller.
void Run(const Surface& surface, const Options& options, Hooks& hooks, Result& result);

// The time limit of a run, in seconds: floor + perTriangle x triangle count + perTetrahedron x
// the tetrahedra a volume bound asks for (three times the enclosed volume over the bound: the
// tetrahedra come out smaller than it). The work of a run sized by its volume grows with the
// tetrahedra, not with the boundary: a million of them from 15 000 triangles take a minute or
// more on a loaded machine, and must not be taken for an endless run.
void SetTimeLimit(double floorSeconds, double perTriangleSeconds, double perTetrahedronSeconds = 0.0);
void GetTimeLimit(double& floorSeconds, double& perTriangleSeconds, double& perTetrahedronSeconds);
constexpr double kDefaultTimeFloor = 60.0;

// The time TetGen's optimisation may take before the meshing is made again at the engine's own
// lighter level (kLighterOptimisation), once: floor seconds, or factor times what the meshing
// took before it began, whichever is more. On a few surfaces the optimisation's flips recurse
// deeper with each pass at the kit's level and run for minutes where the meshing took seconds.
void SetOptimisationBudget(double floorSeconds, double factor);
void GetOptimisationBudget(double& floorSeconds, double& factor);
constexpr double kDefaultOptimisationFloor = 5.0;
constexpr double kDefaultOptimisationFactor = 4.0;
constexpr int kLighterOptimisation = 2;
constexpr double kDefaultTimePerTriangle = 0.002;
constexpr double kDefaultTimePerTetrahedron = 1e-4;

// Work of the caller's to run once in the calling process while a run's meshing worker makes the
// tetrahedra, where the process would otherwise only wait on it (on a machine of two cores, the
// caller's later work that does not wait on the tetrahedra costs no time of its own). It runs
// only where the quick proof has shown the surface's triangles apart, so that the tetrahedra are
// as good as made, and before the result is read (a worker done first waits for it). It stays
// set for the next run until one runs it or the caller clears it (an empty function); what it
// throws is dropped. The workers' hooks are not polled while it runs.
void SetWhileMeshing(std::function<void()> work);

// Test hook: what the next workers do instead of meshing (kWorkerNormal restores).
// kWorkerSlowOptimisation: announces the optimisation and hangs there, unless the optimisation
// asked is the lighter one.
enum WorkerFault { kWorkerNormal, kWorkerSegfault, kWorkerHang, kWorkerNoTets, kWorkerExitEarly, kWorkerSlowOptimisation };
void SetWorkerFault(WorkerFault fault);

// The TetGen switches a run with these options uses (for the kits' headers and tests).
void Switches(const Options& options, bool hasHoles, char* out, std::size_t size);

// Measures used by the kits' quality reports.
// Skewness in [0, 1]: 1 - volume / volume of the regular tetrahedron with the same circumradius
// (0 regular, 1 flat).
double TetSkewness(const double* a, const double* b, const double* c, const double* d);
double TriangleSkewness(const double* a, const double* b, const double* c);
double TetVolume(const double* a, const double* b, const double* c, const double* d);
double TriangleArea(const double* a, const double* b, const double* c);

}  // namespace tetkit
