#pragma once
// The TGrid tetrahedral mesher kit: a domain of nodes, boundary faces and (after meshing) cells,
// organised in threads, meshed by the engine of tetkit_Engine.h (TetGen in a worker process).
//
// Records are fixed-size and allocated by the caller; the kit fills them. Ids are 1-based; a
// next link of 0 ends a thread's list. Every function returns 0 on success and a non-zero
// value on failure unless told otherwise.
//
// Threads: the caller creates a node thread (type TG_THREAD_NODES) and one or more boundary
// face threads (type TG_THREAD_BOUNDARY). Meshing adds the interior nodes to the first node
// thread and creates a cell thread (type TG_THREAD_CELLS) with the next free thread id; each
// boundary face then names the cell on it (cells[0]; cells[1] stays 0).
//
// Parameters (TG_Mesh_Set_Int_Parameter / _Real_Parameter; TG_Initialize restores the
// defaults; an unknown name gives 1):
//   "Add_Interior_Nodes"     int, default 1: 1 fills the interior with nodes about as far apart
//                            as the boundary nodes (TetGen a, the volume of the regular
//                            tetrahedron on the mean boundary edge) and refines for quality
//                            (TetGen q1.414/18); 0 gives the boundary-constrained mesh only.
//   "Jiggle_Factor"          real, default 0.01: above 0 the optimisation also moves (smooths)
//                            interior nodes (TetGen O7/7); 0 optimises by flips only (O7/3).
//   "Perturb_Problem_Nodes"  int, default 0: 1 selects the tolerant settings (TetGen M, q2.0
//                            with no dihedral bound, O9/7).
//   "Node_Perturbation"      real, default 0: above 0 the tolerant settings without quality
//                            refinement (no q): the boundary-constrained mesh, optimised.
//   "Single_Volume"          int, default 0: 1 requires the boundary to enclose one connected
//                            volume (a second solid makes TG_Mesh_Domain fail with 1).
// Boundary nodes never move: the boundary is kept as given (TetGen p, Y).
//
// TG_Mesh_Domain results: 0 meshed; 2 the boundary is not a closed manifold surface (open or
// over-shared edge, flat triangle, repeated node, node with several fans, self-intersection):
// the nodes at the fault are the unmeshed boundary nodes; 3 interrupted by the interrupt
// function; 4 time limit exceeded; 5 the worker process died; 1 any other failure. Memory
// exhaustion throws std::bad_alloc.
//
// Quality measures (TG_Cell_Limits): 1 the cell volume, 4 the skewness in [0, 1] (0 for a
// regular tetrahedron, 1 for a flat one). TG_Face_Quality_Limits gives the triangle skewness,
// TG_Face_Size_Limits the area.

#ifdef __cplusplus
extern "C" {
#endif

enum { TG_THREAD_CELLS = 1, TG_THREAD_NODES = 4, TG_THREAD_BOUNDARY = 6 };

typedef struct TG_Domain {
    int id;
    int nodeCount;
    int faceCount;
    int cellCount;
    int firstThread;  // id of the first thread, 0 when none
    void* store;      // the kit's own
} TG_Domain;

typedef struct TG_Thread {
    int id;
    int type;
    int next;   // next thread id, 0 at the end
    int first;  // first member id, 0 when empty
    int count;
} TG_Thread;

typedef struct TG_Node {
    int id;
    int next;
    double x, y, z;
} TG_Node;

typedef struct TG_Face {
    int id;
    int next;
    int nodeCount;
    int nodes[4];
    int cells[2];  // adjacent cell ids, 0 for none
} TG_Face;

typedef struct TG_Cell {
    int id;
    int next;
    int nodes[4];
} TG_Cell;

typedef void (*TG_PrintFunction)(const char* text);
typedef int (*TG_InterruptFunction)(void);  // 1 to stop
typedef void (*TG_ProgressFunction)(const char* key, double percent);

int TG_Initialize(void);
// Install: the process state a run needs (default SIGCHLD disposition, SIGPIPE ignored); the
// previous state is kept. Restore puts back exactly what Install changed. Installing twice
// keeps the first saved state; restoring without an install does nothing.
int TG_Handlers_Install(void);
int TG_Handlers_Restore(void);
int TG_Message_Set_Verbosity(int level);
int TG_SetPrintFunction(TG_PrintFunction f);
int TG_SetInterruptFunction(TG_InterruptFunction f);
// Keys: "tet_InitialProgress" (the boundary-constrained mesh) and "tet_RefineProgress" (interior
// nodes and optimisation), each from 0 to 100.
int TG_SetProgressFunction(TG_ProgressFunction f);

// An empty domain with room for the given node and face counts (edges and cells: 0, unused).
int TG_Domain_Create(TG_Domain* domain, int nodes, int edges, int faces, int cells);
int TG_Domain_Delete(TG_Domain* domain);
int TG_Domain_Extract(TG_Domain* domain, int id);
int TG_Domain_Report(TG_Domain* domain);

int TG_Thread_Initialize(TG_Thread* thread);
int TG_Thread_Create(TG_Thread* thread, TG_Domain* domain);
int TG_Thread_Extract(TG_Thread* thread, int id, TG_Domain* domain);
int TG_Node_Initialize(TG_Node* node);
int TG_Node_Create(TG_Node* node, TG_Thread* thread, TG_Domain* domain);
int TG_Node_Extract(TG_Node* node, int id, TG_Domain* domain);
int TG_Face_Initialize(TG_Face* face);
int TG_Face_Create(TG_Face* face, TG_Thread* thread, TG_Domain* domain);
int TG_Face_Extract(TG_Face* face, int id, TG_Domain* domain);
int TG_Cell_Extract(TG_Cell* cell, int id, TG_Domain* domain);

int TG_Mesh_Set_Int_Parameter(const char* name, int value);
int TG_Mesh_Set_Real_Parameter(const char* name, double value);
// Meshes the region bounded by the faces of the boundary threads with ids up to
// lastBoundaryThread (0: every face thread). region and flags must be 0.
int TG_Mesh_Domain(TG_Domain* domain, int region, int flags, int lastBoundaryThread);
// 0 when every cell has positive volume and every boundary face exactly one cell.
int TG_Mesh_Check(TG_Domain* domain);

int TG_Unmeshed_Node_Count(int* count, TG_Domain* domain);
int TG_Unmeshed_Node_List(int* ids, int count, TG_Domain* domain);
int TG_Unused_Node_Count(int* count, TG_Domain* domain);  // nodes no cell uses (after meshing)
int TG_Unused_Node_List(int* ids, int count, TG_Domain* domain);
int TG_Unused_Node_Delete(int* count, TG_Domain* domain);
int TG_Free_Node_Count(int* count, TG_Domain* domain);  // nodes no boundary face uses
int TG_Free_Node_List(int* ids, int count, TG_Domain* domain);
int TG_Multi_Node_Count(int* count, TG_Domain* domain);  // nodes on faces of several threads
int TG_Multi_Node_List(int* ids, int count, TG_Domain* domain);
// Boundary faces whose smallest enclosing sphere holds another node of a nearby face, so that
// the Delaunay mesh of the nodes would not contain them (thread 0: every boundary thread).
int TG_NonDelaunay_Face_Count(int* count, int thread, TG_Domain* domain);
int TG_NonDelaunay_Face_List(int* ids, int count, int thread, TG_Domain* domain);

// Count, extremes and sum over a thread; min and max are lowered/raised from the values passed.
int TG_Cell_Limits(int measure, int* count, double* min, double* max, double* sum, int thread,
                   TG_Domain* domain);
int TG_Face_Quality_Limits(int* count, double* min, double* max, double* sum, int thread,
                           TG_Domain* domain);
int TG_Face_Size_Limits(int* count, double* min, double* max, double* sum, int thread,
                        TG_Domain* domain);

// NASTRAN bulk data (GRID, CTRIA3, CTETRA) in free field format.
int TG_Write_Nastran_File(TG_Domain* domain, const char* fileName);

#ifdef __cplusplus
}
#endif
