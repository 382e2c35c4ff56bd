#pragma once
// Repairs the kernel layer makes by hand on the kernel's topology.

class EDGE;
class VERTEX;
class BODY;
class ENTITY_LIST;

class aci_Workaround {
public:
    // Splits the edge at the vertex (which lies on or near its curve): the edge then runs from
    // its old start to the vertex and a new edge on the same curve from the vertex to the old
    // end; every coedge gets a new partner piece linked into its loop or wire in the right order,
    // the new coedges forming their own partner ring. Tolerant edges and coedges stay tolerant
    // with split parameter ranges. The new coedges are added to the list when given. Runs inside
    // the caller's modifying bracket. An edge without a coedge is refused (false, nothing
    // changed).
    static bool SplitEdgeAtVertex(EDGE* edge, VERTEX* vertex, ENTITY_LIST* newCoedges);
};

// Moves a body's own wire into the shell of its first lump (a lump and shell are made when the
// body has none); a body without a wire of its own is left alone. Modifying bracket.
void aci_fix_wire_body_bug(BODY* body);
