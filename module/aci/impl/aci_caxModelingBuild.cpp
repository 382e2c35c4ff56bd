/*
 * Builds whole bodies by lofting, sweeping, merging and subtracting: flat lists, transforms and
 * handles are turned into kernel containers, a worker runs inside a call frame, and the new body
 * and failure indices are written back. The converted containers are locals, so they live exactly
 * as long as the call. Two families of merges and subtractions exist: the older one copies the
 * transforms into a vector, the one with New in its name passes pointers into the caller's array.
 * Several workers can leave a body behind on failure, and the functions differ in whether they
 * hand it out.
 */
#include "aci/impl/aci_caxModelingBuild.h"

#include <vector>

#include "aci/impl/aci_BodyMerge.h"
#include "aci/impl/aci_BooleanMarks.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_Loft.h"
#include "aci/impl/aci_Sweep.h"
#include "cax/impl/cax_SweepOptions.h"
#include "cax/impl/cax_Transform.h"
#include "kernel/entity_list.h"
#include "kernel/topology.h"

namespace {

// n flat lists as n kernel lists (an array of lists that this call owns).
std::vector<ENTITY_LIST> KernelLists(int n, const cax_ENTITY_LIST* lists) {
    // A zero or negative n gives an empty vector, and the loop below then does not run. A null
    // address with a positive n gives n empty lists, so the count a worker sees still matches n.
    std::vector<ENTITY_LIST> out(n > 0 ? static_cast<std::size_t>(n) : 0u);
    for (int i = 0; i < n && lists; ++i) Acis(&lists[i], out[static_cast<std::size_t>(i)]);
    return out;
}

// The bodies a flat list holds, in order (entries that are not bodies left out).
std::vector<BODY*> Bodies(const cax_ENTITY_LIST* list) {
    // Leaving entries out closes the gaps, so positions count bodies and not list entries. For a
    // list of body, face, body the result has two items, and the third entry gets position 1;
    // TransformPointers then pairs it with transforms[1].
    std::vector<BODY*> out;
    for (int i = 0; list && list->items && i < list->count; ++i)
        if (ENTITY* e = list->items[i]; e && is_BODY(e)) out.push_back(static_cast<BODY*>(e));
    return out;
}

std::vector<cax_Transform> Transforms(const cax_Transform* transforms, int count) {
    // A null array gives an empty vector whatever the count says. The entries are copies, so the
    // worker cannot alter the caller's transforms through them.
    std::vector<cax_Transform> out;
    for (int i = 0; transforms && i < count; ++i) out.push_back(transforms[i]);
    return out;
}

void WriteFailed(const aci_DynArray<int>& failures, cax_IntArray* failed) {
    // The array that *failed held before is overwritten without being released, so a caller that
    // reuses the variable must release it first.
    if (failed) *failed = aci_ToCaxIntArray(failures);
}

void WriteResult(cax_BODY* result, BODY* body) {
    // A null body is written too, which keeps an earlier value of the handle from being taken for
    // a result.
    if (result) *result = CaxBody(body);
}

}  // namespace

// --- lofts

int cax_Modeling_Loft(cax_ENTITY_LIST* sections, cax_Vector* tangents, double* factors, double** rows, int rowCount,
                      cax_BODY* result, int solid, int* ok) {
    aci_CallFrame frame;
    std::vector<ENTITY*> items;
    // Null entries are kept here, unlike in Bodies, because tangents[i] and factors[i] belong to
    // list entry i and leaving one out would shift the rest.
    for (int i = 0; sections && sections->items && i < sections->count; ++i) items.push_back(sections->items[i]);
    const int count = static_cast<int>(items.size());
    // Missing tangents and factors read as "none": a zero direction and a factor of 0.
    std::vector<cax_Vector> directions(items.size(), cax_Vector{0.0, 0.0, 0.0});
    std::vector<double> magnitudes(items.size(), 0.0);
    for (int i = 0; i < count; ++i) {
        if (tangents) directions[static_cast<std::size_t>(i)] = tangents[i];
        if (factors) magnitudes[static_cast<std::size_t>(i)] = factors[i];
    }
    BODY* body = nullptr;
    // An empty list fails before the worker is called. The row count is forced to 0 when no rows
    // are given, so the worker is not told of curves it cannot read.
    const bool made = count > 0 && aci_Loft(items.data(), count, directions.data(), magnitudes.data(), rows,
                                            rows ? rowCount : 0, &body, solid != 0);
    WriteResult(result, made ? body : nullptr);
    if (ok) *ok = made ? 1 : 0;
    return 0;
}

int cax_Modeling_NewLoft(int n, cax_ENTITY_LIST* sections, cax_BODY* result, int solid, int startKind,
                         double startAngle, double startMagnitude, int endKind, double endAngle, double endMagnitude,
                         int preview) {
    aci_CallFrame frame;
    std::vector<ENTITY_LIST> lists = KernelLists(n, sections);
    BODY* body = nullptr;
    // The record holds bare addresses of the local lists and of the local body pointer. It must
    // therefore not outlive this call, and the vector must not be resized after data() has been
    // taken.
    aci_LoftRecord record;
    // The vector's size is used and not n, so that a negative n reaches the worker as 0.
    record.count = static_cast<int>(lists.size());
    record.sections = lists.data();
    record.result = &body;
    record.solid = solid != 0;
    record.startKind = startKind;
    record.startAngle = startAngle;
    record.startMagnitude = startMagnitude;
    record.endKind = endKind;
    record.endAngle = endAngle;
    record.endMagnitude = endMagnitude;
    record.preview = preview != 0;
    const bool made = aci_NewLoft(record);
    // The body counts only together with the worker's success; whatever a failed run left in the
    // pointer is not handed out.
    WriteResult(result, made ? body : nullptr);
    return made ? 0 : 1;
}

int cax_Modeling_NewLoftUsingEntities(int n, cax_ENTITY_LIST* sections, cax_BODY* result, int solid, int m,
                                      cax_ENTITY_LIST* paths, int virtualGuides, int preview) {
    aci_CallFrame frame;
    std::vector<ENTITY_LIST> sectionLists = KernelLists(n, sections);
    std::vector<ENTITY_LIST> pathLists = KernelLists(m, paths);
    BODY* body = nullptr;
    // Both counts come from the converted vectors, so a negative n or m arrives as 0 along with an
    // empty array.
    const bool made = aci_NewLoftUsingEntities(static_cast<int>(sectionLists.size()), sectionLists.data(), &body,
                                               solid != 0, static_cast<int>(pathLists.size()), pathLists.data(),
                                               virtualGuides != 0, preview != 0);
    WriteResult(result, made ? body : nullptr);
    return made ? 0 : 1;
}

int cax_Modeling_ComputeLoftDefaultTangent(cax_ENTITY_LIST* first, cax_ENTITY_LIST* last, int startKind,
                                           double* startAngle, double* startMagnitude, int endKind, double* endAngle,
                                           double* endMagnitude) {
    aci_CallFrame frame;
    // All four addresses are required, even if the caller wants the values of one end only; the
    // check comes before the lists are converted.
    if (!startAngle || !startMagnitude || !endAngle || !endMagnitude) return 1;
    ENTITY_LIST a, b;
    Acis(first, a);
    Acis(last, b);
    return aci_ComputeLoftDefaultTangent(a, b, startKind, startAngle, startMagnitude, endKind, endAngle,
                                         endMagnitude)
               ? 0
               : 1;
}

// --- sweeps

int cax_Modeling_SweepModel(cax_COEDGE* path, cax_Point* point, cax_Vector* direction, cax_Transform* first,
                            cax_Transform* second, cax_BODY* body, cax_FACE* limitingFace) {
    aci_CallFrame frame;
    COEDGE* coedge = path ? Acis(path) : nullptr;
    BODY* profile = aci_BodyOfHandle(body);
    // The direction is dereferenced below and so must be given, while the point is passed on as a
    // pointer and may be null. Returning here leaves the handle as it was.
    if (!coedge || !profile || !direction) return 1;
    cax_SweepOptions options;
    options.m_face = limitingFace ? Acis(limitingFace) : nullptr;
    // The worker takes the first transform by value or reference, so a missing one is replaced by
    // the identity. The second stays a pointer, because null has a meaning of its own there.
    cax_Transform identity;
    cax_Transform_FillIdentity(&identity);
    // The handle is rewritten from the profile pointer after the worker on failure as well, so the
    // caller must read it again and not rely on the body it passed in.
    const bool ok = aci_SweepModel(coedge, point, *direction, first ? *first : identity, second, profile, options);
    *body = CaxBody(profile);
    return ok ? 0 : 1;
}

int cax_Modeling_SweepModel1(cax_COEDGE* path, cax_BODY* body, cax_FACE* limitingFace, double draftAngle,
                             double twistAngle, cax_Point* centreOfTwist) {
    aci_CallFrame frame;
    COEDGE* coedge = path ? Acis(path) : nullptr;
    BODY* profile = aci_BodyOfHandle(body);
    if (!coedge || !profile) return 1;
    cax_SweepOptions options;
    options.m_face = limitingFace ? Acis(limitingFace) : nullptr;
    options.m_draftAngle = draftAngle;
    options.m_twistAngle = twistAngle;
    // The centre is set only when one is given; otherwise the options keep the state they were
    // constructed with.
    if (centreOfTwist) options.SetCenterOfTwist(*centreOfTwist);
    const bool ok = aci_SweepModel1(coedge, profile, options);
    *body = CaxBody(profile);
    return ok ? 0 : 1;
}

// --- merges and subtractions

int cax_Modeling_MergeBodies(cax_BODY* result, cax_ENTITY_LIST* bodies, cax_Transform* transforms, int transformCount,
                             int regularise, cax_IntArray* failed) {
    aci_CallFrame frame;
    BODY* merged = nullptr;
    aci_DynArray<int> failures;
    // The merged body is handed out even when the status is 1, so a caller has to look at the
    // handle and the failure list as well as the status.
    const bool ok =
        aci_MergeBodies(&merged, Bodies(bodies), Transforms(transforms, transformCount), regularise != 0, failures);
    WriteResult(result, merged);
    WriteFailed(failures, failed);
    return ok ? 0 : 1;
}

int cax_Modeling_SubtractBodies(cax_BODY* result, cax_BODY* blank, cax_Transform* blankTransform,
                                cax_ENTITY_LIST* tools, cax_Transform* toolTransforms, int toolTransformCount,
                                cax_IntArray* failed, int skipPreparation) {
    aci_CallFrame frame;
    BODY* b = aci_BodyOfHandle(blank);
    BODY* cut = nullptr;
    aci_DynArray<int> failures;
    cax_Transform identity;
    cax_Transform_FillIdentity(&identity);
    // Without a blank the worker is skipped: the result is null, the failure list is empty and the
    // status is 1. A missing blank transform counts as the identity.
    const bool ok = b && aci_SubtractBodies(&cut, b, blankTransform ? *blankTransform : identity, Bodies(tools),
                                            Transforms(toolTransforms, toolTransformCount), failures,
                                            skipPreparation != 0);
    // Unlike in the merge above, a body left by a failed subtraction is not handed out.
    WriteResult(result, ok ? cut : nullptr);
    WriteFailed(failures, failed);
    return ok ? 0 : 1;
}

namespace {

// One transform pointer per body (null entries when no transforms are given).
aci_DynArray<cax_Transform*> TransformPointers(cax_Transform* transforms, int count) {
    // The entries point into the caller's array, which must hold at least count transforms and
    // stay alive while the result is used. With count 3 and no array the result is three nulls, so
    // its length matches the bodies in either case.
    aci_DynArray<cax_Transform*> out;
    for (int i = 0; i < count; ++i) out.Append(transforms ? &transforms[i] : nullptr);
    return out;
}

aci_DynArray<BODY*> BodyArray(const cax_ENTITY_LIST* list) {
    aci_DynArray<BODY*> out;
    for (BODY* b : Bodies(list)) out.Append(b);
    return out;
}

}  // namespace

int cax_Modeling_NewMergeBodies(cax_ENTITY_LIST* bodies, cax_Transform* transforms, int regularised,
                                cax_BODY* result, cax_IntArray* failed) {
    aci_CallFrame frame;
    const aci_DynArray<BODY*> items = BodyArray(bodies);
    BODY* merged = nullptr;
    aci_DynArray<int> failures;
    // The pointer count is taken from the bodies that passed the filter, not from the length of
    // the caller's list.
    const bool ok =
        aci_NewMergeBodies(items, TransformPointers(transforms, items.Count()), regularised != 0, merged, failures);
    WriteResult(result, merged);
    WriteFailed(failures, failed);
    return ok ? 0 : 1;
}

int cax_Modeling_NewSubtractBodies(cax_BODY* blank, cax_Transform* blankTransform, cax_ENTITY_LIST* tools,
                                   cax_Transform* toolTransforms, int prepare, cax_BODY* result,
                                   cax_IntArray* failed) {
    aci_CallFrame frame;
    BODY* b = aci_BodyOfHandle(blank);
    BODY* cut = nullptr;
    aci_DynArray<int> failures;
    const aci_DynArray<BODY*> items = BodyArray(tools);
    // The blank's transform goes on as a pointer, null included, where the older subtraction puts
    // in an identity.
    const bool ok = b && aci_NewSubtractBodies(b, blankTransform, items, TransformPointers(toolTransforms, items.Count()),
                                               prepare != 0, cut, failures);
    // The pointer is written whatever the status, so a body the worker left in it on failure
    // reaches the caller.
    WriteResult(result, cut);
    WriteFailed(failures, failed);
    return ok ? 0 : 1;
}
