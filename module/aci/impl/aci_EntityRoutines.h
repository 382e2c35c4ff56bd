#pragma once
// Small kernel-entity routines shared with the body operations.

class EDGE;
class VERTEX;

// Four vertices of two edges: (start of the first, end of the first, start of the second, end
// of the second), reordered so that the shared vertex stands second and third.
struct aci_EdgeVertices {
    VERTEX* vertices[4];
};

// Fills the record and reorders it around the vertex the two edges share. Tests, first that
// holds wins: end of the first is the start of the second (no change); start of the first is
// the start of the second (first pair swapped); end of the first is the end of the second
// (second pair swapped); start of the first is the end of the second (both pairs swapped).
// Returns 1 when one held, 0 when the edges share no vertex (the record then keeps the order
// first filled). Null edges share nothing: their vertices are taken as null.
int aci_OrderEdgeVertices(const EDGE* first, const EDGE* second, aci_EdgeVertices* out);
// The same, answered as a bool.
bool aci_OrderSharedVertex(const EDGE* first, const EDGE* second, aci_EdgeVertices* out);
