/*
 * Runs repairs on a body or on lists of its entities and turns the worker's answer into a status.
 * Repairs that may end with a different body wrap it in an aci_BodyWrapper and copy the holder's
 * body back into the handle, also after a failure. List repairs convert the caller's lists to
 * kernel lists for the worker, but differ in whether they write them back and whether the old
 * items are released first. The pcurve reset also counts invalid coedges before and after, using
 * the helpers at the top.
 */
#include "aci/impl/aci_caxRepair.h"

#include "aci/impl/aci_BodyFaults.h"
#include "aci/impl/aci_BodyValidity.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_FaceReplace.h"
#include "aci/impl/aci_GeometryCleanup.h"
#include "aci/impl/aci_Repair.h"
#include "kernel/entity_list.h"
#include "kernel/topology.h"

namespace {

bool Found(ENTITY* e) {
    ENTITY_LIST problems;
    aci_CollectIfInvalid(e, problems);
    return problems.iteration_count() > 0;
}

// A coedge counts as invalid when the kernel check finds a problem in its edge, else in the
// coedge itself, else in another coedge of its partner ring.
bool CoedgeInvalid(COEDGE* coedge) {
    if (coedge->edge() && Found(coedge->edge())) return true;
    if (Found(coedge)) return true;
    // The walk ends at null for a coedge without partners, or on returning to the start, which was
    // checked above. In a ring of three it tests the other two.
    for (COEDGE* c = coedge->partner(); c && c != coedge; c = c->partner())
        if (Found(c)) return true;
    return false;
}

// Null entries and entities other than coedges are skipped. The count is per coedge, not per
// fault: one bad edge with two of its coedges in the list counts 2.
int CountInvalid(const ENTITY_LIST& coedges) {
    int n = 0;
    for (ENTITY* e : coedges)
        if (e && is_COEDGE(e) && CoedgeInvalid(static_cast<COEDGE*>(e))) ++n;
    return n;
}

}  // namespace

int cax_Repair_Fix3DBody(cax_BODY* body, int* valid, int flags, int cellMode, int logFlag, double tolerance) {
    aci_CallFrame frame;
    BODY* b = aci_BodyOfHandle(body);
    if (!b || !valid) return 1;
    // The worker may exchange the body inside the holder. Only the handle passed in is updated
    // afterwards; other copies of it keep the earlier body.
    aci_BodyWrapper holder(b);
    holder.valid = *valid == 1;
    const bool ok = aci_Fix3DBody(&holder, flags, cellMode, logFlag != 0 ? 1 : 0, tolerance);
    *body = CaxBody(holder.body);
    *valid = holder.valid ? 1 : 0;
    return ok ? 0 : 1;
}

int cax_Repair_HealFaults(cax_BODY* body, aci_FaultHeal* healed) {
    aci_CallFrame frame;
    BODY* b = aci_BodyOfHandle(body);
    if (!b || !healed) return 1;
    return aci_HealBodyFaults(b, *healed) ? 0 : 1;
}

int cax_Repair_SortFaults(cax_BODY* body, cax_ENTITY_LIST* sound, int* unsound) {
    aci_CallFrame frame;
    BODY* b = aci_BodyOfHandle(body);
    if (!b || !sound || !unsound) return 1;
    ENTITY_LIST list;
    // On failure *sound is left as it was, since the list is converted only after this test.
    if (!aci_SortBodyFaults(b, list, *unsound)) return 1;
    Cax(list, sound);
    return 0;
}

int cax_Repair_Fix2DBody(cax_BODY* body, int* valid, int flags, int logFlag, double tolerance) {
    aci_CallFrame frame;
    BODY* b = aci_BodyOfHandle(body);
    if (!b) return 1;
    aci_BodyWrapper holder(b);
    // A null pointer, or any value other than 1, starts the holder as not valid.
    holder.valid = valid && *valid == 1;
    const bool bodyValid = aci_Fix2DBody(&holder, flags, logFlag != 0 ? 1 : 0, tolerance);
    *body = CaxBody(holder.body);
    return bodyValid ? 0 : 1;
}

int cax_Repair_RemoveInvalidGeometry(cax_BODY* body) {
    aci_CallFrame frame;
    BODY* b = aci_BodyOfHandle(body);
    if (!b) return 1;
    aci_BodyWrapper holder(b);
    const bool ok = aci_RemoveInvalidGeometry(&holder);
    *body = CaxBody(holder.body);
    return ok ? 0 : 1;
}

int cax_Repair_ResetPcurves(cax_ENTITY_LIST* coedges, int* invalidBefore, int* invalidAfter) {
    aci_CallFrame frame;
    // Zeroed before the first return, so the counts are defined on every path.
    if (invalidBefore) *invalidBefore = 0;
    if (invalidAfter) *invalidAfter = 0;
    if (!coedges) return 1;
    ENTITY_LIST list, edges;
    Acis(coedges, list);
    // Must run before the reset, which changes the curves that the check looks at.
    const int before = CountInvalid(list);
    // The list keeps one entry per entity, so an edge shared by two listed coedges is handed over
    // once.
    for (ENTITY* e : list)
        if (e && is_COEDGE(e) && static_cast<COEDGE*>(e)->edge()) edges.add(static_cast<COEDGE*>(e)->edge());
    if (invalidBefore) *invalidBefore = before;
    if (!aci_ResetPcurves(edges)) return 1;
    // Released only after success, and before the conversion, which writes new storage over the
    // old pointer.
    cax_ClearEntityList(coedges);
    Cax(list, coedges);
    // Counts over the same kernel list as before, so the two numbers can be compared directly.
    if (invalidAfter) *invalidAfter = CountInvalid(list);
    return 0;
}

int cax_Repair_AddFaces(cax_ENTITY_LIST* edges, cax_ENTITY_LIST* newFaces, int /*unused*/, int allowApproximate,
                        int* approximateMade, int fitting) {
    aci_CallFrame frame;
    ENTITY_LIST edgeList, faceList;
    Acis(edges, edgeList);
    bool approximate = false;
    const bool ok = aci_AddFaces(edgeList, faceList, allowApproximate != 0, approximate, fitting);
    if (approximateMade) *approximateMade = approximate ? 1 : 0;
    // A caller that wants to release the old items of either list has to keep their pointer before
    // the call, because it is overwritten here.
    Cax(edgeList, edges);
    Cax(faceList, newFaces);
    return ok ? 0 : 1;
}

int cax_Repair_RemoveAndStitchFacesFromBody(cax_ENTITY_LIST* faces, int* flag, int mode) {
    aci_CallFrame frame;
    ENTITY_LIST list;
    Acis(faces, list);
    // A missing flag goes in as false, and its result is then dropped.
    bool value = flag && *flag == 1;
    const bool ok = aci_RemoveAndStitchFaces(list, value, mode != 0);
    if (flag) *flag = value ? 1 : 0;
    Cax(list, faces);
    return ok ? 0 : 1;
}

int cax_Repair_ReplaceFaces(cax_ENTITY_LIST* faces, cax_ENTITY_LIST* edges, int fitting) {
    aci_CallFrame frame;
    ENTITY_LIST faceList, edgeList;
    Acis(faces, faceList);
    Acis(edges, edgeList);
    // Nothing is converted back, so after a success the handles in faces still name the faces that
    // were replaced; do not go on using them.
    return aci_ReplaceFaces(faceList, edgeList, fitting) ? 0 : 1;
}

int cax_Repair_AddFaceWithInteriorPoints(cax_ENTITY_LIST* faces) {
    aci_CallFrame frame;
    ENTITY_LIST list;
    Acis(faces, list);
    return 0;
}
