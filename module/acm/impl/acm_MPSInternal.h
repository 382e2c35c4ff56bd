#pragma once
// Helpers shared by the source files of acm_MPS (not for use outside the module).

class BODY;
class COEDGE;
class EDGE;
class WIRE;
class outcome;

namespace acm_mps {

// Guard of every walk around a loop or along a chain (a broken ring never loops forever).
constexpr int kWalkGuard = 100000;

// The first coedge of the wire's chain, found by walking back from the wire's coedge.
COEDGE* ChainFirst(WIRE* w);

void StoreOutcome(const char* message, const outcome& o);

// A copy of the body; false (message stored) on failure.
bool CopyBody(BODY* in, BODY*& out, const char* message);

bool UniteWires(BODY* tool, BODY* blank, const char* message);

// The coedge of the wire body that lies on the edge.
COEDGE* CoedgeOnEdge(BODY* body, const EDGE* edge);

}  // namespace acm_mps
