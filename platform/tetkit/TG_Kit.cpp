// The TGrid kit over the meshing engine.
#include "tetkit/TG_Kit.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "tetkit/tetkit_Engine.h"

namespace {

// Keeps a mesh in memory behind a C interface: threads, nodes and faces are entered one at a time,
// TG_Mesh_Domain fills the enclosed region with tetrahedra, and queries, checks and a Nastran
// writer read the result. The data hangs from the domain's store pointer, while parameters and
// callbacks are global and shared by all domains. Threads must exist before their members, and
// nodes before the faces that use them. Records go out to the caller as copies, and the domain's
// own counts follow when Refresh runs, not at each create. The entry points return 0 on success
// and nonzero on failure.
struct Store {
    std::vector<TG_Thread> threads;
    std::vector<TG_Node> nodes;  // index id - 1; id 0 once deleted
    // Runs parallel to nodes: entry i is the thread id of nodes[i]. Append grows both together, as
    // it does for faces and faceThread.
    std::vector<int> nodeThread;
    std::vector<TG_Face> faces;
    std::vector<int> faceThread;
    // Face ids are chosen by the caller and may have gaps, so this maps an id to its position in
    // faces.
    std::unordered_map<int, int> faceIndex;
    std::vector<TG_Cell> cells;  // index id - 1
    // Stays 0 until a mesh has been made.
    int cellThread = 0;
    // Node ids named by the surface fault of the last meshing call, in ascending order; empty if
    // there was none.
    std::vector<int> unmeshed;
    // Limits on what the caller may create. Interior nodes added by meshing are not held to
    // maxNodes.
    int maxNodes = 0, maxFaces = 0;
};

// Gives null both for a null domain and for one without a store, so the entry points test both
// cases at once.
Store* S(TG_Domain* d) { return d ? static_cast<Store*>(d->store) : nullptr; }

// The result points into the threads vector, so it must not be used after a thread has been added.
TG_Thread* FindThread(Store& s, int id) {
    for (TG_Thread& t : s.threads)
        if (t.id == id) return &t;
    return nullptr;
}

struct Params {
    int addInteriorNodes = 1;
    // Only its sign matters here: a value above 0 turns smoothing on.
    double jiggleFactor = 0.01;
    int perturbProblemNodes = 0;
    // A value above 0 selects the tolerant settings and also turns interior nodes off, whatever
    // addInteriorNodes says.
    double nodePerturbation = 0.0;
    int singleVolume = 0;
};
Params g_params;
int g_verbosity = 0;
TG_PrintFunction g_print = nullptr;
TG_InterruptFunction g_interrupt = nullptr;
TG_ProgressFunction g_progress = nullptr;

// True while g_oldChild and g_oldPipe hold the program's own signal settings.
bool g_installed = false;
struct sigaction g_oldChild{}, g_oldPipe{};

void Print(const char* text) {
    if (g_print) g_print(text);
}

// Brings the public counters of the domain in line with the store. Deleted nodes keep their slot
// with id 0, so nodes are counted one by one rather than by vector size. The domain must have a
// store.
void Refresh(TG_Domain* d) {
    Store& s = *S(d);
    int nodes = 0;
    for (const TG_Node& n : s.nodes) nodes += n.id != 0;
    d->nodeCount = nodes;
    d->faceCount = static_cast<int>(s.faces.size());
    d->cellCount = static_cast<int>(s.cells.size());
    d->firstThread = s.threads.empty() ? 0 : s.threads.front().id;
}

// Appends a record to its thread: the previous last member (records are kept in creation order)
// links to it.
template <class Rec>
void Append(std::vector<Rec>& recs, std::vector<int>& threadOf, TG_Thread& th, Rec rec) {
    rec.next = 0;
    int last = -1;
    // Searches backwards for the newest live member of this thread. Deleted records are passed
    // over, because a link written to one would drop the new record from the chain.
    for (int i = static_cast<int>(recs.size()) - 1; i >= 0 && last < 0; --i)
        if (recs[i].id && threadOf[i] == th.id) last = i;
    if (last >= 0) recs[last].next = rec.id;
    else th.first = rec.id;
    ++th.count;
    recs.push_back(rec);
    threadOf.push_back(th.id);
}

template <class T>
int Set(T& slot, T value) {
    slot = value;
    return 0;
}

// Records are cleared bytewise, so they must remain plain C structs.
template <class Rec>
int Zero(Rec* rec) {
    if (!rec) return 1;
    std::memset(rec, 0, sizeof *rec);
    return 0;
}

// With lastBoundary above 0, only threads with ids up to it count; 0 or less admits every boundary
// thread. An unknown thread id gives false.
bool IsBoundaryThread(const Store& s, int threadId, int lastBoundary) {
    for (const TG_Thread& t : s.threads)
        if (t.id == threadId) return t.type != TG_THREAD_CELLS && t.type != TG_THREAD_NODES &&
                                     (lastBoundary <= 0 || t.id <= lastBoundary);
    return false;
}

class TgHooks : public tetkit::Hooks {
public:
    void Progress(tetkit::Phase phase, double percent) override {
        if (!g_progress) return;
        // Engine phases are folded into two bars, each shared by two phases: 40 percent of the
        // boundary phase shows as 50 + 20 = 70 on the initial bar. The result phase reports only
        // its end, so the refine bar does not jump back.
        switch (phase) {
            case tetkit::kPhaseSurfaceCheck: g_progress("tet_InitialProgress", percent / 2); break;
            case tetkit::kPhaseBoundary: g_progress("tet_InitialProgress", 50 + percent / 2); break;
            case tetkit::kPhaseInterior: g_progress("tet_RefineProgress", percent / 2); break;
            case tetkit::kPhaseOptimise: g_progress("tet_RefineProgress", 50 + percent / 2); break;
            case tetkit::kPhaseResult:
                if (percent >= 100) g_progress("tet_RefineProgress", 100);
                break;
        }
    }
    void Print(const char* text) override {
        // The global qualifier is needed: a plain Print would call this member again without end.
        if (g_verbosity > 0) ::Print(text);
    }
    bool Interrupted() override { return g_interrupt && g_interrupt() != 0; }
    tetkit::Allocator& Arrays() override { return m_Arrays; }
    // Public because TG_Mesh_Domain releases the engine's arrays itself once it has copied the
    // mesh.
    tetkit::PlainAllocator m_Arrays;
};

struct Triple {
    int k[3];
    bool operator==(const Triple& o) const { return k[0] == o.k[0] && k[1] == o.k[1] && k[2] == o.k[2]; }
};
struct TripleHash {
    std::size_t operator()(const Triple& t) const {
        return std::hash<long long>()((static_cast<long long>(t.k[0]) * 1000003 + t.k[1]) * 1000003 + t.k[2]);
    }
};
// Sorts three node numbers so that a triangle gives the same key whatever its starting corner or
// orientation. The middle one is what remains of the sum: for 7, 2, 5 it is 14 - 2 - 7 = 5.
Triple Key(int a, int b, int c) {
    Triple t{{std::min({a, b, c}), 0, std::max({a, b, c})}};
    t.k[1] = a + b + c - t.k[0] - t.k[2];
    return t;
}

// Treats x, y and z as three successive doubles, so their order and adjacency in TG_Node matter.
// The pointer goes stale when the nodes vector grows.
const double* Xyz(const TG_Node& n) { return &n.x; }

}  // namespace

extern "C" {

// Resets the meshing parameters only; verbosity, callbacks and signal handlers stay as they are.
int TG_Initialize(void) {
    g_params = Params();
    return 0;
}

int TG_Handlers_Install(void) {
    // A second install would save the kit's own settings as the old ones and lose the program's.
    if (g_installed) return 0;
    struct sigaction child{}, pipe{};
    // Both old settings are read before either is changed, so a failure here leaves the process as
    // it was.
    if (::sigaction(SIGCHLD, nullptr, &g_oldChild) != 0 || ::sigaction(SIGPIPE, nullptr, &g_oldPipe) != 0) return 1;
    sigemptyset(&child.sa_mask);
    // With the default action an ended child process stays available to be waited for, which is
    // not so if the program ignores SIGCHLD.
    child.sa_handler = SIG_DFL;
    sigemptyset(&pipe.sa_mask);
    // Writing to a pipe whose reader has gone then fails with an error instead of ending the whole
    // process.
    pipe.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &child, nullptr);
    ::sigaction(SIGPIPE, &pipe, nullptr);
    g_installed = true;
    return 0;
}

int TG_Handlers_Restore(void) {
    if (!g_installed) return 0;
    ::sigaction(SIGCHLD, &g_oldChild, nullptr);
    ::sigaction(SIGPIPE, &g_oldPipe, nullptr);
    g_installed = false;
    return 0;
}

int TG_Message_Set_Verbosity(int level) { return Set(g_verbosity, level); }
int TG_SetPrintFunction(TG_PrintFunction f) { return Set(g_print, f); }
int TG_SetInterruptFunction(TG_InterruptFunction f) { return Set(g_interrupt, f); }
int TG_SetProgressFunction(TG_ProgressFunction f) { return Set(g_progress, f); }

int TG_Domain_Create(TG_Domain* d, int nodes, int edges, int faces, int cells) {
    if (!d || nodes < 0 || faces < 0) return 1;
    // The store pointer is read here, so before the first create it must be null, not
    // uninitialised.
    delete S(d);  // a domain created over an old one replaces it
    d->store = nullptr;
    Store* s = new (std::nothrow) Store;
    if (!s) return 1;
    s->maxNodes = nodes;
    s->maxFaces = faces;
    std::memset(d, 0, sizeof *d);
    d->id = 1;
    d->store = s;
    return 0;
}

int TG_Domain_Delete(TG_Domain* d) {
    if (!d) return 1;
    delete S(d);
    d->store = nullptr;
    d->nodeCount = d->faceCount = d->cellCount = d->firstThread = 0;
    return 0;
}

int TG_Domain_Extract(TG_Domain* d, int id) {
    // TG_Domain_Create gives each domain the id 1, so that is the id to pass.
    if (!S(d) || id != d->id) return 1;
    Refresh(d);
    return 0;
}

int TG_Domain_Report(TG_Domain* d) {
    Store* s = S(d);
    if (!s) return 1;
    Refresh(d);
    char line[160];
    std::snprintf(line, sizeof line, "Domain %d: %d nodes, %d faces, %d cells\n", d->id, d->nodeCount, d->faceCount,
                  d->cellCount);
    // Goes straight to the print callback, so the report appears at any verbosity, even 0.
    Print(line);
    for (const TG_Thread& t : s->threads) {
        std::snprintf(line, sizeof line, "  thread %d (type %d): %d members\n", t.id, t.type, t.count);
        Print(line);
    }
    return 0;
}

int TG_Thread_Initialize(TG_Thread* t) { return Zero(t); }

int TG_Thread_Create(TG_Thread* t, TG_Domain* d) {
    Store* s = S(d);
    // The caller chooses the thread id; it must be positive and new to this domain.
    if (!s || !t || t->id <= 0 || FindThread(*s, t->id)) return 1;
    if (t->type != TG_THREAD_NODES && t->type != TG_THREAD_BOUNDARY && t->type != TG_THREAD_CELLS) return 1;
    TG_Thread rec{t->id, t->type, 0, 0, 0};
    // Links the previous thread to the new one before the vector may move its elements.
    if (!s->threads.empty()) s->threads.back().next = rec.id;
    s->threads.push_back(rec);
    *t = rec;
    return 0;
}

int TG_Thread_Extract(TG_Thread* t, int id, TG_Domain* d) {
    Store* s = S(d);
    TG_Thread* rec = s ? FindThread(*s, id) : nullptr;
    if (!rec || !t) return 1;
    *t = *rec;
    return 0;
}

int TG_Node_Initialize(TG_Node* n) { return Zero(n); }

int TG_Node_Create(TG_Node* n, TG_Thread* t, TG_Domain* d) {
    Store* s = S(d);
    TG_Thread* th = s && t ? FindThread(*s, t->id) : nullptr;
    if (!n || !th || th->type != TG_THREAD_NODES) return 1;
    // Node ids must arrive as 1, 2, 3 and so on, because the rest of the code finds node id at
    // index id - 1. Slots of deleted nodes still count, so ids are not used twice.
    if (n->id != static_cast<int>(s->nodes.size()) + 1 || n->id > s->maxNodes) return 1;
    if (!std::isfinite(n->x) || !std::isfinite(n->y) || !std::isfinite(n->z)) return 1;
    // Append updates the stored thread, which is then copied back so that the caller sees the new
    // first member and count.
    Append(s->nodes, s->nodeThread, *th, *n);
    *t = *th;
    return 0;
}

int TG_Node_Extract(TG_Node* n, int id, TG_Domain* d) {
    Store* s = S(d);
    if (!s || !n || id < 1 || id > static_cast<int>(s->nodes.size()) || s->nodes[id - 1].id == 0) return 1;
    *n = s->nodes[id - 1];
    return 0;
}

int TG_Face_Initialize(TG_Face* f) { return Zero(f); }

int TG_Face_Create(TG_Face* f, TG_Thread* t, TG_Domain* d) {
    Store* s = S(d);
    TG_Thread* th = s && t ? FindThread(*s, t->id) : nullptr;
    // Only triangles are accepted, which is why the face loops elsewhere run over exactly three
    // nodes.
    if (!f || !th || th->type != TG_THREAD_BOUNDARY || f->id <= 0 || f->nodeCount != 3) return 1;
    if (static_cast<int>(s->faces.size()) >= s->maxFaces || s->faceIndex.count(f->id)) return 1;
    for (int k = 0; k < 3; ++k)
        if (f->nodes[k] < 1 || f->nodes[k] > static_cast<int>(s->nodes.size())) return 1;
    TG_Face rec = *f;
    rec.nodes[3] = 0;
    // Neighbouring cells are filled in by meshing; 0 means none, and TG_Mesh_Check depends on that
    // start value.
    rec.cells[0] = rec.cells[1] = 0;
    s->faceIndex[rec.id] = static_cast<int>(s->faces.size());
    Append(s->faces, s->faceThread, *th, rec);
    *t = *th;
    return 0;
}

int TG_Face_Extract(TG_Face* f, int id, TG_Domain* d) {
    Store* s = S(d);
    if (!s || !f) return 1;
    auto it = s->faceIndex.find(id);
    if (it == s->faceIndex.end()) return 1;
    *f = s->faces[it->second];
    return 0;
}

int TG_Cell_Extract(TG_Cell* c, int id, TG_Domain* d) {
    Store* s = S(d);
    if (!s || !c || id < 1 || id > static_cast<int>(s->cells.size())) return 1;
    *c = s->cells[id - 1];
    return 0;
}

int TG_Mesh_Set_Int_Parameter(const char* name, int value) {
    if (!name) return 1;
    std::string n(name);
    if (n == "Add_Interior_Nodes") g_params.addInteriorNodes = value;
    else if (n == "Perturb_Problem_Nodes") g_params.perturbProblemNodes = value;
    else if (n == "Single_Volume") g_params.singleVolume = value;
    else return 1;
    return 0;
}

int TG_Mesh_Set_Real_Parameter(const char* name, double value) {
    if (!name) return 1;
    std::string n(name);
    if (n == "Jiggle_Factor") g_params.jiggleFactor = value;
    else if (n == "Node_Perturbation") g_params.nodePerturbation = value;
    else return 1;
    return 0;
}

int TG_Mesh_Domain(TG_Domain* d, int region, int flags, int lastBoundaryThread) {
    Store* s = S(d);
    // A domain that already has cells cannot be meshed again; it has to be created anew first.
    if (!s || region != 0 || flags != 0 || !s->cells.empty()) return 1;
    s->unmeshed.clear();
    const int nn = static_cast<int>(s->nodes.size());
    std::vector<double> xyz(3 * static_cast<std::size_t>(nn));
    for (int i = 0; i < nn; ++i) std::memcpy(&xyz[3 * i], Xyz(s->nodes[i]), 3 * sizeof(double));
    std::vector<int> tris;
    // Engine triangle i came from faces[triFace[i]]. The two numberings differ as soon as a face
    // is left out.
    std::vector<int> triFace;
    for (std::size_t i = 0; i < s->faces.size(); ++i) {
        if (!IsBoundaryThread(*s, s->faceThread[i], lastBoundaryThread)) continue;
        for (int k = 0; k < 3; ++k) tris.push_back(s->faces[i].nodes[k] - 1);
        triFace.push_back(static_cast<int>(i));
    }
    tetkit::Surface surface;
    surface.nodeCount = nn;
    surface.xyz = xyz.data();
    surface.triangleCount = static_cast<int>(triFace.size());
    surface.triangles = tris.data();
    tetkit::Options o;
    o.interiorNodes = g_params.addInteriorNodes != 0 && !(g_params.nodePerturbation > 0.0);
    o.smoothing = g_params.jiggleFactor > 0.0;
    o.tolerant = g_params.perturbProblemNodes != 0 || g_params.nodePerturbation > 0.0;
    o.singleVolume = g_params.singleVolume != 0;
    if (o.interiorNodes) o.sizeFactor = 1.0;
    o.verbosity = g_verbosity;
    TgHooks hooks;
    tetkit::Result r;
    // Up to this call the store has lost only its old unmeshed list, so a failed run leaves
    // threads, nodes and faces as they were.
    tetkit::Run(surface, o, hooks, r);
    switch (r.status) {
        case tetkit::kOk: break;
        case tetkit::kSurfaceFault:
            // The engine counts nodes from 0, the store's ids from 1.
            for (int i = 0; i < r.fault.nodeCount; ++i) s->unmeshed.push_back(r.fault.nodes[i] + 1);
            std::sort(s->unmeshed.begin(), s->unmeshed.end());
            return 2;
        case tetkit::kInterrupted: return 3;
        case tetkit::kTimedOut: return 4;
        case tetkit::kWorkerDied: return 5;
        case tetkit::kOutOfMemory: throw std::bad_alloc();
        default: return 1;
    }
    // Interior nodes join the first node thread; the cells form a thread of their own.
    TG_Thread* nodeThread = nullptr;
    int nextThread = 1;
    for (TG_Thread& t : s->threads) {
        if (!nodeThread && t.type == TG_THREAD_NODES) nodeThread = &t;
        // Ends one above the highest thread id in use: threads 2 and 7 give 8 for the cells.
        nextThread = std::max(nextThread, t.id + 1);
    }
    if (!nodeThread) return 1;
    // Must come before the cell thread is added, since that may move the threads and leave
    // nodeThread dangling. Node i gets id i + 1, which keeps the rule that an id is its index plus
    // one.
    for (int i = nn; i < r.nodeCount; ++i)
        Append(s->nodes, s->nodeThread, *nodeThread, TG_Node{i + 1, 0, r.xyz[3 * i], r.xyz[3 * i + 1], r.xyz[3 * i + 2]});
    TG_Thread cells{nextThread, TG_THREAD_CELLS, 0, r.tetCount > 0 ? 1 : 0, r.tetCount};
    s->threads.back().next = cells.id;
    s->threads.push_back(cells);
    s->cellThread = cells.id;
    s->cells.resize(r.tetCount);
    std::unordered_map<Triple, int, TripleHash> onFace;
    onFace.reserve(triFace.size() * 2);
    // Maps each boundary triangle to its face, using 0-based node numbers as the engine's
    // tetrahedra do.
    for (std::size_t i = 0; i < triFace.size(); ++i)
        onFace[Key(tris[3 * i], tris[3 * i + 1], tris[3 * i + 2])] = triFace[i];
    for (int c = 0; c < r.tetCount; ++c) {
        TG_Cell& cell = s->cells[c];
        cell.id = c + 1;
        // Cells are linked here directly, not through Append: with 3 cells the links are 2, 3 and
        // 0.
        cell.next = c + 1 < r.tetCount ? c + 2 : 0;
        for (int k = 0; k < 4; ++k) cell.nodes[k] = r.tets[4 * c + k] + 1;
        for (int l = 0; l < 4; ++l) {
            // These are the three corners other than corner l, so the four rounds visit the four
            // sides of the tetrahedron.
            int a = r.tets[4 * c + (l + 1) % 4], b = r.tets[4 * c + (l + 2) % 4], e = r.tets[4 * c + (l + 3) % 4];
            // Nodes from nn on were added by the engine and belong to no boundary face, so the
            // lookup can be skipped.
            if (a >= nn || b >= nn || e >= nn) continue;
            auto it = onFace.find(Key(a, b, e));
            if (it != onFace.end()) {
                TG_Face& f = s->faces[it->second];
                (f.cells[0] == 0 ? f.cells[0] : f.cells[1]) = cell.id;
            }
        }
    }
    // Has to wait until here, because the loops above still read r.xyz and r.tets.
    hooks.m_Arrays.ReleaseAll();
    Refresh(d);
    return 0;
}

int TG_Mesh_Check(TG_Domain* d) {
    Store* s = S(d);
    if (!s || s->cells.empty()) return 1;
    const int nn = static_cast<int>(s->nodes.size());
    for (const TG_Cell& c : s->cells) {
        for (int k = 0; k < 4; ++k)
            if (c.nodes[k] < 1 || c.nodes[k] > nn || s->nodes[c.nodes[k] - 1].id == 0) return 1;
        // Written as a negated comparison so that a NaN volume fails as well as a zero or negative
        // one.
        if (!(tetkit::TetVolume(Xyz(s->nodes[c.nodes[0] - 1]), Xyz(s->nodes[c.nodes[1] - 1]),
                                Xyz(s->nodes[c.nodes[2] - 1]), Xyz(s->nodes[c.nodes[3] - 1])) > 0.0))
            return 1;
    }
    // Each face must border exactly one cell. This covers all faces, so one whose thread was left
    // out by lastBoundaryThread has no cell and fails the check.
    for (const TG_Face& f : s->faces)
        if (f.cells[0] == 0 || f.cells[1] != 0) return 1;
    return 0;
}

}  // extern "C"

// The node and face lists the queries below return (C++ helpers: outside the C linkage block).
namespace {
std::vector<int> Unused(Store& s) {
    std::vector<char> used(s.nodes.size(), 0);
    for (const TG_Cell& c : s.cells)
        for (int k = 0; k < 4; ++k) used[c.nodes[k] - 1] = 1;
    std::vector<int> out;
    // Before meshing every node would look unused, so the answer is empty then;
    // TG_Unused_Node_Delete relies on this to delete nothing.
    if (s.cells.empty()) return out;
    for (std::size_t i = 0; i < s.nodes.size(); ++i)
        if (s.nodes[i].id && !used[i]) out.push_back(static_cast<int>(i) + 1);
    return out;
}
std::vector<int> Free(Store& s) {
    std::vector<char> used(s.nodes.size(), 0);
    for (const TG_Face& f : s.faces)
        for (int k = 0; k < 3; ++k) used[f.nodes[k] - 1] = 1;
    std::vector<int> out;
    for (std::size_t i = 0; i < s.nodes.size(); ++i) {
        bool interior = !s.cells.empty() && static_cast<int>(i) >= s.maxNodes;
        if (s.nodes[i].id && !used[i] && !interior) out.push_back(static_cast<int>(i) + 1);
    }
    return out;
}
// Finds nodes shared by faces of different threads. Each node remembers the thread of the last
// face seen, where 0 means none yet, so faces in threads 3, 3 and 5 mark their common node at the
// third face.
std::vector<int> Multi(Store& s) {
    std::vector<int> thread(s.nodes.size(), 0);
    std::vector<char> multi(s.nodes.size(), 0);
    for (std::size_t i = 0; i < s.faces.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            int& t = thread[s.faces[i].nodes[k] - 1];
            if (t && t != s.faceThread[i]) multi[s.faces[i].nodes[k] - 1] = 1;
            t = s.faceThread[i];
        }
    std::vector<int> out;
    for (std::size_t i = 0; i < s.nodes.size(); ++i)
        if (multi[i]) out.push_back(static_cast<int>(i) + 1);
    return out;
}
// Lists faces whose smallest circumsphere strictly contains a node of a neighbouring face, a
// neighbour being any face that shares a corner. A thread of 0 or less examines all faces.
// Neighbours are taken from every thread, even when only one is examined.
std::vector<int> NonDelaunay(Store& s, int thread) {
    std::vector<std::vector<int>> facesOf(s.nodes.size());
    for (std::size_t i = 0; i < s.faces.size(); ++i)
        for (int k = 0; k < 3; ++k) facesOf[s.faces[i].nodes[k] - 1].push_back(static_cast<int>(i));
    std::vector<int> out;
    for (std::size_t i = 0; i < s.faces.size(); ++i) {
        if (thread > 0 && s.faceThread[i] != thread) continue;
        const TG_Face& f = s.faces[i];
        const double *a = Xyz(s.nodes[f.nodes[0] - 1]), *b = Xyz(s.nodes[f.nodes[1] - 1]),
                     *c = Xyz(s.nodes[f.nodes[2] - 1]);
        // Circumcentre of the triangle in its plane: the centre of its smallest circumsphere.
        double u[3], v[3], n[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = b[k] - a[k];
            v[k] = c[k] - a[k];
        }
        n[0] = u[1] * v[2] - u[2] * v[1];
        n[1] = u[2] * v[0] - u[0] * v[2];
        n[2] = u[0] * v[1] - u[1] * v[0];
        double nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        // A triangle without area has no circumcentre; it is passed over, as is one that gives
        // NaN.
        if (!(nn > 0.0)) continue;
        double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2], vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        // The centre is a + (x cross n) / (2 nn). For a at the origin, b = (2,0,0) and c =
        // (0,2,0), n is (0,0,4), nn is 16 and x is (-8,8,0), which gives the centre (1,1,0) and r2
        // = 2.
        double x[3] = {uu * v[0] - vv * u[0], uu * v[1] - vv * u[1], uu * v[2] - vv * u[2]};
        double centre[3] = {a[0] + (x[1] * n[2] - x[2] * n[1]) / (2 * nn), a[1] + (x[2] * n[0] - x[0] * n[2]) / (2 * nn),
                            a[2] + (x[0] * n[1] - x[1] * n[0]) / (2 * nn)};
        auto dist2 = [&](const double* p) {
            return (p[0] - centre[0]) * (p[0] - centre[0]) + (p[1] - centre[1]) * (p[1] - centre[1]) +
                   (p[2] - centre[2]) * (p[2] - centre[2]);
        };
        double r2 = dist2(a);
        bool bad = false;
        for (int k = 0; k < 3 && !bad; ++k)
            for (int g : facesOf[f.nodes[k] - 1])
                for (int m = 0; m < 3 && !bad; ++m) {
                    int node = s.faces[g].nodes[m];
                    if (node == f.nodes[0] || node == f.nodes[1] || node == f.nodes[2]) continue;
                    // The margin keeps nodes on the sphere itself from counting through rounding.
                    // In the example above, a node at (2,2,0) has squared distance 2 and does not
                    // make the face bad.
                    bad = dist2(Xyz(s.nodes[node - 1])) < r2 * (1.0 - 1e-12);
                }
        if (bad) out.push_back(f.id);
    }
    return out;
}
int Count(const std::vector<int>& v, int* count) {
    if (!count) return 1;
    *count = static_cast<int>(v.size());
    return 0;
}
// The array must hold the whole list; if it is too short nothing is copied, so a caller asks for
// the count first.
int List(const std::vector<int>& v, int* ids, int count) {
    if (!ids || count < static_cast<int>(v.size())) return 1;
    std::copy(v.begin(), v.end(), ids);
    return 0;
}
}  // namespace

extern "C" {

// The unmeshed list is stored by the last run, whereas the other queries below work out their
// lists afresh on each call.
int TG_Unmeshed_Node_Count(int* count, TG_Domain* d) { return S(d) ? Count(S(d)->unmeshed, count) : 1; }
int TG_Unmeshed_Node_List(int* ids, int count, TG_Domain* d) { return S(d) ? List(S(d)->unmeshed, ids, count) : 1; }
int TG_Unused_Node_Count(int* count, TG_Domain* d) { return S(d) ? Count(Unused(*S(d)), count) : 1; }
int TG_Unused_Node_List(int* ids, int count, TG_Domain* d) { return S(d) ? List(Unused(*S(d)), ids, count) : 1; }
int TG_Free_Node_Count(int* count, TG_Domain* d) { return S(d) ? Count(Free(*S(d)), count) : 1; }
int TG_Free_Node_List(int* ids, int count, TG_Domain* d) { return S(d) ? List(Free(*S(d)), ids, count) : 1; }
int TG_Multi_Node_Count(int* count, TG_Domain* d) { return S(d) ? Count(Multi(*S(d)), count) : 1; }
int TG_Multi_Node_List(int* ids, int count, TG_Domain* d) { return S(d) ? List(Multi(*S(d)), ids, count) : 1; }
int TG_NonDelaunay_Face_Count(int* count, int thread, TG_Domain* d) {
    return S(d) ? Count(NonDelaunay(*S(d), thread), count) : 1;
}
int TG_NonDelaunay_Face_List(int* ids, int count, int thread, TG_Domain* d) {
    return S(d) ? List(NonDelaunay(*S(d), thread), ids, count) : 1;
}

int TG_Unused_Node_Delete(int* count, TG_Domain* d) {
    Store* s = S(d);
    if (!s || !count) return 1;
    std::vector<int> unused = Unused(*s);
    for (int id : unused) {
        // Unlink from its thread.
        TG_Thread* t = FindThread(*s, s->nodeThread[id - 1]);
        int next = s->nodes[id - 1].next;
        if (t && t->first == id) {
            t->first = next;
        } else {
            // Finds the predecessor by its link: in a chain 4, 5, 6, removing 5 makes node 4 point
            // to 6. If 6 goes next, node 4 takes over its link in turn.
            for (TG_Node& n : s->nodes)
                if (n.id && n.next == id) n.next = next;
        }
        if (t) --t->count;
        // The slot stays in place with id 0, so the ids of later nodes still match their
        // positions.
        s->nodes[id - 1].id = 0;
    }
    *count = static_cast<int>(unused.size());
    Refresh(d);
    return 0;
}

int TG_Cell_Limits(int measure, int* count, double* min, double* max, double* sum, int thread, TG_Domain* d) {
    Store* s = S(d);
    // Measure 4 selects skewness and 1 volume; other values are refused.
    if (!s || !count || !min || !max || !sum || (measure != 1 && measure != 4)) return 1;
    if (thread != s->cellThread) return 1;
    *count = 0;
    *sum = 0.0;
    // min and max are only widened, never reset, so the caller must give them starting values.
    // count and sum start from 0 in each call.
    for (const TG_Cell& c : s->cells) {
        const double* p[4];
        for (int k = 0; k < 4; ++k) p[k] = Xyz(s->nodes[c.nodes[k] - 1]);
        double v = measure == 4 ? tetkit::TetSkewness(p[0], p[1], p[2], p[3]) : tetkit::TetVolume(p[0], p[1], p[2], p[3]);
        ++*count;
        *sum += v;
        *min = std::min(*min, v);
        *max = std::max(*max, v);
    }
    return 0;
}

namespace {
// Shared by the quality and size queries. As with the cells, min and max carry on from the
// caller's values, so several threads can be combined into one range, while count and sum cover
// this thread alone.
int FaceLimits(bool quality, int* count, double* min, double* max, double* sum, int thread, TG_Domain* d) {
    Store* s = S(d);
    if (!s || !count || !min || !max || !sum || !FindThread(*s, thread)) return 1;
    *count = 0;
    *sum = 0.0;
    for (std::size_t i = 0; i < s->faces.size(); ++i) {
        if (s->faceThread[i] != thread) continue;
        const TG_Face& f = s->faces[i];
        const double *a = Xyz(s->nodes[f.nodes[0] - 1]), *b = Xyz(s->nodes[f.nodes[1] - 1]),
                     *c = Xyz(s->nodes[f.nodes[2] - 1]);
        double v = quality ? tetkit::TriangleSkewness(a, b, c) : tetkit::TriangleArea(a, b, c);
        ++*count;
        *sum += v;
        *min = std::min(*min, v);
        *max = std::max(*max, v);
    }
    return 0;
}
}  // namespace

int TG_Face_Quality_Limits(int* count, double* min, double* max, double* sum, int thread, TG_Domain* d) {
    return FaceLimits(true, count, min, max, sum, thread, d);
}
int TG_Face_Size_Limits(int* count, double* min, double* max, double* sum, int thread, TG_Domain* d) {
    return FaceLimits(false, count, min, max, sum, thread, d);
}

int TG_Write_Nastran_File(TG_Domain* d, const char* fileName) {
    Store* s = S(d);
    if (!s || !fileName) return 1;
    std::FILE* f = std::fopen(fileName, "w");
    if (!f) return 1;
    std::fprintf(f, "BEGIN BULK\n");
    // Seventeen significant digits let a double be read back exactly. The empty field leaves the
    // coordinate system at its default.
    for (const TG_Node& n : s->nodes)
        if (n.id) std::fprintf(f, "GRID,%d,,%.17g,%.17g,%.17g\n", n.id, n.x, n.y, n.z);
    for (std::size_t i = 0; i < s->faces.size(); ++i) {
        const TG_Face& fc = s->faces[i];
        // The thread id is written as the property number, which keeps the grouping of faces in
        // the file.
        std::fprintf(f, "CTRIA3,%d,%d,%d,%d,%d\n", fc.id, s->faceThread[i], fc.nodes[0], fc.nodes[1], fc.nodes[2]);
    }
    for (const TG_Cell& c : s->cells)
        std::fprintf(f, "CTETRA,%d,%d,%d,%d,%d,%d\n", c.id, s->cellThread, c.nodes[0], c.nodes[1], c.nodes[2], c.nodes[3]);
    std::fprintf(f, "ENDDATA\n");
    bool ok = std::ferror(f) == 0;
    // Closing flushes buffered data and can itself fail, for example on a full disk. fclose stands
    // first in the expression so that the file is closed even after an earlier write error.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : 1;
}

}  // extern "C"
