// Reference points, datums and interesting points of a geometric model. Reference points and
// datums are attributes of the kernel body, reached through the flat interface's holders; the
// interesting points (edge mid-points and arc centres offered for picking) are built from the
// edges on first need and dropped whenever the edges are renumbered.
#include <string>

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_caxDatum.h"
#include "aci/impl/aci_caxRefNode.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// Takes a text the flat interface handed out (null allowed) and frees it.
cow_String TakeText(char* text) {
    // The string must be built before the free, as it reads from the text.
    cow_String s(text ? text : "");
    mem_Free(text);
    return s;
}

// The ids of a flat-interface array as a list; the array is released.
cow_List<int> TakeIds(cax_IntArray& got) {
    // The holder's array is emptied here, so the caller must not clear or read it afterwards.
    cow_List<int> out;
    for (int i = 0; i < got.count; ++i) out.Append(got.items[i]);
    cax_ClearIntArray(&got);
    return out;
}

// The arc kind of gml_CoedgeGI::Type.
constexpr int kCircularArc = 2;
// These go into gml_Interesting_point::kind and are separate from the Type() values: the 2 here
// does not mean an arc.
constexpr int kMidPointKind = 2;
constexpr int kCentreKind = 1;

}  // namespace

// --- reference points --------------------------------------------------------------------------

bool gml_GeometricModel::RefPointExists() const {
    // The member is const in this method while the flat interface is given a plain cax_BODY
    // pointer, so a copy of the handle is passed; the other const queries below do the same.
    cax_BODY body = m_Body;
    int exists = 0;
    cax_RefNodeHolder_RefNodeExists(&body, &exists);
    return exists != 0;
}

int gml_GeometricModel::NmrRefPoints() const {
    cax_BODY body = m_Body;
    int count = 0;
    cax_RefNodeHolder_RefNodeCount(&body, &count);
    return count;
}

void gml_GeometricModel::GetRefPointsIds(cow_List<int>& ids) const {
    cax_BODY body = m_Body;
    cax_IntArray got{0, nullptr};
    cax_RefNodeHolder_GetIds(&body, &got);
    // The caller's list is replaced, not extended.
    ids = TakeIds(got);
}

bool gml_GeometricModel::AppendRefPoint(const gsl_Point& point, int id, int nodeNumber, const cow_String& name,
                                        const cow_String& instanceName) {
    const cax_Point p = GslToCax(point);
    // Status 0 means success. The member itself is passed here, not a copy as in the queries, so
    // whatever the call changes in the handle stays with the model.
    return cax_RefNodeHolder_Create(&m_Body, id, &p, name.c_str(), nodeNumber, instanceName.c_str()) == 0;
}

bool gml_GeometricModel::RemoveRefPoint(int id) { return cax_RefNodeHolder_Delete(&m_Body, id) == 0; }

bool gml_GeometricModel::GetFirstRefPoint(gsl_Point& point, int& id, int& nodeNumber, cow_String& instanceName) const {
    cax_BODY body = m_Body;
    cax_Point p{};
    char* text = nullptr;
    // On failure point and instanceName keep their old values, but id and nodeNumber are handed
    // straight to the call, so a caller should not rely on them after false. The text is freed on
    // both paths, here or in TakeText.
    if (cax_RefNode_GetFirstNode_Properties(&body, &p, &id, &nodeNumber, &text) != 0) {
        mem_Free(text);
        return false;
    }
    point = CaxToGsl(p);
    instanceName = TakeText(text);
    return true;
}

bool gml_GeometricModel::GetRefPoint(gsl_Point& point, int id, int& nodeNumber, cow_String& name,
                                     cow_String& instanceName) const {
    cax_BODY body = m_Body;
    cax_Point p{};
    int nodeId = 0;
    char* first = nullptr;
    char* second = nullptr;
    // The two texts come back in the order name, instance name. Each must be released exactly
    // once: both here on failure, or one by one through TakeText on success.
    if (cax_RefNode_GetProperties(&body, id, &p, &nodeId, &nodeNumber, &first, &second) != 0) {
        mem_Free(first);
        mem_Free(second);
        return false;
    }
    point = CaxToGsl(p);
    name = TakeText(first);
    instanceName = TakeText(second);
    return true;
}

void gml_GeometricModel::GetRefPoints(const gsl_Matrix& transform, cls_xo1DArrayList<gsl_Point>& points,
                                      omu_Varray<int>& ids) const {
    cax_BODY body = m_Body;
    cax_PointArray got{0, nullptr};
    cax_IntArray gotIds{0, nullptr};
    cax_RefNodeHolder_GetPoints(&body, &got, &gotIds);
    // The points replace what the caller's list held, while the ids are appended to theirs. Point
    // i and id i line up only if ids was empty on entry.
    std::vector<gsl_Point>& items = points.Items();
    items.clear();
    // The count is of coordinates, not points. With 7 values, points start at 0 and 3, and the
    // seventh value is left out because 6 + 2 is not below 7.
    for (int i = 0; i + 2 < got.count; i += 3)
        items.push_back(transform.Transform(gsl_Point(got.values[i], got.values[i + 1], got.values[i + 2])));
    for (int i = 0; i < gotIds.count; ++i) ids.append(gotIds.items[i]);
    cax_ClearPointArray(&got);
    cax_ClearIntArray(&gotIds);
}

gsl_BBox gml_GeometricModel::GetRefPointsBBox(const omi_BlkBitVect* selected) const {
    gsl_BBox box;
    cax_BODY body = m_Body;
    cax_PointArray got{0, nullptr};
    cax_IntArray ids{0, nullptr};
    cax_RefNodeHolder_GetPoints(&body, &got, &ids);
    // Point i takes the values 3i to 3i + 2 and belongs to id i; the loop ends at the shorter
    // array. With 3 ids and 8 values only points 0 and 1 are used, since 3 * 2 + 2 = 8 is not
    // below 8.
    for (int i = 0; i < ids.count && 3 * i + 2 < got.count; ++i) {
        // A null selection admits every point. With a selection, negative ids are dropped before
        // they could be used as a bit index. If nothing passes, the box is returned as
        // constructed.
        if (selected && (ids.items[i] < 0 || !selected->Test(ids.items[i]))) continue;
        box.Add(gsl_Point(got.values[3 * i], got.values[3 * i + 1], got.values[3 * i + 2]));
    }
    cax_ClearPointArray(&got);
    cax_ClearIntArray(&ids);
    return box;
}

// --- datums ----------------------------------------------------------------------------------

int gml_GeometricModel::NmrDatums() const {
    cax_BODY body = m_Body;
    int count = 0;
    cax_DatumHolder_DatumCount(&body, 0, &count);
    return count;
}

int gml_GeometricModel::NmrCsys() const {
    cax_BODY body = m_Body;
    int count = 0;
    cax_DatumHolder_DatumCount(&body, 4, &count);
    return count;
}

void gml_GeometricModel::GetDatumIds(cow_List<int>& ids) const {
    cax_BODY body = m_Body;
    cax_IntArray got{0, nullptr};
    cax_DatumHolder_GetDatumIds(&body, &got);
    ids = TakeIds(got);
}

void gml_GeometricModel::GetDatumPoints(const gsl_Matrix& transform, omu_Varray<void*>& points,
                                        omu_Varray<int>& ids) const {
    cax_BODY body = m_Body;
    cax_VoidArray got{0, nullptr};
    cax_IntArray gotIds{0, nullptr};
    cax_DatumHolder_GetDatumPoints(&body, &got, &gotIds);
    // Each item is a kernel point with an allocation of its own, freed here once it has been
    // transformed. The new gsl_Point goes out as a void pointer, so the caller has to cast it back
    // and delete it.
    for (int i = 0; i < got.count; ++i) {
        const cax_Point* p = static_cast<const cax_Point*>(got.items[i]);
        if (p) points.append(new gsl_Point(transform.Transform(CaxToGsl(*p))));
        mem_Free(got.items[i]);
    }
    for (int i = 0; i < gotIds.count; ++i) ids.append(gotIds.items[i]);
    cax_ClearVoidArray(&got);
    cax_ClearIntArray(&gotIds);
}

// --- interesting points ----------------------------------------------------------------------

int gml_GeometricModel::GetNumIPs() const {
    // A built list answers with its length. Otherwise the edges are counted without building
    // anything: three straight edges and one arc give 3 + 2 = 5.
    if (m_InterestingPointsBuilt) return m_InterestingPoints.length();
    int n = 0;
    for (int e = 1; e <= NumberOfEdges(); ++e) {
        const gml_CoedgeGI* coedge = GetCoedge(EdgeToCoedge(static_cast<unsigned>(e)));
        if (!coedge) continue;
        n += coedge->Type() == kCircularArc ? 2 : 1;
    }
    return n;
}

const gml_Interesting_point* gml_GeometricModel::FindInterestingPoint(int n) const {
    BuildInterestingPoints();
    // The number n counts from 1, so entry n sits at position n - 1 and carries the id -n.
    if (n <= 0 || n > m_InterestingPoints.length()) return nullptr;
    return m_InterestingPoints.at(n - 1);
}

void gml_GeometricModel::BuildInterestingPoints() const {
    // The flag, not the list's length, records that building was done, so a model without such
    // points is not searched again at each call. A bare copy returns with the flag still unset.
    if (m_InterestingPointsBuilt || m_BareCopy) return;
    auto add = [&](const gsl_Point& at, int kind, gml_CoedgeGI* coedge) {
        auto* ip = new gml_Interesting_point;
        ip->point = at;
        ip->kind = kind;
        ip->component = coedge;
        m_InterestingPoints.append(ip);
        // Must follow the append, so that the length already includes this point: the first gets
        // id -1, the second -2.
        ip->id = -m_InterestingPoints.length();
    };
    // Edge numbers start at 1. Going by edge through one coedge each, instead of over all coedges,
    // gives an edge its points once even when several coedges share it.
    for (int e = 1; e <= NumberOfEdges(); ++e) {
        gml_CoedgeGI* coedge = GetCoedge(EdgeToCoedge(static_cast<unsigned>(e)));
        if (!coedge || gml_HasNonMeshableBoolMark(coedge) || gml_IsAttachmentPt(coedge) ||
            gml_IsAttachmentLine(coedge))
            continue;
        gsl_Point mid;
        coedge->EvaluateMidPoint(mid);
        add(mid, kMidPointKind, coedge);
        gsl_Point centre;
        // The centre is added only when ArcCenter succeeds, and directly after the arc's
        // mid-point: if the mid-point has id -3, the centre has -4. Changing this order would
        // change the ids.
        if (coedge->Type() == kCircularArc && coedge->ArcCenter(centre)) add(centre, kCentreKind, coedge);
    }
    m_InterestingPointsBuilt = true;
}
