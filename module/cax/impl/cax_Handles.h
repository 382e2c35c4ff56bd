#pragma once
// Handles of the flat interface: one-field records holding a kernel entity pointer. A handle
// owns nothing (the entity belongs to the kernel model); a handle holding null stands for "no
// entity". Flat-interface functions take handles by address and return them by value.
//
// Only the kernel classes are forward-declared here, so every module may include this header;
// the conversions between handles and kernel pointers are in aci/impl/aci_Handles.h.

class ENTITY;
class BODY;
class FACE;
class EDGE;
class COEDGE;
class VERTEX;
class CELL3D;

struct cax_ENTITY {
    ENTITY* entity;
};
struct cax_BODY {
    BODY* body;
};
struct cax_FACE {
    FACE* face;
};
struct cax_EDGE {
    EDGE* edge;
};
struct cax_COEDGE {
    COEDGE* coedge;
};
struct cax_VERTEX {
    VERTEX* vertex;
};
struct cax_CELL {
    CELL3D* cell;
};
