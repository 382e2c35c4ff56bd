/*
 * Answers queries about the mesh controls attached to kernel entities, and edits or removes those
 * controls. Most methods find a property attribute on the entity, mapping a coedge to its edge
 * where edge controls are meant, and then copy its data out or change it inside a modifying
 * bracket. Part seeds take an extra step through the holder attached to the body. The flat
 * functions at the end turn interface handles into kernel pointers, call the matching method on a
 * temporary object and write the results through optional output pointers.
 */
#include "acm/impl/acm_MeshPropUtils.h"

#include <cstring>
#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_PartPropHolder.h"
#include "aci/impl/aci_PartProperty.h"
#include "aci/impl/aci_Property.h"
#include "acm/impl/acm_EdgeSeedProp.h"
#include "acm/impl/acm_ElemTypeProp.h"
#include "acm/impl/acm_MapRegionProp.h"
#include "acm/impl/acm_MeshStyleProp.h"
#include "acm/impl/acm_PartSeedProp.h"
#include "acm/impl/acm_SweepRevRegionProp.h"
#include "acm/impl/acm_VirtualChildBPA.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace {

// Anything other than a coedge passes through unchanged, so callers may hand in edges, faces or
// cells as well.
ENTITY* EdgeOf(ENTITY* e) { return is_COEDGE(e) ? static_cast<COEDGE*>(e)->edge() : e; }

// Runs the edit in a modifying bracket: false when the bracket failed.
template <class F>
bool Edit(F&& work) {
    // The work reports nothing back, so finding no property to change still counts as success.
    // Callers that need to know more capture a flag, as CopyPropFromTo does.
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) { work(); });
    return !bracket.Failed();
}

// Covers all loops of the face, so coedges of inner boundaries are included. The coedges are
// appended; out is not cleared first.
void LoopCoedges(const FACE* face, std::vector<COEDGE*>& out) {
    for (LOOP* l = face->loop(); l; l = l->next()) {
        std::vector<COEDGE*> ring;
        l->coedges(ring);
        out.insert(out.end(), ring.begin(), ring.end());
    }
}

bool IsCell3D(const ENTITY* e) { return e && e->identity(0) == CELL3D_TYPE; }

}  // namespace

bool acm_MeshPropUtils::GcHasEdgeSeedProp(ENTITY* edge, bool& hasProp) const {
    aci_DirectAccess direct;
    // The answer is in hasProp; the return value is true either way.
    hasProp = acm_EdgeSeedProp::Find(EdgeOf(edge)) != nullptr;
    return true;
}

bool acm_MeshPropUtils::GcHasPartSeedProp(BODY* body, bool& hasProp) const {
    aci_DirectAccess direct;
    // The part seed hangs on a holder attached to the body, not on the body itself, so a body
    // without a holder has no part seed.
    aci_PartPropHolder* holder = aci_PartPropHolder::Find(body);
    hasProp = holder && acm_PartSeedProp::Find(holder);
    return true;
}

bool acm_MeshPropUtils::GcHasAMapRegionProp(ENTITY* entity, bool& hasProp) const {
    aci_DirectAccess direct;
    // Here the return value repeats hasProp, unlike the two seed queries above, which return true
    // even when nothing is found.
    hasProp = acm_MapRegionProp::Find(entity) != nullptr;
    return hasProp;
}

bool acm_MeshPropUtils::SweepPathOnRegion(ENTITY* entity, const ENTITY* pathCoedge) const {
    if (IsCell3D(entity)) return true;   // the faces of a cell are not walked here: kept as valid
    if (!is_FACE(entity)) return false;
    // The path is compared by pointer with every coedge of the face, so the partner coedge on a
    // neighbouring face does not count as being on this one.
    std::vector<COEDGE*> coedges;
    LoopCoedges(static_cast<FACE*>(entity), coedges);
    for (COEDGE* c : coedges)
        if (c == pathCoedge) return true;
    return false;
}

// This query can change the model: a sweep control whose path coedge is no longer on the face is
// removed. The result is then hasProp false, and the return value tells whether the removal
// worked. With no control at all it returns true with hasProp false.
bool acm_MeshPropUtils::GcHasASweepRegionProp(ENTITY* entity, bool& hasProp) const {
    hasProp = false;
    acm_SweepRevRegionProp* p = acm_SweepRevRegionProp::Find(entity);
    if (!p) return true;
    if (SweepPathOnRegion(entity, p->PathCoedge())) {
        hasProp = true;
        return true;
    }
    return Edit([&] { p->lose(); });
}

// Returns false when there is no control, and true with count 0 and a null array when the control
// has no corners. A failed allocation also gives false, with count set back to 0.
bool acm_MeshPropUtils::GetMapRgnCorners(ENTITY* entity, int& count, void**& corners) const {
    aci_DirectAccess direct;
    count = 0;
    corners = nullptr;
    acm_MapRegionProp* p = acm_MapRegionProp::Find(entity);
    if (!p) return false;
    count = p->CornerCount();
    if (count > 0) {
        corners = static_cast<void**>(mem_Malloc(sizeof(void*) * static_cast<std::size_t>(count)));
        if (!corners) {
            count = 0;
            return false;
        }
        // The array keeps the order of the control's corners, so with four corners entry 2 belongs
        // to Corner(2).
        for (int i = 0; i < count; ++i) corners[i] = aci_BackPointer::GetGC(p->Corner(i), false);
    }
    return true;
}

bool acm_MeshPropUtils::GetSweepPathFromProp(ENTITY* entity, bool& edgeAligned, void*& path) const {
    path = nullptr;
    acm_SweepRevRegionProp* p = acm_SweepRevRegionProp::Find(entity);
    if (!p) return false;
    // Both values are read before the edit below, because p must not be used once lose() has run
    // on it.
    const bool aligned = p->EdgeAligned();
    ENTITY* pathCoedge = p->PathCoedge();
    if (!SweepPathOnRegion(entity, pathCoedge) && !Edit([&] { p->lose(); })) return false;
    // edgeAligned is written only on success, while path is already null on the early returns.
    edgeAligned = aligned;
    path = aci_BackPointer::GetGC(pathCoedge, false);
    return true;
}

// A null body, a missing holder and a missing seed all end the same way: out holds default
// controls and the result is true. The caller cannot tell from the return value whether a seed
// exists; GcHasPartSeedProp answers that.
bool acm_MeshPropUtils::GetPartSeedControlData(BODY* body, cax_SeedControls& out) const {
    aci_DirectAccess direct;
    out = cax_SeedControls();
    aci_PartPropHolder* holder = body ? aci_PartPropHolder::Find(body) : nullptr;
    acm_PartSeedProp* seed = holder ? acm_PartSeedProp::Find(holder) : nullptr;
    if (!seed) return true;
    // The part property stores separate values, so a full control object is assembled here with
    // the creator and type fixed to USER_CREATOR and SEED_PART. The sag and the minimum size
    // factor are not constructor arguments and are set afterwards.
    cax_SeedControls s(seed->PartSeedSize(), static_cast<cax_SeedStatus>(seed->SeedStatus()), USER_CREATOR, SEED_PART);
    s.m_maxRelativeSag = seed->MaxRelativeSag();
    s.SetMinElemSzFactor(seed->MinElemSizeFactor());
    out = s;
    return true;
}

bool acm_MeshPropUtils::GetSeedControlData(ENTITY* edge, BODY* body, cax_SeedControls& out) const {
    aci_DirectAccess direct;
    // A seed on the edge wins outright: its controls are returned whole and nothing is merged in
    // from the part seed. Only without one does the body matter, so body may be null.
    if (acm_EdgeSeedProp* p = acm_EdgeSeedProp::Find(EdgeOf(edge))) {
        out = p->SeedControls();
        return true;
    }
    return GetPartSeedControlData(body, out);
}

bool acm_MeshPropUtils::GetMeshControlData(ENTITY* entity, cax_MeshControls& out) const {
    aci_DirectAccess direct;
    out = cax_MeshControls();
    // Coedges and vertices get the defaults without a lookup. Unlike GetElemControls, a coedge is
    // not replaced by its edge here.
    if (!entity || is_COEDGE(entity) || is_VERTEX(entity)) return true;
    if (acm_MeshStyleProp* p = acm_MeshStyleProp::Find(entity)) out = p->Controls();
    return true;
}

bool acm_MeshPropUtils::GetElemControls(ENTITY* entity, int layerId, cax_ElemControls& out) const {
    aci_DirectAccess direct;
    out = cax_ElemControls();
    // Element controls are stored per layer, so a property on another layer does not count and the
    // defaults stay in out.
    if (acm_ElemTypeProp* p = acm_ElemTypeProp::FindLayer(EdgeOf(entity), layerId)) out = p->Controls();
    return true;
}

bool acm_MeshPropUtils::GetMeshOrderData(ENTITY* entity, cax_GeomOrder& order) const {
    cax_ElemControls controls;
    // The order is taken from layer 0 only. Without a property there, it is whatever default
    // controls give.
    GetElemControls(entity, 0, controls);
    order = controls.GetGeomOrder();
    return true;
}

// Three results are possible: true with null for a non-coedge or a coedge without partner, false
// when the partner carries no virtual child attribute, and true with the child otherwise.
bool acm_MeshPropUtils::GetPartnerChildCoed(ENTITY* coedge, void*& out) const {
    aci_DirectAccess direct;
    out = nullptr;
    if (!is_COEDGE(coedge)) return true;
    COEDGE* partner = static_cast<COEDGE*>(coedge)->partner();
    if (!partner) return true;
    acm_VirtualChildBPA* a = acm_VirtualChildBPA::Find(partner);
    if (!a) return false;
    out = a->VirtualChild();
    return true;
}

// Adds the feature ids of the properties on the body's faces, coedges, vertices and edges, and
// then those of the part properties. Bits already set in the caller's vector stay set, so results
// of several bodies can be gathered in one vector.
bool acm_MeshPropUtils::GetMeshPropFeats(BODY* body, omi_BlkBitVect& bits) const {
    aci_DirectAccess direct;
    if (!body) return false;
    bool found = false;
    // A negative id still counts as found but sets no bit. Properties with ids 3, -1 and 3 set bit
    // 3 alone, and a lone -1 returns true with no bit set.
    auto mark = [&](int id) {
        found = true;
        if (id >= 0) bits.Set(id);
    };
    ENTITY_LIST lists[4];
    api_get_faces(body, lists[0]);
    api_get_coedges(body, lists[1]);
    api_get_vertices(body, lists[2]);
    api_get_edges(body, lists[3]);
    for (const ENTITY_LIST& list : lists)
        for (ENTITY* e : list)
            for (aci_Property* p = aci_Property::FirstProperty(e); p; p = aci_Property::NextProperty(p))
                mark(p->GetFeatureId(0));
    if (aci_PartPropHolder* holder = aci_PartPropHolder::Find(body)) {
        // The three type numbers narrow the search level by level down to aci_PartProperty, which
        // the cast in the loop relies on. The same three must be passed to find_next_attrib.
        const int wpj = AttribWPJ::TypeNumber(), feature = aci_Feature::TypeNumber(),
                  part = aci_PartProperty::TypeNumber();
        for (ATTRIB* a = find_attrib(holder, wpj, feature, part); a; a = find_next_attrib(a, wpj, feature, part))
            mark(static_cast<aci_PartProperty*>(a)->GetFeatureId(0));
    }
    return found;
}

bool acm_MeshPropUtils::ResetMeshControlsMeshTech(ENTITY* entity) const {
    // The property's own data is changed in place and only the technique is reset; the other mesh
    // controls keep their values.
    return Edit([&] {
        if (acm_MeshStyleProp* p = acm_MeshStyleProp::Find(entity))
            static_cast<cax_MeshControls*>(p->GetData())->m_meshTechnique = MTECH_UNKNOWN;
    });
}

bool acm_MeshPropUtils::ClearMapCornersProp(ENTITY* entity) const {
    // An entity that is not a face, or a face without the control, is already in the wanted state,
    // so both give true.
    if (!is_FACE(entity)) return true;
    acm_MapRegionProp* p = acm_MapRegionProp::Find(entity);
    if (!p) return true;
    return Edit([&] { p->lose(); });
}

bool acm_MeshPropUtils::ClearSweepPathProp(ENTITY* entity) const {
    if (!entity || !(entity->identity(0) == FACE_TYPE || IsCell3D(entity))) return true;
    // Repeats until no sweep control is found, so several on one entity are all removed. Each
    // removal has its own bracket: if one fails, those before it are already gone and the loop
    // stops with false.
    while (acm_SweepRevRegionProp* p = acm_SweepRevRegionProp::Find(entity))
        if (!Edit([&] { p->lose(); })) return false;
    return true;
}

// Copies one control between entities, each coedge standing for its edge. Only element and mesh
// kinds are handled; another kind leaves source null and gives false, as does a missing control on
// the source entity.
bool acm_MeshPropUtils::CopyPropFromTo(ENTITY* from, ENTITY* to, int propertyKind) const {
    from = EdgeOf(from);
    to = EdgeOf(to);
    if (!from || !to) return false;
    aci_Property* source = nullptr;
    if (propertyKind == PROPERTY_ELEMENT)
        source = acm_ElemTypeProp::FindLayer(from, 0);
    else if (propertyKind == PROPERTY_MESH)
        source = acm_MeshStyleProp::Find(from);
    if (!source) return false;
    bool copied = false;
    // CopyOnto can return null without the bracket failing, so both results are needed for
    // success.
    const bool ok = Edit([&] { copied = source->CopyOnto(to) != nullptr; });
    return ok && copied;
}

bool acm_MeshPropUtils::DeleteElemTypeProp(ENTITY* entity, int layerId) const {
    // The lookup runs inside the bracket, and only the control of the given layer is removed. A
    // missing control still gives true.
    return Edit([&] {
        if (acm_ElemTypeProp* p = acm_ElemTypeProp::FindLayer(EdgeOf(entity), layerId)) p->lose();
    });
}

bool acm_MeshPropUtils::DeleteEdgeSeedProp(ENTITY* edge) const {
    return Edit([&] {
        if (acm_EdgeSeedProp* p = acm_EdgeSeedProp::Find(EdgeOf(edge))) p->lose();
    });
}

bool acm_MeshPropUtils::DeletePartSeedProp(BODY* body) const {
    return Edit([&] {
        // Removes the seed property but leaves the holder on the body, so other part properties
        // kept there are untouched.
        aci_PartPropHolder* holder = body ? aci_PartPropHolder::Find(body) : nullptr;
        if (acm_PartSeedProp* p = holder ? acm_PartSeedProp::Find(holder) : nullptr) p->lose();
    });
}

bool acm_MeshPropUtils::ResetSeedStatus(const ENTITY_LIST& coedges, int status) const {
    // Edges are gathered before the bracket opens, and entries that do not lead to an edge are
    // dropped. All seeds are then changed in a single bracket, so one result covers the whole
    // list.
    ENTITY_LIST edges;
    for (ENTITY* e : coedges) {
        ENTITY* edge = EdgeOf(e);
        if (is_EDGE(edge)) edges.add(edge);
    }
    return Edit([&] {
        // Edges without a seed of their own are passed over; no seed is created for them.
        for (ENTITY* edge : edges)
            if (acm_EdgeSeedProp* p = acm_EdgeSeedProp::Find(edge))
                static_cast<cax_SeedControls*>(p->GetData())->m_seedStatus = static_cast<cax_SeedStatus>(status);
    });
}

bool acm_MeshPropUtils::SetEdgeSeedStatus(ENTITY* edge, int status) const {
    // Only the status field is overwritten, in the property's own data. The integer is cast to
    // cax_SeedStatus without a range check, so the caller must pass a valid value.
    return Edit([&] {
        if (acm_EdgeSeedProp* p = acm_EdgeSeedProp::Find(EdgeOf(edge)))
            static_cast<cax_SeedControls*>(p->GetData())->m_seedStatus = static_cast<cax_SeedStatus>(status);
    });
}

// Checks that every corner of the control is still a vertex of the face. A control without corners
// passes; with four corners of which one has left the face, the result is false at that one.
bool acm_MeshPropUtils::MapRgnCornersOnFace(ENTITY* face, const acm_MapRegionProp* control) const {
    aci_DirectAccess direct;
    if (!is_FACE(face) || !control) return false;
    std::vector<COEDGE*> coedges;
    LoopCoedges(static_cast<FACE*>(face), coedges);
    for (int i = 0; i < control->CornerCount(); ++i) {
        bool found = false;
        // Testing start vertices alone is enough in a closed loop, since each vertex there is the
        // start of some coedge.
        for (COEDGE* c : coedges)
            if (c->start() == control->Corner(i)) {
                found = true;
                break;
            }
        if (!found) return false;
    }
    return true;
}

// --- flat interface
namespace {

// A null handle becomes a null kernel pointer here, so the handle conversion is never called with
// null.
ENTITY* Ent(cax_ENTITY* h) { return h ? Acis(h) : nullptr; }
BODY* Bdy(cax_BODY* h) { return h ? Acis(h) : nullptr; }

// Each output pointer is optional, so a caller passes null for the values it does not want.
void PutSeed(const cax_SeedControls& s, int* seedStatus, int* seedType, int* seedCreator, int* numElems,
             double* approxElemSz, double* lfRatio, double* maxRelativeSag, double* minElemSz,
             double* minElemSzFactor) {
    if (seedStatus) *seedStatus = s.m_seedStatus;
    if (seedType) *seedType = s.m_seedType;
    if (seedCreator) *seedCreator = s.m_seedCreator;
    if (numElems) *numElems = s.m_numElems;
    if (approxElemSz) *approxElemSz = s.m_approxElemSz;
    if (lfRatio) *lfRatio = s.m_lfRatio;
    if (maxRelativeSag) *maxRelativeSag = s.m_maxRelativeSag;
    if (minElemSz) *minElemSz = s.m_minElemSz;
    if (minElemSzFactor) *minElemSzFactor = s.m_minElemSzFactor;
}

// The cast lets enum, flag and number fields go out through plain int or double pointers; a null
// pointer skips the value.
template <class T, class V>
void Put(T* out, V value) {
    if (out) *out = static_cast<T>(value);
}

}  // namespace

int cax_MeshPropUtils_GcHasEdgeSeedProp(cax_ENTITY* edge, int* hasProp) {
    aci_CallFrame frame;
    bool has = false;
    acm_MeshPropUtils().GcHasEdgeSeedProp(Ent(edge), has);
    Put(hasProp, cax_BoolToInt(has));
    // The return value is 1 regardless of the answer, so callers must read hasProp.
    return 1;
}

int cax_MeshPropUtils_GcHasPartSeedProp(cax_BODY* body, int* hasProp) {
    aci_CallFrame frame;
    bool has = false;
    acm_MeshPropUtils().GcHasPartSeedProp(Bdy(body), has);
    Put(hasProp, cax_BoolToInt(has));
    return 1;
}

int cax_MeshPropUtils_GcHasAMapRegionProp(cax_ENTITY* entity, int* hasProp) {
    aci_CallFrame frame;
    bool has = false;
    const bool r = acm_MeshPropUtils().GcHasAMapRegionProp(Ent(entity), has);
    Put(hasProp, cax_BoolToInt(has));
    // Returns 0 when there is no control, so here the return value and hasProp agree.
    return cax_BoolToInt(r);
}

int cax_MeshPropUtils_GcHasASweepRegionProp(cax_ENTITY* entity, int* hasProp) {
    aci_CallFrame frame;
    bool has = false;
    const bool r = acm_MeshPropUtils().GcHasASweepRegionProp(Ent(entity), has);
    Put(hasProp, cax_BoolToInt(has));
    // A return of 0 means that an outdated control could not be removed, not that none exists;
    // that case gives 1 with hasProp 0.
    return cax_BoolToInt(r);
}

int cax_MeshPropUtils_GetMapRgnCorners(cax_ENTITY* entity, int* count, void*** corners) {
    aci_CallFrame frame;
    int n = 0;
    void** array = nullptr;
    const bool r = acm_MeshPropUtils().GetMapRgnCorners(Ent(entity), n, array);
    Put(count, n);
    // Ownership of the array passes to the caller through corners. Without that pointer nobody
    // could release it, so it is freed here and only the count is delivered.
    if (corners)
        *corners = array;
    else
        mem_Free(array);
    return cax_BoolToInt(r);
}

int cax_MeshPropUtils_GetSweepPathFromProp(cax_ENTITY* entity, int* edgeAligned, gml_CoedgeGI** path) {
    aci_CallFrame frame;
    bool aligned = false;
    void* p = nullptr;
    const bool r = acm_MeshPropUtils().GetSweepPathFromProp(Ent(entity), aligned, p);
    // Only a 1 is ever stored. When the path is not edge aligned, or no control is found, the
    // caller's value stays as it was, so it must be set beforehand.
    if (aligned && edgeAligned) *edgeAligned = 1;
    if (path) *path = static_cast<gml_CoedgeGI*>(p);
    return cax_BoolToInt(r);
}

int cax_MeshPropUtils_GetPartnerChildCoed(cax_ENTITY* coedge, void** out) {
    aci_CallFrame frame;
    void* p = nullptr;
    // p starts as null, so out receives null whenever no child is found, whatever the return value
    // says.
    const bool r = acm_MeshPropUtils().GetPartnerChildCoed(Ent(coedge), p);
    Put(out, p);
    return cax_BoolToInt(r);
}

int cax_MeshPropUtils_GetSeedControlData(cax_ENTITY* edge, cax_BODY* body, int* seedStatus, int* seedType,
                                         int* seedCreator, int* numElems, double* approxElemSz, double* lfRatio,
                                         double* maxRelativeSag, double* minElemSz, double* minElemSzFactor) {
    aci_CallFrame frame;
    cax_SeedControls s;
    // The result is not passed on: without any seed the caller receives the default control values
    // and still gets 1.
    acm_MeshPropUtils().GetSeedControlData(Ent(edge), Bdy(body), s);
    PutSeed(s, seedStatus, seedType, seedCreator, numElems, approxElemSz, lfRatio, maxRelativeSag, minElemSz,
            minElemSzFactor);
    return 1;
}

int cax_MeshPropUtils_GetPartSeedControlData(cax_BODY* body, int* seedStatus, int* seedType, int* seedCreator,
                                             int* numElems, double* approxElemSz, double* lfRatio,
                                             double* maxRelativeSag, double* minElemSz, double* minElemSzFactor) {
    aci_CallFrame frame;
    cax_SeedControls s;
    acm_MeshPropUtils().GetPartSeedControlData(Bdy(body), s);
    PutSeed(s, seedStatus, seedType, seedCreator, numElems, approxElemSz, lfRatio, maxRelativeSag, minElemSz,
            minElemSzFactor);
    return 1;
}

int cax_MeshPropUtils_GetMeshControlData(cax_ENTITY* entity, int* meshTopology, int* meshTechnique,
                                         int* meshAlgorithm, int* meshTransition, int* allowStructAlg,
                                         double* growthRatio) {
    aci_CallFrame frame;
    cax_MeshControls c;
    // As with the seeds, defaults are delivered when no style control applies, and the return
    // value does not show the difference.
    acm_MeshPropUtils().GetMeshControlData(Ent(entity), c);
    Put(meshTopology, c.m_meshTopology);
    Put(meshTechnique, c.m_meshTechnique);
    Put(meshAlgorithm, c.m_meshAlgorithm);
    Put(meshTransition, c.m_meshTransition);
    Put(allowStructAlg, c.m_allowStructAlg);
    Put(growthRatio, c.m_growthRatio);
    return 1;
}

int cax_MeshPropUtils_GetMeshOrderData(cax_ENTITY* entity, int* geomOrder) {
    aci_CallFrame frame;
    cax_GeomOrder order = ORDER_UNKNOWN;
    acm_MeshPropUtils().GetMeshOrderData(Ent(entity), order);
    Put(geomOrder, order);
    return 1;
}

int cax_MeshPropUtils_ElemCtrlParams_GetData(
    cax_ENTITY* entity, int layerId, char* elemType, int* geomOrder, int* elemLibrary, int* hrGlsStiffnessDefined,
    int* bendingHrGlsDefined, int* drillingHrGlsDefined, int* lengthRatioDefined, double* hrGlsStiffness,
    double* bendingHrGls, double* drillingHrGls, int* kinematicSplit, int* hourglassCtrl, double* weightFactor,
    int* soAccuracy, int* stressRate, int* displHrGlsDefined, int* rotHrGlsDefined, int* oopDispHrGlsDefined,
    double* displHrGls, double* rotHrGls, double* oopDispHrGls, double* lengthRatio, int* distortionCtrl,
    int* maxDegradationDefined, int* viscosityDefined, int* linearBulkViskDefined, int* quadraticBulkViskDefined,
    double* maxDegradation, double* viscosity, int* elemDeletion, double* linearBulkVisk, double* quadraticBulkVisk,
    int groupSelector) {
    aci_CallFrame frame;
    cax_ElemControls controls;
    acm_MeshPropUtils().GetElemControls(Ent(entity), layerId, controls);
    // g refers into the local controls object, so the values must be copied out before the
    // function returns. An unknown selector falls to the line/quad/hex group.
    const cax_ElemCtrlParams& g = groupSelector == 1   ? controls.m_triWedgeParams
                                  : groupSelector == 2 ? controls.m_tetParams
                                                       : controls.m_lineQuadHexParams;
    if (elemType) {
        // At most 15 characters and the terminator, as the caller's buffer holds.
        const std::size_t n = ::strnlen(g.m_elemType, 15);
        // A 5-character type name writes 6 bytes. A 20-character one is cut to 15, with the
        // terminator at index 15, the last of the 16.
        std::memcpy(elemType, g.m_elemType, n);
        elemType[n] = '\0';
    }
    Put(geomOrder, g.m_geomOrder);
    Put(elemLibrary, g.m_elemLibrary);
    // The Defined flags go out as exactly 1 or 0. The matching values are written whether or not
    // their flag is set, so a reader should check the flag first.
    Put(hrGlsStiffnessDefined, g.m_hrGlsStiffnessDefined ? 1 : 0);
    Put(bendingHrGlsDefined, g.m_bendingHrGlsDefined ? 1 : 0);
    Put(drillingHrGlsDefined, g.m_drillingHrGlsDefined ? 1 : 0);
    Put(lengthRatioDefined, g.m_lengthRatioDefined ? 1 : 0);
    Put(hrGlsStiffness, g.m_hrGlsStiffness);
    Put(bendingHrGls, g.m_bendingHrGls);
    Put(drillingHrGls, g.m_drillingHrGls);
    Put(kinematicSplit, g.m_kinematicSplit);
    Put(hourglassCtrl, g.m_hourglassCtrl);
    Put(weightFactor, g.m_weightFactor);
    Put(soAccuracy, g.m_soAccuracy);
    Put(stressRate, g.m_stressRate);
    Put(displHrGlsDefined, g.m_displHrGlsDefined ? 1 : 0);
    Put(rotHrGlsDefined, g.m_rotHrGlsDefined ? 1 : 0);
    Put(oopDispHrGlsDefined, g.m_oopDispHrGlsDefined ? 1 : 0);
    Put(displHrGls, g.m_displHrGls);
    Put(rotHrGls, g.m_rotHrGls);
    Put(oopDispHrGls, g.m_oopDispHrGls);
    Put(lengthRatio, g.m_lengthRatio);
    Put(distortionCtrl, g.m_distortionCtrl);
    Put(maxDegradationDefined, g.m_maxDegradationDefined ? 1 : 0);
    Put(viscosityDefined, g.m_viscosityDefined ? 1 : 0);
    Put(linearBulkViskDefined, g.m_linearBulkViskDefined ? 1 : 0);
    Put(quadraticBulkViskDefined, g.m_quadraticBulkViskDefined ? 1 : 0);
    Put(maxDegradation, g.m_maxDegradation);
    Put(viscosity, g.m_viscosity);
    Put(elemDeletion, g.m_elemDeletion);
    Put(linearBulkVisk, g.m_linearBulkVisk);
    Put(quadraticBulkVisk, g.m_quadraticBulkVisk);
    // Returns 0 in every case, unlike the getters above that return 1, so it says nothing about
    // whether a control was found.
    return 0;
}

void cax_MeshPropUtils_GetMeshPropFeats(cax_BODY* body, omi_BlkBitVect* bits) {
    aci_CallFrame frame;
    // Without a bit vector the body is not walked at all. The found result is dropped, so a
    // property with a negative id leaves no trace for this caller.
    if (bits) acm_MeshPropUtils().GetMeshPropFeats(Bdy(body), *bits);
}

int cax_MeshPropUtils_ResetMeshControlsMeshTech(cax_ENTITY* entity) {
    aci_CallFrame frame;
    // A result of 1 also covers an entity without a style control; 0 means that the bracket
    // failed.
    return cax_BoolToInt(acm_MeshPropUtils().ResetMeshControlsMeshTech(Ent(entity)));
}

int cax_MeshPropUtils_ClearMapCornersProp(cax_ENTITY* entity) {
    aci_CallFrame frame;
    return cax_BoolToInt(acm_MeshPropUtils().ClearMapCornersProp(Ent(entity)));
}

int cax_MeshPropUtils_ClearSweepPathProp(cax_ENTITY* entity) {
    aci_CallFrame frame;
    return cax_BoolToInt(acm_MeshPropUtils().ClearSweepPathProp(Ent(entity)));
}

int cax_MeshPropUtils_CopyPropFromTo(cax_ENTITY* from, cax_ENTITY* to, int propertyKind) {
    aci_CallFrame frame;
    // Unlike the delete functions below, this gives 0 when there is no control to copy.
    return cax_BoolToInt(acm_MeshPropUtils().CopyPropFromTo(Ent(from), Ent(to), propertyKind));
}

int cax_MeshPropUtils_DeleteElemTypeProp(cax_ENTITY* entity, int layerId) {
    aci_CallFrame frame;
    return cax_BoolToInt(acm_MeshPropUtils().DeleteElemTypeProp(Ent(entity), layerId));
}

int cax_MeshPropUtils_DeleteEdgeSeedProp(cax_ENTITY* edge) {
    aci_CallFrame frame;
    return cax_BoolToInt(acm_MeshPropUtils().DeleteEdgeSeedProp(Ent(edge)));
}

int cax_MeshPropUtils_DeletePartSeedProp(cax_BODY* body) {
    aci_CallFrame frame;
    return cax_BoolToInt(acm_MeshPropUtils().DeletePartSeedProp(Bdy(body)));
}

int cax_MeshPropUtils_ResetSeedStatus(cax_ENTITY_LIST* coedges, int seedStatus) {
    aci_CallFrame frame;
    ENTITY_LIST list;
    // A null handle leaves the list empty, so no seed is changed and the result depends only on
    // the bracket.
    if (coedges) Acis(coedges, list);
    return cax_BoolToInt(acm_MeshPropUtils().ResetSeedStatus(list, seedStatus));
}
