#pragma once
// Small shared types of the geometric model and its interface objects.

// The kinds of interface object; the value indexes the model's per-kind tables.
enum gml_CompType : int {
    INVALID_COMP_TYPE = 0,
    CELL_TYPE = 1,
    FACE_TYPE = 2,
    COEDGE_TYPE = 3,
    VERTEX_TYPE = 4,
};

// Thrown by value where a component, normal or integration state that an operation needs is
// missing (for example a regeneration while virtual components are held but not integrated).
enum gml_NotFoundException : int {
    gml_NOT_FOUND = 0,
};
