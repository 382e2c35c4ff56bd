#pragma once
// The GHS3D tetrahedral mesher kit: one entry, GHS_GENTETMESH, meshing the region bounded by a
// closed triangle surface with the engine of tetkit_Engine.h (TetGen in a worker process).
//
// The kit works only through functions of the program that calls it (declared below, defined
// by the program): all the memory it uses in the calling process comes from ghs_AllocateArray
// and goes back through ghs_FreeArray (a failed allocation ends the run with -2); it reports its
// phases through ghs_ReportPhase ("phase_1" boundary nodes, "phase_2" boundary triangles,
// "phase_3" interior nodes, "phase_4" optimisation, "phase_6" cleaning and copying), polls
// ghs_CheckInterrupt while it waits (an interrupt ends the run with -8) and calls ghs_FatalStop
// on an internal fault (the worker died, or its mesh failed the kit's checks); when
// ghs_FatalStop returns, the result is -3.
//
// Arguments, all by address:
//   triangles      in      3 node numbers (1-based) per boundary triangle
//   triangleCount  in
//   coordinates    in/out  3 floats per node, room for nodeLimit nodes; the boundary nodes
//                          first; the kit appends its interior nodes (boundary entries kept)
//   nodeSizes      in      nodeLimit floats (may be null): the size the interior is meant to
//                          reach at each boundary node, 0 where none is given
//   nodeCount      in/out  the boundary nodes given; on success the total
//   size           in      the interior size: tetrahedra are no larger than the regular one
//                          whose edge is size x the larger of the mean boundary edge and the
//                          largest of the boundary nodes' sizes (TetGen a); near small
//                          boundary triangles the quality refinement grades them down
//   nodeLimit      in/out  nodes the coordinates have room for; raised to the need (2000)
//   tetLimit       in/out  tetrahedra the tetrahedra have room for; raised to the need (4000)
//   recovery       in      1 selects the tolerant settings (TetGen M, q2.0 with no dihedral
//                          bound, O9/7, o/140) in place of the standard ones (q1.414/18,
//                          O7/7, o/140)
//   verbosity      in      above 1 the kit's progress lines go to standard error
//   tetrahedra     out     4 node numbers (1-based) per tetrahedron, room for tetLimit
//   tetCount       out
//   report         out     6 ints: node numbers (1-based) describing a surface fault, in this
//                          order single nodes, edges (pairs), triangles (triples); 0 unused
//   result         out     0 success; -2 out of memory; -3 internal fault; -8 interrupted;
//                          1003 more boundary nodes than nodeLimit (nodeLimit raised);
//                          2000 nodes over the limit; 4000 tetrahedra over the limit;
//                          4002 both (limits raised to what the mesh needs); 3108 is never
//                          given; surface faults: 1000 flat triangle (triangle), 1001 open or
//                          over-shared edge (edge), 3104 an edge crossing a triangle (edge,
//                          triangle), 3105 a node on a triangle or on another node (node,
//                          triangle), 3106 triangles overlapping in one plane (edge, triangle),
//                          3107 a node with several fans of triangles (node, edge);
//                          5000 the surface encloses no volume; 5001 time limit exceeded;
//                          5002 TetGen gave up; 5003 bad input.
// Nothing is ever written past nodeLimit nodes or tetLimit tetrahedra.

#ifdef __cplusplus
extern "C" {
#endif

void GHS_GENTETMESH(int* triangles, int* triangleCount, float* coordinates, float* nodeSizes, int* nodeCount,
                    float* size, unsigned* nodeLimit, unsigned* tetLimit, int* recovery, int* verbosity,
                    int* tetrahedra, int* tetCount, int* report, int* result);

// Raised by the program's allocation function when it could not give memory: the run ends
// with -2. Cleared when a run starts.
void GHS_RaiseMemoryFailure(void);

// The program's functions the kit calls (every number by address, names with their length).
void ghs_AllocateArray(int** array, int* count, const char* name, int nameLength);
void ghs_FreeArray(const char* name, int nameLength);
void ghs_SetKitVerbosity(int* verbosity);
void ghs_CleanUpMemory(void);
int ghs_CheckInterrupt(int* interrupted);
void ghs_ReportPhase(const char* name, int nameLength);
void ghs_FatalStop(void);

#ifdef __cplusplus
}
#endif
