/*
 * Fills a boundary triangle mesh with tetrahedra through the TGrid kit, trying up to three times
 * with stronger settings each time. Each attempt loads the used input nodes and the triangles into
 * a kit domain, runs the mesher and judges the cells; the result methods then walk the domain's
 * threads and translate kit ids back to the caller's numbering. The kit's callbacks take no
 * object, so interrupt, progress and debug state is process-wide and only one run can be under way
 * at a time. Results can be read only while the domain of the last attempt is still held.
 */
#include "tet/impl/tet_FluentMesher.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/uti/uti_InterruptedException.h"
#include "tetkit/TG_Kit.h"

namespace {

// Process-wide state of the one TGrid run under way.
int g_attempt = 1;
// Latched by InterruptCallback and cleared at the start of each attempt, so that CreateTetMesh can
// still see the interrupt after the kit has returned.
bool g_interruptSeen = false;
int g_printDebug = 0;
// Counts restarts seen in the kit's progress reports and is separate from g_attempt; 0 means that
// no key has been reported yet in this attempt.
int g_progressAttempt = 0;
atr_String* g_lastKey = nullptr;
atr_String* g_progressText = nullptr;
int g_lastPercent = 0;

const char* const kInitialText = "Constructing an initial tet mesh using the boundary nodes...";
const char* const kAttemptText = "Constructing an initial tet mesh using the boundary nodes. Attempt %NUM%...";
const char* const kRefineText = "Refining the tet mesh by inserting interior nodes...";

// Creates only what is missing, so GenerateMesh and every progress callback can call it without
// losing the current text.
void CreateProgressTexts() {
    if (!g_lastKey) g_lastKey = new atr_String();
    if (!g_progressText) g_progressText = new atr_String();
}

void DeleteProgressTexts() {
    delete g_lastKey;
    delete g_progressText;
    // Null pointers let the next CreateProgressTexts start afresh.
    g_lastKey = g_progressText = nullptr;
}

// Restores the kit's handlers however the kit call ends.
struct tet_HandlerObj {
    ~tet_HandlerObj() { TG_Handlers_Restore(); }
};

template <class... A>
void Debug(int level, const A&... a) {
    // Level 0 prints nothing, but the arguments are still evaluated at the call.
    if (level) (pnt_debugPrint << ... << a);
}

}  // namespace

tet_FluentMesher::tet_FluentMesher() : m_Unused(new omi_BlkBitVect()) { NewDomain(); }

tet_FluentMesher::~tet_FluentMesher() {
    DeleteDomain();
    delete m_Unused;
}

void tet_FluentMesher::NewDomain() {
    m_Domain = static_cast<TG_Domain*>(mem_Malloc(sizeof(TG_Domain)));
    if (!m_Domain) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
    // With all fields zero there is no first thread, and the node and cell counts are 0, so the
    // result methods find an empty domain before a mesh is made.
    std::memset(m_Domain, 0, sizeof(TG_Domain));
}

void tet_FluentMesher::DeleteDomain() {
    if (!m_Domain) return;
    // The kit has to let go of the domain's contents before the struct that leads to them is
    // freed. The pointer is nulled at the end because CreateTetMesh may drop the domain long
    // before the destructor calls here again.
    TG_Domain_Delete(m_Domain);
    TG_Handlers_Restore();
    mem_Free(m_Domain);
    m_Domain = nullptr;
}

// ----------------------------------------------------------------------------------------------
// Callbacks

void tet_FluentMesher::PrintCallback(const char* text) {
    if (g_printDebug && text) pnt_debugPrint << text;
}

int tet_FluentMesher::InterruptCallback() {
    // Once seen, the interrupt keeps being answered without asking the application again, so the
    // kit gets the same answer until it stops.
    if (g_interruptSeen) return 1;
    if (cmdC_WIP::Get().Interrupted()) {
        g_interruptSeen = true;
        return 1;
    }
    return 0;
}

void tet_FluentMesher::ProgressCallback(const char* key, double percent) {
    CreateProgressTexts();
    double clamped = std::clamp(percent, 0.0, 100.0);
    int p = static_cast<int>(clamped);
    if (key) {
        // A new key starts the count at 1, and a percentage that falls under the same key means
        // the kit began that stage again. Reports of 40, 80 and 10 for tet_InitialProgress leave
        // the count at 2, so the text changes to "Attempt 2".
        if (g_progressAttempt <= 0 || *g_lastKey != key) g_progressAttempt = 1;
        else if (p < g_lastPercent) ++g_progressAttempt;
        *g_lastKey = key;
        if (std::strcmp(key, "tet_InitialProgress") == 0 && g_progressAttempt > 1) {
            *g_progressText = atr_String(kAttemptText).ReplaceNonTranslated("%NUM%", g_progressAttempt);
        } else if (std::strcmp(key, "tet_RefineProgress") == 0) {
            *g_progressText = kRefineText;
        } else if (std::strcmp(key, "tet_InitialProgress") == 0) {
            *g_progressText = kInitialText;
        } else if (std::strcmp(key, "tet_InitialProgress_ExtraAttempt") == 0) {
            *g_progressText = atr_String(kAttemptText).ReplaceNonTranslated("%NUM%", g_progressAttempt);
        } else {
            *g_progressText = "";
        }
    }
    // A null key comes straight here: the percentage moves on under the text of the last key.
    g_lastPercent = p;
    cmdC_WIP::Get().Milestone(*g_progressText, p);
}

// ----------------------------------------------------------------------------------------------
// Generate

bool tet_FluentMesher::Generate(const bme_Mesh* mesh, bool singleVolume) {
    if (!mesh) return false;
    g_attempt = 1;
    // Ends early on success. An interrupt or lack of memory leaves the loop as an exception, so
    // neither is tried again.
    while (!GenerateMesh(mesh, singleVolume)) {
        // A retry needs an empty domain, because BuildDomain creates the same threads and ids
        // again. After the third failure nothing is replaced, and the result methods see whatever
        // CreateTetMesh left.
        if (g_attempt < 3 && m_Domain) {
            DeleteDomain();
            NewDomain();
        }
        if (++g_attempt > 3) return false;
    }
    return true;
}

bool tet_FluentMesher::GenerateMesh(const bme_Mesh* mesh, bool singleVolume) {
    const int debug = m_DebugLevel;
    g_interruptSeen = false;
    g_progressAttempt = 0;
    // PrintCallback has no object to ask, so it reads this copy of the level.
    g_printDebug = debug;
    TG_Initialize();
    TG_Handlers_Install();
    TG_Message_Set_Verbosity(0);
    CreateProgressTexts();
    TG_SetPrintFunction(PrintCallback);
    TG_SetInterruptFunction(InterruptCallback);
    TG_SetProgressFunction(ProgressCallback);
    cmdC_WIP::Get().Milestone(atr_String(""));
    // The domain is missing when an earlier run on this object ended in an interrupt or in a third
    // failure that dropped it.
    if (!m_Domain) NewDomain();

    Debug(debug, "\nStart building mesh domain...\n");
    if (!BuildDomain(mesh)) return false;
    if (debug == 30) {
        Debug(debug, "\n\nStart writing the boundary mesh...\n");
        TG_Write_Nastran_File(m_Domain, "boundary_mesh.nas");
        TG_Domain_Report(m_Domain);
    }
    // From level 20 up, a kit call that fails while checking or reporting also fails the attempt,
    // so debugging can change the outcome and not just the output.
    if (debug > 19) {
        Debug(debug, "\n\nStart checking boundary mesh...\n");
        if (!CheckBoundary()) return false;
    }
    Debug(debug, "\n\nStart creating tet mesh.  Attempt ", g_attempt, ".....\n");
    if (!CreateTetMesh(singleVolume)) return false;
    if (debug > 19) {
        Debug(debug, "\n\nStart printing mesh quality...\n");
        if (!QualityReports()) return false;
        Debug(debug, "\n\nStart checking the mesh...\n");
        if (TG_Mesh_Check(m_Domain) != 0) return false;
    }
    int unused = 0;
    // Deleted before the extraction below, so that the counts read by NumNodes and NumElems are
    // fetched afterwards.
    if (TG_Unused_Node_Count(&unused, m_Domain) == 0 && unused > 0) {
        Debug(debug, "\nFound ", unused, " unused nodes in tet mesh! Deleting...");
        TG_Unused_Node_Delete(&unused, m_Domain);
    }
    if (debug == 30) {
        Debug(debug, "\n\nStart writing the tet mesh...\n");
        TG_Write_Nastran_File(m_Domain, "tet_mesh.nas");
    }
    if (TG_Domain_Extract(m_Domain, m_Domain->id) != 0) return false;
    if (NumNodes() == 0 || NumElems() == 0) {
        Debug(debug, "Mesh Error: no nodes, or no elements\n");
        return false;
    }
    DeleteProgressTexts();
    cmdC_WIP::Get().Milestone(atr_String(""));
    return true;
}

bool tet_FluentMesher::BuildDomain(const bme_Mesh* mesh) {
    const int debug = m_DebugLevel;
    const int n = static_cast<int>(mesh->GetNumNodes());
    const int t = static_cast<int>(mesh->GetNumElems());
    // While this is -1 no boundary thread passes the id tests in QualityReports and
    // ComputeFaceCodes; it becomes 2 only when all faces are in.
    m_LastBoundaryThread = -1;
    m_NumUnused = MarkUnusedNodes(*mesh, *m_Unused);
    Debug(debug, "Num boundary nodes = ", n);
    if (m_NumUnused > 0) Debug(debug, "  (", m_NumUnused, " unused)");
    Debug(debug, "\nNum boundary faces = ", t, "\n");
    // Unused input nodes are kept out of the kit, so the domain is created for the used ones only.
    if (TG_Domain_Create(m_Domain, n - m_NumUnused, 0, t, 0) != 0) return false;

    TG_Thread nodes;
    TG_Thread_Initialize(&nodes);
    nodes.id = 1;
    nodes.type = TG_THREAD_NODES;
    if (TG_Thread_Create(&nodes, m_Domain) != 0) return false;
    m_UsedInputs.clear();
    // Kit id by input node, with 0 for a node that is not in the kit.
    std::vector<int> kitOf(static_cast<std::size_t>(n), 0);
    const bme_NodeData& nd = mesh->GetNodeData();
    for (int i = 0; i < n; ++i) {
        if (m_Unused->Test(i)) continue;
        float x, y, z;
        nd.GetNodalCoord(static_cast<unsigned>(i), x, y, z);
        TG_Node node;
        TG_Node_Initialize(&node);
        // Kit ids run from 1 without gaps over the used nodes, and m_UsedInputs[id - 1] leads back
        // to the input. With five nodes of which node 2 is unused, m_UsedInputs becomes 0, 1, 3, 4
        // and kitOf becomes 1, 2, 0, 3, 4.
        m_UsedInputs.push_back(i);
        node.id = static_cast<int>(m_UsedInputs.size());
        node.x = x;
        node.y = y;
        node.z = z;
        kitOf[i] = node.id;
        if (TG_Node_Create(&node, &nodes, m_Domain) != 0) return false;
    }
    TG_Thread faces;
    TG_Thread_Initialize(&faces);
    faces.id = 2;
    faces.type = TG_THREAD_BOUNDARY;
    if (TG_Thread_Create(&faces, m_Domain) != 0) return false;
    bool ok = true;
    ForEachTriangle(*mesh, [&](unsigned element, const int* v, unsigned) {
        // The walk over the triangles is not stopped from in here, so after a failure the
        // remaining ones are passed over and the first error is kept.
        if (!ok) return;
        TG_Face face;
        TG_Face_Initialize(&face);
        // The face id carries the element index plus one; ComputeFaceCodes relies on this to place
        // its results.
        face.id = static_cast<int>(element) + 1;
        face.nodeCount = 3;
        // A corner out of range is given 0, an id no node has here, instead of being read past the
        // end of kitOf.
        for (int k = 0; k < 3; ++k) face.nodes[k] = v[k] >= 0 && v[k] < n ? kitOf[v[k]] : 0;
        ok = TG_Face_Create(&face, &faces, m_Domain) == 0;
    });
    if (!ok) return false;
    m_LastBoundaryThread = 2;
    return true;
}

namespace {
// Returns false only when a kit call fails. Nodes that are found are printed and still give true,
// so the findings of CheckBoundary do not stop the run.
bool PrintList(int debug, int (*count)(int*, TG_Domain*), int (*list)(int*, int, TG_Domain*), TG_Domain* d,
               const char* head, const char* tail) {
    int n = 0;
    if (count(&n, d) != 0) return false;
    if (n == 0) return true;
    std::vector<int> ids(static_cast<std::size_t>(n));
    if (list(ids.data(), n, d) != 0) return false;
    Debug(debug, head, n, tail);
    for (int id : ids) Debug(debug, "\t", id);
    Debug(debug, "\n");
    return true;
}
}  // namespace

bool tet_FluentMesher::CheckBoundary() {
    const int debug = m_DebugLevel;
    // The struct is refreshed first, because BuildDomain has added threads since it was created.
    if (TG_Domain_Extract(m_Domain, m_Domain->id) != 0) return false;
    if (!QualityReports()) return false;
    Debug(debug, "\n");
    int n = 0;
    if (TG_NonDelaunay_Face_Count(&n, 0, m_Domain) != 0) return false;
    if (n > 0) {
        std::vector<int> ids(static_cast<std::size_t>(n));
        if (TG_NonDelaunay_Face_List(ids.data(), n, 0, m_Domain) != 0) return false;
        Debug(debug, n, " non-Delaunay boundary faces:");
        for (int id : ids) Debug(debug, "\t", id);
        Debug(debug, "\n");
    }
    return PrintList(debug, TG_Free_Node_Count, TG_Free_Node_List, m_Domain, "\nMESH ERROR: ",
                     " mem_Free boundary nodes:") &&
           PrintList(debug, TG_Multi_Node_Count, TG_Multi_Node_List, m_Domain, "\nMESH WARNING: ",
                     " multi boundary nodes:") &&
           PrintList(debug, TG_Unused_Node_Count, TG_Unused_Node_List, m_Domain, "\nMESH ERROR: ",
                     " unused boundary nodes:");
}

bool tet_FluentMesher::CreateTetMesh(bool singleVolume) {
    const int debug = m_DebugLevel;
    TG_Mesh_Set_Int_Parameter("Add_Interior_Nodes", 1);
    TG_Mesh_Set_Real_Parameter("Jiggle_Factor", 0.01);
    // The settings build up: the second attempt perturbs problem nodes, and the third does so too
    // and sets the perturbation size as well.
    if (g_attempt >= 2) TG_Mesh_Set_Int_Parameter("Perturb_Problem_Nodes", 1);
    if (g_attempt >= 3) TG_Mesh_Set_Real_Parameter("Node_Perturbation", 1.0);
    if (TG_Mesh_Set_Int_Parameter("Single_Volume", singleVolume ? 1 : 0) != 0) return false;

    int result = 1;
    {
        // Lives only in this block, so the kit's handlers are restored after a normal return and
        // also when an exception leaves it. The installation after the block puts them back for
        // the kit calls that follow.
        tet_HandlerObj handlers;
        if (std::getenv("ZELVAR_TEST_TET_FAILURE")) {
            // The simulated failure uses 2, which differs from the 1 of a caught exception: the
            // third attempt then keeps its domain. Every attempt fails, so Generate returns false,
            // but the message is printed once.
            result = 2;
            if (g_attempt == 1)
                cmdC_WIP::Get().Print(atr_String("\n ** Simulating failure of FLUENT TGRID tet mesher ** \n"));
        } else {
            try {
                result = TG_Mesh_Domain(m_Domain, 0, 0, 2);
            } catch (const std::bad_alloc&) {
                // The standard exception is turned into the application's own, so callers have one
                // kind of out-of-memory error to handle.
                nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
            } catch (const nex_OutOfMemoryException&) {
                // Has to stand before the catch-all, which would otherwise turn lack of memory
                // into an ordinary failed attempt and a retry.
                throw;
            } catch (...) {
                result = 1;
                Debug(debug, "\n\nERROR: Caught exception from TGrid! ");
            }
        }
    }
    TG_Handlers_Install();
    // Tested before the result, so that a run that was broken off is reported as interrupted
    // whatever code the kit gave. The domain is dropped first because the throw leaves this
    // method.
    if (g_interruptSeen) {
        DeleteDomain();
        uti_InterruptedException(2).Throw(__FILE__, __LINE__);
    }
    if (result != 0) {
        // No attempt follows the third, so the domain is dropped here and the result methods then
        // report nothing. Earlier attempts leave it to Generate, which replaces it.
        if (g_attempt == 3 && result != 2) {
            DeleteDomain();
            Debug(debug, "\n\nERROR: Tet mesher exited abnormally with code ", result);
        } else if (debug) {
            Debug(debug, "\n\nERROR: The tet mesher has failed.\n\n ");
            int* failed = nullptr;
            int count = GetFailedBoundaryNodes(failed);
            if (count > 0) {
                Debug(debug, count, " unmeshed boundary nodes (labels):");
                for (int i = 0; i < count; ++i) Debug(debug, "\t", failed[i] + 1);
            }
            // GetFailedBoundaryNodes allocates the list and hands it over, so it is freed here.
            mem_Free(failed);
        }
        return false;
    }
    // Poor quality fails the first two attempts and leads to a retry; the third mesh is accepted
    // even if its quality is poor.
    return QualityCheck() || g_attempt > 2;
}

namespace {
// The cell threads of the domain that have cells.
std::vector<int> CellThreads(TG_Domain* d) {
    std::vector<int> ids;
    for (int id = d->firstThread; id;) {
        TG_Thread t;
        // A thread that cannot be read ends the walk, and the threads gathered so far are
        // returned. Threads are linked by id, with 0 after the last.
        if (TG_Thread_Extract(&t, id, d) != 0) break;
        // Threads without cells are left out, which also keeps the count in QualityCheck's average
        // from being zero.
        if (t.type == TG_THREAD_CELLS && t.count > 0) ids.push_back(t.id);
        id = t.next;
    }
    return ids;
}
}  // namespace

bool tet_FluentMesher::QualityCheck() {
    if (TG_Domain_Extract(m_Domain, m_Domain->id) != 0) return false;
    for (int id : CellThreads(m_Domain)) {
        int count = 0;
        double lo = 1e10, hi = -1e10, sum = 0;
        if (TG_Cell_Limits(4, &count, &lo, &hi, &sum, id, m_Domain) != 0) return false;
        // The worst cell decides, higher being worse: one cell at 0.99999999995 fails the whole
        // mesh, while a mesh whose upper limit is 0.98 passes.
        if (hi > 0.9999999999) {
            Debug(m_DebugLevel, "Cell quality for thread ", id, ": ", count, " cells; lower ", lo, ", upper ", hi,
                  ", average ", sum / count, "\n", "\nThe tet quality is too poor.\n\n");
            return false;
        }
    }
    return true;
}

bool tet_FluentMesher::QualityReports() {
    const int debug = m_DebugLevel;
    if (TG_Domain_Extract(m_Domain, m_Domain->id) != 0) return false;
    for (int id = m_Domain->firstThread; id;) {
        TG_Thread t;
        if (TG_Thread_Extract(&t, id, m_Domain) != 0) return false;
        // Only the thread of input triangles is reported; boundary threads with an id above it are
        // passed over.
        if (t.type == TG_THREAD_BOUNDARY && t.id <= m_LastBoundaryThread) {
            int count = 0;
            double lo = 1e10, hi = -1e10, sum = 0;
            if (TG_Face_Quality_Limits(&count, &lo, &hi, &sum, t.id, m_Domain) != 0) return false;
            Debug(debug, "Face quality for thread ", t.id, ": ", count, " faces; lower ", lo, ", upper ", hi,
                  ", average ", count ? sum / count : 0.0, "\n");
            // Set back because the quality call has just written to these variables.
            lo = 1e10, hi = -1e10, sum = 0;
            if (TG_Face_Size_Limits(&count, &lo, &hi, &sum, t.id, m_Domain) != 0) return false;
            Debug(debug, "Face size: ", count, " faces; lower ", lo, ", upper ", hi, ", average ",
                  count ? sum / count : 0.0, "\n\n");
        } else if (t.type == TG_THREAD_CELLS && t.count > 0) {
            // Measure 4 is reported as quality, the same one QualityCheck judges by, and measure 1
            // as size.
            for (int measure : {4, 1}) {
                int count = 0;
                double lo = 1e10, hi = -1e10, sum = 0;
                if (TG_Cell_Limits(measure, &count, &lo, &hi, &sum, t.id, m_Domain) != 0) return false;
                if (measure == 4)
                    Debug(debug, "Cell quality for thread ", t.id, ": ", count, " cells; lower ", lo, ", upper ", hi,
                          ", average ", sum / count, "\n");
                else
                    Debug(debug, "Cell size: ", count, " cells; lower ", lo, ", upper ", hi, ", average ",
                          sum / count, "\n");
            }
        }
        id = t.next;
    }
    return true;
}

// ----------------------------------------------------------------------------------------------
// Results

int tet_FluentMesher::OutputIndex(int kitId) const {
    const int used = static_cast<int>(m_UsedInputs.size());
    // Nodes that came from the input get their old index back; later ids belong to nodes the
    // mesher added and follow after all input nodes, unused ones included. With five inputs of
    // which node 2 is unused, kit id 3 gives 3 and kit id 5, the first new node, gives 5 - 1 + 1 =
    // 5.
    if (kitId >= 1 && kitId <= used) return m_UsedInputs[kitId - 1];
    return kitId - 1 + m_NumUnused;
}

// Unused input nodes are added back, because the output numbering keeps their places.
int tet_FluentMesher::NumNodes() const { return m_Domain ? m_Domain->nodeCount + m_NumUnused : 0; }

int tet_FluentMesher::NumElems() const { return m_Domain ? m_Domain->cellCount : 0; }

bool tet_FluentMesher::GetNodeCoords(float* x, float* y, float* z) const {
    // The arrays must hold NumNodes() entries each. Places of unused input nodes are not written
    // and keep what the caller put there.
    if (!x || !y || !z || !m_Domain) return false;
    const int total = NumNodes();
    for (int tid = m_Domain->firstThread; tid;) {
        TG_Thread t;
        if (TG_Thread_Extract(&t, tid, m_Domain) != 0) return false;
        if (t.type == TG_THREAD_NODES) {
            for (int id = t.first; id;) {
                TG_Node n;
                if (TG_Node_Extract(&n, id, m_Domain) != 0) return false;
                int out = OutputIndex(n.id);
                // Both the kit id and the translated index are checked before writing, so an
                // unexpected id ends the call instead of running past the arrays.
                if (n.id > total || out < 0 || out >= total) {
                    Debug(m_DebugLevel, "Mesh Error: node Id > number of nodes\n");
                    return false;
                }
                x[out] = static_cast<float>(n.x);
                y[out] = static_cast<float>(n.y);
                z[out] = static_cast<float>(n.z);
                id = n.next;
            }
        }
        tid = t.next;
    }
    return true;
}

bool tet_FluentMesher::GetConnectivity(int** rows) const {
    // The caller provides NumElems() rows of four ints; a row's place is the cell's kit id less
    // one. On a false return some rows may already be filled.
    if (!rows || !m_Domain) return false;
    const int count = NumElems();
    for (int tid = m_Domain->firstThread; tid;) {
        TG_Thread t;
        if (TG_Thread_Extract(&t, tid, m_Domain) != 0) return false;
        if (t.type == TG_THREAD_CELLS) {
            for (int id = t.first; id;) {
                TG_Cell c;
                if (TG_Cell_Extract(&c, id, m_Domain) != 0) return false;
                if (c.id < 1 || c.id > count) return false;
                for (int k = 0; k < 4; ++k) rows[c.id - 1][k] = OutputIndex(c.nodes[k]);
                id = c.next;
            }
        }
        tid = t.next;
    }
    return true;
}

bool tet_FluentMesher::ComputeFaceCodes(int numTriangles, int* tets, signed char* codes) const {
    if (!tets || !codes || !m_Domain) return false;
    // For a cell with nodes 10, 11, 12, 13 and a triangle 10, 11, 13 the first node off the
    // triangle is 12, at place 2, so the code is 2.
    static const signed char kCode[4] = {3, 4, 2, 1};  // by the first cell node not on the triangle
    for (int tid = m_Domain->firstThread; tid;) {
        TG_Thread t;
        if (TG_Thread_Extract(&t, tid, m_Domain) != 0) return false;
        if (t.type == TG_THREAD_BOUNDARY && t.id <= m_LastBoundaryThread) {
            for (int id = t.first; id;) {
                TG_Face f;
                if (TG_Face_Extract(&f, id, m_Domain) != 0) return false;
                if (f.id < 1 || f.id > numTriangles) return false;
                const int at = f.id - 1;
                // The first side that has a cell is taken, so a triangle between two cells is
                // reported for cells[0] only.
                int cell = f.cells[0] ? f.cells[0] : f.cells[1];
                if (!cell) {
                    tets[at] = -1;
                    codes[at] = -1;
                    Debug(m_DebugLevel, "Warning in ComputeFaceCodes: a boundary triangle has no adjacent cells.\n");
                } else {
                    TG_Cell c;
                    if (TG_Cell_Extract(&c, cell, m_Domain) != 0) return false;
                    tets[at] = cell - 1;
                    // Stays -1 if all four cell nodes are found on the triangle.
                    codes[at] = -1;
                    for (int k = 0; k < 4; ++k) {
                        if (c.nodes[k] != f.nodes[0] && c.nodes[k] != f.nodes[1] && c.nodes[k] != f.nodes[2]) {
                            codes[at] = kCode[k];
                            break;
                        }
                    }
                }
                id = f.next;
            }
        }
        tid = t.next;
    }
    return true;
}

int tet_FluentMesher::GetTriElems(int**& rows) const {
    // Set before any return, so the caller gets null whenever the count is 0.
    rows = nullptr;
    if (!m_Domain) return 0;
    std::vector<TG_Face> bare;
    for (int tid = m_Domain->firstThread; tid;) {
        TG_Thread t;
        if (TG_Thread_Extract(&t, tid, m_Domain) != 0) break;
        // Unlike ComputeFaceCodes, this takes in boundary threads of any id.
        if (t.type == TG_THREAD_BOUNDARY) {
            for (int id = t.first; id;) {
                TG_Face f;
                if (TG_Face_Extract(&f, id, m_Domain) != 0) break;
                // A triangle with no cell on either side was not reached by the mesh.
                if (!f.cells[0] && !f.cells[1]) bare.push_back(f);
                id = f.next;
            }
        }
        tid = t.next;
    }
    if (bare.empty()) return 0;
    // The caller owns the array and each row in it, and has to release both with mem_Free.
    rows = static_cast<int**>(mem_Malloc(sizeof(int*) * bare.size()));
    if (!rows) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
    for (std::size_t i = 0; i < bare.size(); ++i) {
        rows[i] = static_cast<int*>(mem_Malloc(3 * sizeof(int)));
        if (!rows[i]) {
            // Rows made so far are released before the throw, and the caller's pointer is nulled
            // so that it does not lead to freed memory.
            for (std::size_t j = 0; j < i; ++j) mem_Free(rows[j]);
            mem_Free(rows);
            rows = nullptr;
            nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
        }
        for (int k = 0; k < 3; ++k) {
            TG_Node n;
            // A corner the kit cannot extract is marked -1, and the triangle is still returned.
            rows[i][k] = TG_Node_Extract(&n, bare[i].nodes[k], m_Domain) == 0 ? OutputIndex(n.id) : -1;
        }
    }
    return static_cast<int>(bare.size());
}

int tet_FluentMesher::GetFailedBoundaryNodes(int*& nodes) const {
    nodes = nullptr;
    if (!m_Domain) return 0;
    int n = 0;
    // A kit failure and an empty list both give 0 with a null pointer, so the caller cannot tell
    // them apart.
    if (TG_Unmeshed_Node_Count(&n, m_Domain) != 0 || n <= 0) return 0;
    std::vector<int> ids(static_cast<std::size_t>(n));
    if (TG_Unmeshed_Node_List(ids.data(), n, m_Domain) != 0) return 0;
    std::sort(ids.begin(), ids.end());
    // Allocated with mem_Malloc because the caller takes it over, while the vector only serves for
    // sorting.
    nodes = static_cast<int*>(mem_Malloc(sizeof(int) * ids.size()));
    if (!nodes) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
    for (int i = 0; i < n; ++i) nodes[i] = ids[i] - 1;
    return n;
}
