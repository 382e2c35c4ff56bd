/*
 * Turns flat calls on handles, lists and arrays into calls of the edge, face, subdivision, shell
 * and solid workers. The helpers at the top hold the shared conversions: list items to typed
 * pointers, result bodies to handles, and points to the caller's storage. They also settle who
 * frees the points. Where a worker may replace the body or face it is given, the handle is
 * rewritten from the local pointer afterwards, even when the worker failed.
 */
#include "acm/impl/acm_caxMeshGeom.h"

#include <cstring>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "acm/impl/acm_Edge.h"
#include "acm/impl/acm_ElemTypeProp.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_MPS2D.h"
#include "acm/impl/acm_MPS3D.h"
#include "acm/impl/acm_Shell.h"
#include "acm/impl/acm_Solid.h"
#include "cax/impl/cax_String.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/entity_list.h"
#include "kernel/geom/spa_values.h"
#include "kernel/topology.h"
#include "app/mem/mem_Alloc.h"

namespace {

// Treats a null handle pointer like an empty handle, so a single test covers both.
template <class T>
auto* K(T* handle) {
    return handle ? Acis(handle) : nullptr;
}

SPAbox Box(const cax_BBox& b) {
    return SPAbox(SPAposition(b.minX, b.minY, b.minZ), SPAposition(b.maxX, b.maxY, b.maxZ));
}

// The items of a flat list as kernel pointers of one kind, in list order (nulls kept).
template <class T>
std::vector<T*> Items(const cax_ENTITY_LIST* list, int n = -1) {
    std::vector<T*> out;
    if (!list || !list->items) return out;
    // A negative n takes the whole list; a given n is not held against the list's own count.
    const int count = n < 0 ? list->count : n;
    out.reserve(count > 0 ? count : 0);
    // The cast is unchecked: the caller must know that the items are of kind T, since a wrong kind
    // goes unnoticed here.
    for (int i = 0; i < count; ++i) out.push_back(static_cast<T*>(list->items[i]));
    return out;
}

// A list with a null items pointer counts as empty whatever its count says, so a test on this
// result also guards later reads of the items.
int ListCount(const cax_ENTITY_LIST* list) { return list && list->items ? list->count : 0; }

// Writes the body (or null) into the caller's handle; 0 with a body, 1 without.
int HandOut(bool ok, BODY* body, cax_BODY* out) {
    // Success needs both the worker's true and a body: a worker that answers true but leaves the
    // body null still gives status 1.
    if (!ok) body = nullptr;
    if (out) *out = Cax(body);
    return body ? 0 : 1;
}

// Passes the worker's array on without copying, so the points and the array change owner together.
// With no receiver the points are freed first and the array last, because the array holds their
// addresses.
void HandPoints(bool ok, int count, cax_Point** points, cax_PointRefArray* out) {
    if (!out) {
        for (int i = 0; i < count; ++i) mem_Free(points[i]);
        if (points) mem_Free(points);
        return;
    }
    out->count = ok ? count : 0;
    if (ok && count > 0) out->items = points;
}

// Copies up to `n` point pointers of the line into the caller's items; frees the others and the
// line record.
void HandSplitLine(acm_Face::SplitLine line, int n, cax_VoidArray* into) {
    if (!line) return;
    // A line has two points. With n = 1 the caller takes line[0] and line[1] is freed; with n = 0,
    // or no items to write to, both are freed.
    for (int i = 0; i < 2; ++i) {
        if (into && into->items && i < n) into->items[i] = line[i];
        else mem_Free(line[i]);
    }
    mem_Free(line);
}

// The cell when it is still one of the body's 3-D cells, else the body's first 3-D cell (null
// when it has none).
CELL3D* LiveCell(BODY* body, CELL3D* cell) {
    CELL3D* first = nullptr;
    // Cells hang on the cell attribute of each lump, so the walk goes from lump to attribute to
    // the chain of cells. A null body skips the walk and gives null.
    for (LUMP* l = body ? body->lump() : nullptr; l; l = l->next())
        if (ATTRIB_CELL* a = find_cell_attrib(l))
            for (CELL* c = a->cell(); c; c = c->next()) {
                if (!is_CELL3D(c)) continue;
                // The cell passed in is only compared by address, never read, so it may be one
                // that a split has already deleted.
                if (c == cell) return cell;
                if (!first) first = static_cast<CELL3D*>(c);
            }
    return first;
}

// The mid-point records of the first n coedges of the list (it holds at least n): record i gets
// the four reals real(i, 0) .. real(i, 3) in field order.
class MpRecords {
public:
    // Both vectors get their full size here and must not grow afterwards, because m_pointers holds
    // the addresses of elements of m_records. For the same reason the object must not be copied:
    // the copy's pointers would still lead to the first object's records.
    template <class Real>
    MpRecords(const cax_ENTITY_LIST* coedges, int n, Real real) : m_records(n), m_pointers(n) {
        for (int i = 0; i < n; ++i) {
            cax_CoedgeMpTable& r = m_records[i];
            r.coedge = static_cast<COEDGE*>(coedges->items[i]);
            r.parameter = real(i, 0);
            r.sideFraction = real(i, 1);
            r.radialCount = real(i, 2);
            r.partnerRadialCount = real(i, 3);
            m_pointers[i] = &r;
        }
    }
    // The array belongs to this object, which must outlive any worker using it.
    cax_CoedgeMpTable** Pointers() { return m_pointers.data(); }

private:
    std::vector<cax_CoedgeMpTable> m_records;
    std::vector<cax_CoedgeMpTable*> m_pointers;
};

}  // namespace

// --- coedges and names ----------------------------------------------------------------------

int cax_Coedge_EvalCircleIntersect_CONST(cax_COEDGE* coedge, cax_Point* centre, cax_Vector* normal,
                                         cax_Vector* radius, cax_PointRefArray* out) {
    // Declared first, so it is destroyed last on every return path, after the results have been
    // written.
    aci_CallFrame frame;
    if (!coedge || !Acis(coedge) || !centre || !normal || !radius) {
        // A refused call still sets the count to 0, so a caller looping over the points reads
        // none.
        if (out) out->count = 0;
        return 1;
    }
    cax_Point** points = nullptr;
    int count = 0;
    // The worker takes the normal before the centre, the reverse of this function's own order.
    const bool ok = acm_Edge::EvalCircleIntersect(Acis(coedge), *normal, *centre, *radius, &points, &count);
    HandPoints(ok, count, points, out);
    return ok ? 0 : 1;
}

int cax_Coedge_EvalSphereIntersect_CONST(cax_COEDGE* coedge, cax_Point* centre, double radius,
                                         cax_PointRefArray* out) {
    aci_CallFrame frame;
    // The radius is not tested here; it reaches the worker as given.
    if (!coedge || !Acis(coedge) || !centre) {
        if (out) out->count = 0;
        return 1;
    }
    cax_Point** points = nullptr;
    int count = 0;
    const bool ok = acm_Edge::EvalSphereIntersect(Acis(coedge), *centre, radius, &points, &count);
    HandPoints(ok, count, points, out);
    return ok ? 0 : 1;
}

int cax_ConvertCGPE_Types(const char* name, char** out) {
    aci_CallFrame frame;
    if (!name || !out) return 1;
    // The converted text belongs to a local string that ends with this call, so it is copied into
    // a block of its own. The block has n + 1 bytes to hold the closing zero: CPEG4MH has 7
    // characters and takes 8 bytes.
    const cax_String converted = acm_ConvertCGPEName(cax_String(name));
    const char* text = converted.ConstGetString();
    const std::size_t n = std::strlen(text);
    char* copy = static_cast<char*>(mem_Malloc(n + 1));
    std::memcpy(copy, text, n + 1);
    *out = copy;
    return 0;
}

// --- faces ----------------------------------------------------------------------------------

int cax_Face_SelectiveImprint(cax_BODY* bodyA, cax_ENTITY_LIST* listA, cax_BODY* bodyB, cax_ENTITY_LIST* listB) {
    aci_CallFrame frame;
    if (!bodyA || !bodyB || !K(bodyA) || !K(bodyB)) return 1;
    BODY* tool = Acis(bodyA);
    BODY* blank = Acis(bodyB);
    ENTITY_LIST toolFaces, blankFaces;
    Acis(listA, toolFaces);
    Acis(listB, blankFaces);
    const bool ok = acm_Face::SelectiveImprint_NON_CONST(tool, toolFaces, blank, blankFaces);
    *bodyA = Cax(tool);
    *bodyB = Cax(blank);
    // B's list is refilled from blankFaces even after a failure, while A's list is not written
    // back.
    if (listB) {
        cax_ClearEntityList(listB);
        Cax(blankFaces, listB);
    }
    return ok ? 0 : 1;
}

int cax_Face_SelectiveImprintTogether(cax_BODY* tools, int count, cax_BODY* bodyB, cax_ENTITY_LIST* listB) {
    aci_CallFrame frame;
    if (!tools || count < 1 || !bodyB || !K(bodyB)) return 1;
    std::vector<BODY*> bodies;
    for (int i = 0; i < count; ++i) {
        // Every tool is checked before the worker starts, so one empty handle refuses the whole
        // call with nothing imprinted.
        if (!K(&tools[i])) return 1;
        bodies.push_back(Acis(&tools[i]));
    }
    BODY* blank = Acis(bodyB);
    ENTITY_LIST blankFaces;
    // B's list serves as input only; unlike in cax_Face_SelectiveImprint, it is not refilled after
    // the imprint.
    Acis(listB, blankFaces);
    const bool ok = acm_Face::SelectiveImprintTogether(bodies, blank, blankFaces);
    *bodyB = Cax(blank);
    return ok ? 0 : 1;
}

int cax_Face_SplitPeriodicFace(cax_FACE* face) {
    aci_CallFrame frame;
    if (!face || !Acis(face)) return 1;
    FACE* f = Acis(face);
    const bool ok = acm_Face::SplitPeriodicFace(f);
    *face = Cax(f);
    return ok ? 0 : 1;
}

int cax_Face_SplitPeriodicFaces(cax_FACE* faces, int count, int* split) {
    aci_CallFrame frame;
    if (!faces || !split || count < 1) return 1;
    std::vector<FACE*> list;
    for (int i = 0; i < count; ++i) {
        // Flags are cleared while the faces are checked. If faces[2] is empty, split[0] to
        // split[2] are 0 and the later entries stay unwritten.
        split[i] = 0;
        if (!Acis(&faces[i])) return 1;
        list.push_back(Acis(&faces[i]));
    }
    std::vector<bool> done;
    if (!acm_Face::SplitPeriodicFaces(list, done)) return 1;
    // Relies on the worker giving one entry per face, in the order of the list.
    for (int i = 0; i < count; ++i) split[i] = done[static_cast<std::size_t>(i)] ? 1 : 0;
    return 0;
}

int cax_Face_SplitSingularFace(cax_FACE* face, cax_BBox* box) {
    aci_CallFrame frame;
    if (!face || !Acis(face) || !box) return 1;
    FACE* f = Acis(face);
    const bool ok = acm_Face::SplitSingularFace(f, Box(*box));
    *face = Cax(f);
    return ok ? 0 : 1;
}

int cax_Face_FaceHasLoopOfType_CONST(cax_FACE* face, int* loopType, int* out) {
    aci_CallFrame frame;
    // The tests run left to right, so the worker sees neither a null face nor a null type. Bad
    // input therefore looks the same as a loop type not found: *out 0 and status 1.
    const bool has = face && Acis(face) && loopType && acm_Face::FaceHasLoopOfType(Acis(face), loopType);
    if (out) *out = has ? 1 : 0;
    return has ? 0 : 1;
}

int cax_Face_FindBestSeamSplits_CONST(cax_FACE* face, cax_BBox* box, cax_VoidArray* first, cax_VoidArray* second,
                                      int* out) {
    aci_CallFrame frame;
    if (out) *out = 0;
    if (!face || !Acis(face) || !box) return 1;
    acm_Face::SplitLine a = nullptr, b = nullptr;
    int count = 0;
    const bool ok = acm_Face::FindBestSeamSplits(Acis(face), Box(*box), &a, &b, &count);
    if (out) *out = count;
    // The first array's count governs both lines, and the second array's own count is not read, so
    // its items need room for as many points. A count of 5 is cut to 2, the points in a line. A
    // null first array gives 0, and then the second line's points are freed too.
    int n = first ? first->count : 0;
    if (n > 2) n = 2;
    // The worker's count decides how each line is disposed of. With 2 both lines go through
    // HandSplitLine; with 1 only a does and b goes to FreeSplitLine; with 0 both go to
    // FreeSplitLine.
    HandSplitLine(count >= 1 ? a : nullptr, n, first);
    HandSplitLine(count >= 2 ? b : nullptr, n, second);
    if (count < 1) acm_Face::FreeSplitLine(a);
    if (count < 2) acm_Face::FreeSplitLine(b);
    return ok ? 0 : 1;
}

// --- mid-point subdivision ------------------------------------------------------------------

int cax_MPS2D_Create_GenerateQuads(cax_FACE* face, cax_ENTITY_LIST* corners, cax_ENTITY_LIST* coedges, int n,
                                   cax_DoubleArray* r1, cax_DoubleArray* r2, cax_DoubleArray* r3,
                                   cax_DoubleArray* r4, cax_BODY* out) {
    aci_CallFrame frame;
    // Set to null before any check, so that each early return leaves an empty handle.
    if (out) *out = Cax(static_cast<BODY*>(nullptr));
    if (n < 0 || !face || !Acis(face)) return 1;
    cax_DoubleArray* reals[4] = {r1, r2, r3, r4};
    // With n = 0 neither the coedge list nor the four arrays are read, so they may be null.
    if (n > 0) {
        if (ListCount(coedges) < n) return 1;
        for (cax_DoubleArray* r : reals)
            if (!r || !r->values || r->count < n) return 1;
    }
    // Each array holds one field for all records: record 3 takes r1[3], r2[3], r3[3] and r4[3].
    // cax_MPS3D_Create_GenerateHexs has the layout turned round, with one block per record.
    MpRecords records(coedges, n, [&](int i, int k) { return reals[k]->values[i]; });
    // Corners are optional here: a null or empty list gives the worker a vertex count of 0.
    std::vector<VERTEX*> vertices = Items<VERTEX>(corners);
    BODY* body = nullptr;
    bool ok = false;
    {
        // The inner scope ends the worker object before the body is handed out, while the records
        // and vertices it was given still exist.
        acm_MPS2D mps(Acis(face), vertices.data(), static_cast<int>(vertices.size()), records.Pointers(), n);
        ok = mps.GenerateQuads(body);
    }
    return HandOut(ok, body, out);
}

int cax_MPS3D_Create_GenerateHexs(cax_CELL* cell, cax_ENTITY_LIST* corners, cax_ENTITY_LIST* coedges,
                                  double** blocks, int n, cax_BODY* out) {
    aci_CallFrame frame;
    if (out) *out = Cax(static_cast<BODY*>(nullptr));
    if (n < 1 || ListCount(corners) < 1) return 1;
    if (!cell || !Acis(cell) || !blocks || ListCount(coedges) < n) return 1;
    for (int i = 0; i < n; ++i)
        if (!blocks[i]) return 1;
    // Each block must hold at least four reals; its length cannot be checked here.
    MpRecords records(coedges, n, [&](int i, int k) { return blocks[i][k]; });
    std::vector<VERTEX*> vertices = Items<VERTEX>(corners);
    BODY* body = nullptr;
    bool ok = false;
    {
        acm_MPS3D mps(Acis(cell), vertices.data(), static_cast<int>(vertices.size()), records.Pointers(), n);
        ok = mps.GenerateHexs(body);
    }
    return HandOut(ok, body, out);
}

// --- cutting-tool sheets --------------------------------------------------------------------

int cax_Shell_ShellNCoedgesInterpolate(cax_ENTITY_LIST* coedges, cax_Transform* transform, cax_BODY* out) {
    aci_CallFrame frame;
    // The list is not tested here: null or empty, it reaches the worker as a count of 0.
    const std::vector<COEDGE*> items = Items<COEDGE>(coedges);
    BODY* body = nullptr;
    const bool ok =
        acm_Shell::ShellNCoedgesInterpolate(items.data(), static_cast<int>(items.size()), transform, &body);
    return HandOut(ok, body, out);
}

int cax_Shell_SplitShellLineBy2Points(cax_FACE* face, cax_Point* p1, cax_Point* p2, cax_Transform* transform,
                                      cax_BODY* out) {
    aci_CallFrame frame;
    // Refusals go through HandOut so that the caller's handle becomes null instead of keeping its
    // old value.
    if (!face || !Acis(face) || !p1 || !p2) return HandOut(false, nullptr, out);
    BODY* body = nullptr;
    const bool ok = acm_Shell::SplitShellLineBy2Points(Acis(face), p1, p2, transform, &body);
    return HandOut(ok, body, out);
}

int cax_Shell_SplitShellPointsAndNormal(cax_Point* p1, cax_Point* p2, cax_Vector* normal, double halfWidth,
                                        cax_BODY* out) {
    aci_CallFrame frame;
    if (!p1 || !p2 || !normal) return HandOut(false, nullptr, out);
    BODY* body = nullptr;
    const bool ok = acm_Shell::SplitShellPointsAndNormal(p1, p2, normal, halfWidth, &body);
    return HandOut(ok, body, out);
}

int cax_Shell_SplitShellCurveBy2EdgePoints(cax_FACE* face, cax_COEDGE* c1, cax_COEDGE* c2, double t1, double t2,
                                           cax_Transform* transform, cax_BODY* out) {
    aci_CallFrame frame;
    // K covers a null coedge pointer as well as an empty coedge handle. The parameters t1 and t2
    // are passed on without a range test.
    if (!face || !Acis(face) || !K(c1) || !K(c2)) return HandOut(false, nullptr, out);
    BODY* body = nullptr;
    const bool ok = acm_Shell::SplitShellCurveBy2EdgePoints(Acis(face), Acis(c1), Acis(c2), t1, t2, transform, &body);
    return HandOut(ok, body, out);
}

int cax_Shell_MakeConeShell(cax_Point* centre, cax_Vector* axis, cax_Vector* majorAxis, double radiusRatio,
                            double sine, double cosine, double startAngle, double endAngle, double height,
                            cax_BODY* out) {
    aci_CallFrame frame;
    // Only the pointers are tested. Sine and cosine arrive separately, so the caller must supply a
    // matching pair, such as 0.6 and 0.8.
    if (!centre || !axis || !majorAxis) return HandOut(false, nullptr, out);
    BODY* body = nullptr;
    const bool ok = acm_Shell::MakeConeShell(*centre, *axis, *majorAxis, radiusRatio, sine, cosine, startAngle,
                                             endAngle, height, &body);
    return HandOut(ok, body, out);
}

int cax_Shell_MakeSphereShell(cax_Point* centre, cax_Vector* originDir, cax_Vector* poleDir, double radius,
                              double angle1, double angle2, double angle3, double angle4, cax_BODY* out) {
    aci_CallFrame frame;
    if (!centre || !originDir || !poleDir) return HandOut(false, nullptr, out);
    BODY* body = nullptr;
    const bool ok =
        acm_Shell::MakeSphereShell(*centre, *originDir, *poleDir, radius, angle1, angle2, angle3, angle4, &body);
    return HandOut(ok, body, out);
}

int cax_Shell_MakeShellFromFaces(cax_ENTITY_LIST* faces, cax_Transform** transforms, cax_BODY* out) {
    aci_CallFrame frame;
    // Null faces stay in the list and count towards its size, so each face keeps its position
    // relative to the transforms.
    const std::vector<FACE*> items = Items<FACE>(faces);
    BODY* body = nullptr;
    const bool ok = acm_Shell::MakeShellFromFaces(static_cast<int>(items.size()), items.data(),
                                                  transforms ? *transforms : nullptr, &body);
    return HandOut(ok, body, out);
}

// --- cells ----------------------------------------------------------------------------------

int cax_Solid_SplitCellCoverEdges(cax_CELL* cell, cax_ENTITY_LIST* coedges, cax_ENTITY_LIST* faces,
                                  int skipImprint) {
    aci_CallFrame frame;
    if (!cell || !Acis(cell) || ListCount(coedges) < 1) return 1;
    const int n = coedges->count;
    std::vector<COEDGE*> loop = Items<COEDGE>(coedges);
    // Begins with a null face for every coedge, and the loop below fills the front. Four coedges
    // with two faces give face, face, null, null.
    std::vector<FACE*> given(n, nullptr);
    if (ListCount(faces) > 0) {
        // One face (or null) per coedge; a shorter list leaves the rest without a face.
        for (int i = 0; i < n && i < faces->count; ++i) given[i] = static_cast<FACE*>(faces->items[i]);
    }
    CELL3D* c = Acis(cell);
    // The body must be fetched before the split: afterwards the cell may be gone, and its lump
    // could no longer be read to find the remaining cells.
    BODY* body = c->lump() ? c->lump()->body() : nullptr;
    const bool ok = acm_Solid::SplitCellCoverEdges(c, n, loop.data(), given.data(), skipImprint == 1);
    // A split replaces the cell by the cells made from it: the handle then takes the first of
    // the body's cells, never a cell that is gone.
    *cell = Cax(LiveCell(body, c));
    return ok ? 0 : 1;
}
