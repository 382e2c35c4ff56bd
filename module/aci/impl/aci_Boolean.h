#pragma once
// The Boolean with marks: union, intersection or subtraction of a tool body and a blank body
// (regularised or not), or the stitch or imprint of the tool onto the blank. The result replaces
// the blank; the tool is consumed. With clean-up, every face, edge and vertex of both bodies is
// first marked with its body (Boolean marks, value 2: 1 the tool, 2 the blank); afterwards the
// marks tell which faces became internal (removed), which edges and vertices only split a surface
// of one body (merged away), and are then removed again.
//
// Marks written (value 0, value 1, value 2 = body number):
//   wire edge with a curve   0, 11, n
//   face                     sidedness, containment, n
//   face edge, vertex        0, 0, n
//
// Kernel Boolean types: union 0 (non-regularised 3), subtraction 2 (5), any other type but 3
// and 4 intersection 1 (4); type 3 stitches, type 4 imprints.

class BODY;
class ENTITY;
class ENTITY_LIST;
class FACE;
class outcome;
class aci_BoolMark;
class aci_BodyWrapper;
struct cax_BODY;

// Kernel Boolean type of an operation type (3 and 4 are not kernel Booleans: -1).
int aci_BooleanKernelType(int type, bool regularised);

// The Boolean: true when it succeeded; then the tool holder's body is null and the blank holder
// holds the result with the combined flags. A failure stores the kernel error, undoes everything
// (both bodies as they were, no marks) and leaves the holders as they were.
bool aci_DoBoolean(aci_BodyWrapper* tool, aci_BodyWrapper* blank, int type, bool regularised, bool mergeSeams,
                   bool cleanUp);

const outcome& aci_MarkBodyForBoolean(outcome& result, BODY* body, int bodyNumber);
// Removes the faces that became internal; then, unless the split-cell flag is set, merges the
// edges and vertices that only split a surface; then removes the body marks.
const outcome& aci_CleanUpAfterBoolean(outcome& result, BODY* body);
// Removes the first face whose sidedness and containment changed against its body mark (and
// cleans its edges): true when a face was handled. *failed (when given) tells that its removal
// failed, so that the caller does not meet the same face again.
bool aci_RemoveNewInternalFace(BODY* body, bool* failed = nullptr);
const outcome& aci_MergeAfterBoolean(outcome& result, BODY* body);
const outcome& aci_FindMergeableEdges(outcome& result, BODY* body, ENTITY_LIST& edges);
const outcome& aci_FindRemovableVertices(outcome& result, BODY* body, ENTITY_LIST& vertices);
const outcome& aci_RemoveBodyBoolMarks(outcome& result, BODY* body);
// Loses every Boolean mark of the entity whose body number is 1 or 2.
const outcome& aci_RemoveBoolMarks(outcome& result, ENTITY* entity);
// The entity's first body mark (body number 1 or 2) and, in next, the one after it (or null).
aci_BoolMark* aci_FindBodyBoolMarks(const ENTITY* entity, aci_BoolMark** next);
// The edges of the body's face coedges that are pure solid or pure shell coedges, each once.
void aci_CollectPureEdges(BODY* body, ENTITY_LIST& edges);

// Whether two faces lie on one surface with one orientation (same surface object and sense, or
// coincident equations of one type compared within the kernel's resolutions).
bool aci_SameOrientedSurface(const FACE* a, const FACE* b);

// Flat interface: 0 when the Boolean and the bracket succeeded, else 1. The bodies are handed
// back (the tool null after success); *valid is 1 when both holders are still valid.
int cax_Modeling_Boolean(cax_BODY* tool, cax_BODY* blank, int type, int regularised, int mergeSeams, int cleanUp,
                         int* valid);
