#pragma once
// Operations of the whole-body Boolean (cax_Modeling_Boolean's type): the numbers are the
// flat interface's.

enum cax_BoolOp : int {
    cax_BOOL_UNION = 0,
    cax_BOOL_SUBTRACT = 1,
    cax_BOOL_INTERSECT = 2,
    cax_BOOL_STITCH = 3,
    cax_BOOL_IMPRINT = 4,
};
