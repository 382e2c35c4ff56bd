#pragma once
// The worker side of an engine run (tetkit_Engine): runs in the forked process only.

#include "tetkit/tetkit_Engine.h"

class tetgenio;

namespace tetkit::detail {

// Messages on the result pipe: a header of three ints, then the payload it announces.
enum MessageType {
    kMsgIntersections = 1,  // a = count, payload a ints (0-based triangle indices)
    kMsgEngineError = 2,    // a = TetGen's code
    kMsgResult = 3,         // a = nodes, b = tetrahedra; payload 3a doubles then 4b ints
    kMsgChecked = 4         // the self-intersection check found nothing
};

struct MessageHeader {
    int type;
    int a;
    int b;
};

struct WorkerInput {
    int nodeCount;
    const double* xyz;
    int triangleCount;
    const int* triangles;
    int holeCount;
    const double* holes;
    const char* checkSwitches;
    const char* meshSwitches;
    WorkerFault fault;
};

enum WorkerMode {
    kCheckOnly,  // the self-intersection check: kMsgIntersections, kMsgChecked or kMsgEngineError
    kMeshOnly    // the meshing: kMsgResult or kMsgEngineError
};

// The surface as TetGen's input: one facet per triangle, marked with its index + 1; the hole
// points too when withHoles.
void Fill(const WorkerInput& in, tetgenio& io, bool withHoles);

// Runs the check or the meshing, writes the messages to resultFd and TetGen's own progress
// lines to textFd (-1: none); ends the process.
[[noreturn]] void WorkerMain(const WorkerInput& input, WorkerMode mode, int resultFd, int textFd);

}  // namespace tetkit::detail
