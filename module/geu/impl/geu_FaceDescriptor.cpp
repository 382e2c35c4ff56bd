/*
 * Records a face with the ids and points of its bounding edges and their end vertices, and finds
 * it again in a geometric model. FindFaceUnique calls FindFaceCandidates, which looks for the face
 * directly or through FindEdges, and applies the virtual test to the result. The id lists run in
 * step with _num_edges, while the three point lists run in step with each other. A successful find
 * rewrites the points, and one that started on the point route also records the lists anew and
 * switches to the id route, so finding changes the descriptor.
 */
#include "geu/impl/geu_FaceDescriptor.h"

#include <algorithm>
#include <string>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "geu/impl/geu_DebugNotes.h"
#include "gml/impl/gml_BoundingQueries.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace {
// Reading, writing and the class metadata share these handles. Each id list is stored as two
// integer lists, which is why three lists need six handles.
const cls_FieldHandle kNumEdges(0, "_num_edges");
const cls_FieldHandle kEdgesPers(1, "_bounding_edges_gt_pers_id");
const cls_FieldHandle kEdgesFeature(2, "_bounding_edges_gt_feature_id");
const cls_FieldHandle kVert1Pers(3, "_vert1_gt_pers_id");
const cls_FieldHandle kVert1Feature(4, "_vert1_gt_feature_id");
const cls_FieldHandle kVert2Pers(5, "_vert2_gt_pers_id");
const cls_FieldHandle kVert2Feature(6, "_vert2_gt_feature_id");
const cls_FieldHandle kEdgePoints(7, "_edgePoints");
const cls_FieldHandle kVert1Points(8, "_vert1Points");
const cls_FieldHandle kVert2Points(9, "_vert2Points");

cax_PersId IdOf(const gml_GeometricComponent* c) { return c ? c->GetPersId() : cax_PersId{0, 0}; }
// A missing vertex still yields a default point, so RecordEdgePoints can append to all three point
// lists and keep them equally long.
gsl_Point PointOf(const gml_GeometricComponent* c) { return c ? c->GetArbitraryPointIn() : gsl_Point(); }

// The face's coedges as a component list.
omu_ObjVarray<gml_GeometricComponent> CoedgesOf(const gml_FaceGI* face) {
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(face, n);
    return geu_TakeComponents(coedges, n);
}

// Empties the content but keeps the list object, unlike the reset in AllocateLists; a list that
// was not created stays null.
void Empty(std::unique_ptr<geu_IdList>& ids) {
    if (ids) ids->Clear();
}
void Empty(std::unique_ptr<geu_PointList>& points) {
    if (points) points->Items().clear();
}
}  // namespace

// --- construction ------------------------------------------------------------------------------------

geu_FaceDescriptor::geu_FaceDescriptor() = default;

// A null other gives the same content as the default constructor. The object ids of this class are
// not copied, here or in the assignment.
geu_FaceDescriptor::geu_FaceDescriptor(const geu_FaceDescriptor* other) : geu_SurfDescriptor(other) {
    if (other) CopyLists(*other);
}

geu_FaceDescriptor::geu_FaceDescriptor(const geu_FaceDescriptor& other) : geu_FaceDescriptor(&other) {}

geu_FaceDescriptor& geu_FaceDescriptor::operator=(const geu_FaceDescriptor& other) {
    // Needed for correctness, not only speed: AllocateLists(true) drops this object's lists, which
    // in a self-assignment are also the source.
    if (this == &other) return *this;
    AllocateLists(true);
    CopyContent(other);
    CopyLists(other);
    return *this;
}

void geu_FaceDescriptor::CopyLists(const geu_FaceDescriptor& other) {
    _num_edges = other._num_edges;
    _bounding_edges_gt_ids = geu_CopyIds(other._bounding_edges_gt_ids);
    _vert1_gt_ids = geu_CopyIds(other._vert1_gt_ids);
    _vert2_gt_ids = geu_CopyIds(other._vert2_gt_ids);
    _edgePoints = geu_CopyPoints(other._edgePoints);
    _vert1Points = geu_CopyPoints(other._vert1Points);
    _vert2Points = geu_CopyPoints(other._vert2Points);
}

geu_FaceDescriptor::geu_FaceDescriptor(const gml_FaceGI* face, unsigned partInst, bool useLowerDim)
    : geu_SurfDescriptor(face, static_cast<int>(partInst)) {
    // The flag must be set before RecordFace, which reads it to decide whether the bounding edges
    // are recorded.
    _useLowerDim = useLowerDim;
    RecordFace(face);
}

geu_FaceDescriptor::geu_FaceDescriptor(const gml_BaseIGC<gml_FaceGI>& face, bool useLowerDim)
    : geu_FaceDescriptor(face.Component(), face.InstanceId(), useLowerDim) {}

geu_FaceDescriptor::geu_FaceDescriptor(int count, const gml_BaseIGC<gml_CoedgeGI>* edges) {
    std::vector<const gml_CoedgeGI*> coedges;
    // Null components are skipped, so the edge count may be below count: four edges of which one
    // is null give _num_edges = 3. The part instance and model id end up as those of the last edge
    // that has a component.
    for (int i = 0; edges && i < count; ++i) {
        const gml_CoedgeGI* c = edges[i].Component();
        if (!c) continue;
        _part_inst = edges[i].InstanceId();
        _gm_pid = c->Model() ? static_cast<unsigned>(c->Model()->GetPID()) : 0u;
        coedges.push_back(c);
    }
    // The count is set before AllocateLists(false), which takes the list sizes from it.
    _num_edges = static_cast<int>(coedges.size());
    if (_num_edges > 0) {
        AllocateLists(false);
        RecordEdges(coedges.data());
    } else {
        AllocateLists(true);
    }
}

geu_FaceDescriptor::geu_FaceDescriptor(const cls_ReadVisitor& visitor)
    : geu_SurfDescriptor(cls_ReadVisitor(visitor)), _num_edges(visitor.Read(kNumEdges, 0)) {
    _bounding_edges_gt_ids = geu_ReadIds(visitor, kEdgesPers, kEdgesFeature, m_EdgesPersUid, m_EdgesFeatureUid);
    _vert1_gt_ids = geu_ReadIds(visitor, kVert1Pers, kVert1Feature, m_Vert1PersUid, m_Vert1FeatureUid);
    _vert2_gt_ids = geu_ReadIds(visitor, kVert2Pers, kVert2Feature, m_Vert2PersUid, m_Vert2FeatureUid);
    _edgePoints = geu_ReadPoints(visitor, kEdgePoints);
    _vert1Points = geu_ReadPoints(visitor, kVert1Points);
    _vert2Points = geu_ReadPoints(visitor, kVert2Points);
    m_FaceUid = visitor.GetUid();
    // Every find walks the id lists over _num_edges entries: a record whose lists disagree with
    // the count, or whose point lists differ in length, is refused here.
    if (_num_edges < 0) geu_FailLists("geu_FaceDescriptor", "a negative edge count");
    for (const auto* ids : {&_bounding_edges_gt_ids, &_vert1_gt_ids, &_vert2_gt_ids})
        if (geu_Count(*ids) != _num_edges)
            geu_FailLists("geu_FaceDescriptor", std::to_string(_num_edges) + " edges but an id list of " +
                                                    std::to_string(geu_Count(*ids)) + " entries");
    // The points are checked only against each other, not against _num_edges, because
    // RefreshPoints and UpdateEdgeVertexPoints can rebuild the point lists without touching the
    // edge count.
    const int points = geu_Count(_edgePoints);
    if (geu_Count(_vert1Points) != points || geu_Count(_vert2Points) != points)
        geu_FailLists("geu_FaceDescriptor", "point lists of different lengths");
}

geu_FaceDescriptor::~geu_FaceDescriptor() = default;

void geu_FaceDescriptor::DBWrite(const cls_WriteVisitor& visitor) const {
    // A false StartWrite ends the write before the base part, so neither part is written.
    if (!visitor.StartWrite(TypeId(), m_FaceUid)) return;
    {
        cls_WriteVisitor base(visitor, geu_SurfDescriptor::TypeId());
        geu_SurfDescriptor::DBWrite(base);
    }
    visitor.Write(kNumEdges, _num_edges);
    geu_WriteIds(visitor, kEdgesPers, kEdgesFeature, m_EdgesPersUid, m_EdgesFeatureUid, _bounding_edges_gt_ids.get());
    geu_WriteIds(visitor, kVert1Pers, kVert1Feature, m_Vert1PersUid, m_Vert1FeatureUid, _vert1_gt_ids.get());
    geu_WriteIds(visitor, kVert2Pers, kVert2Feature, m_Vert2PersUid, m_Vert2FeatureUid, _vert2_gt_ids.get());
    geu_WritePoints(visitor, kEdgePoints, _edgePoints.get());
    geu_WritePoints(visitor, kVert1Points, _vert1Points.get());
    geu_WritePoints(visitor, kVert2Points, _vert2Points.get());
}

void geu_FaceDescriptor::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    cls_ClassMetadata& md = registrar.AddClassMD(
        new cls_TypeAdapter<geu_FaceDescriptor>("geu_FaceDescriptor", 800, geu_SurfDescriptor::TypeId()));
    md.AddAttribute(kNumEdges, cls_AttrInt, 1, cls_CollNone);
    // The loops add the attributes in the order of their handle indices, 1 to 6 for the integer
    // lists and 7 to 9 for the point lists.
    for (const cls_FieldHandle* f : {&kEdgesPers, &kEdgesFeature, &kVert1Pers, &kVert1Feature, &kVert2Pers, &kVert2Feature})
        md.AddAttribute(*f, cls_AttrObject, cls_ListTypeId, cls_CollIntList);
    for (const cls_FieldHandle* f : {&kEdgePoints, &kVert1Points, &kVert2Points})
        md.AddAttribute(*f, cls_AttrObject, cls_ListTypeId, cls_CollObjectList);
}

// --- lists -------------------------------------------------------------------------------------------

void geu_FaceDescriptor::AllocateLists(bool clear) {
    // Clearing drops all six lists and sets the count to 0. A count of zero or less has the same
    // effect even when clear is false, so callers set _num_edges first.
    if (clear || _num_edges <= 0) {
        _num_edges = 0;
        _bounding_edges_gt_ids.reset();
        _vert1_gt_ids.reset();
        _vert2_gt_ids.reset();
        _edgePoints.reset();
        _vert1Points.reset();
        _vert2Points.reset();
        return;
    }
    for (auto* ids : {&_bounding_edges_gt_ids, &_vert1_gt_ids, &_vert2_gt_ids}) {
        // A missing list is created and a longer one is cut down to the count; a shorter one is
        // left as it is, since RecordEdges appends the entries.
        if (!*ids)
            *ids = std::make_unique<geu_IdList>(cow_ListConstruct{}, _num_edges);
        else if ((*ids)->Size() > _num_edges)
            (*ids)->Resize(_num_edges);
    }
    for (auto* points : {&_edgePoints, &_vert1Points, &_vert2Points}) {
        if (!*points) {
            *points = std::make_unique<geu_PointList>();
            (*points)->Items().reserve(static_cast<std::size_t>(_num_edges));
        } else if ((*points)->Count() > static_cast<std::size_t>(_num_edges)) {
            (*points)->Items().resize(static_cast<std::size_t>(_num_edges));
        }
    }
}

// Adds one entry to each of the three point lists, which keeps them in step. The coedge must not
// be null.
void geu_FaceDescriptor::RecordEdgePoints(const gml_CoedgeGI* coedge) {
    if (!_edgePoints) _edgePoints = std::make_unique<geu_PointList>();
    if (!_vert1Points) _vert1Points = std::make_unique<geu_PointList>();
    if (!_vert2Points) _vert2Points = std::make_unique<geu_PointList>();
    _edgePoints->Items().push_back(coedge->GetArbitraryPointIn());
    _vert1Points->Items().push_back(PointOf(coedge->StartVertex()));
    _vert2Points->Items().push_back(PointOf(coedge->EndVertex()));
}

// Appends to the lists, so the callers clear them first. It reads coedges[0] up to _num_edges - 1,
// and the array must have room for that many entries unless a null comes earlier.
bool geu_FaceDescriptor::RecordEdges(const gml_CoedgeGI* const* coedges) {
    for (auto* ids : {&_bounding_edges_gt_ids, &_vert1_gt_ids, &_vert2_gt_ids})
        if (!*ids) *ids = std::make_unique<geu_IdList>();
    for (int i = 0; i < _num_edges; ++i) {
        const gml_CoedgeGI* c = coedges ? coedges[i] : nullptr;
        // A null entry ends the recording: with _num_edges = 4 and a null at index 2, two edges
        // are recorded, the count becomes 2 and the result is false. A null array gives a count of
        // 0.
        if (!c) {
            GEU_NOTE(geu_FaceDescriptor, "edge bounding target face is nil");
            // The count stays in step with what the lists hold.
            _num_edges = i;
            return false;
        }
        _bounding_edges_gt_ids->Append(c->GetPersId());
        _vert1_gt_ids->Append(IdOf(c->StartVertex()));
        _vert2_gt_ids->Append(IdOf(c->EndVertex()));
        RecordEdgePoints(c);
    }
    return true;
}

void geu_FaceDescriptor::RecordFace(const gml_FaceGI* face) {
    if (!face) return;
    // Old lists are dropped even when the lower dimension is off, so no edges of an earlier face
    // remain. A null face leaves everything unchanged.
    AllocateLists(true);
    _isVirtualComp = face->IsComposite();
    if (!_useLowerDim) return;
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(face, n);
    // The count has to be in place before AllocateLists(false) and RecordEdges, as both work from
    // it.
    _num_edges = n;
    if (n > 0) {
        AllocateLists(false);
        RecordEdges(coedges);
    }
    mem_Free(coedges);
}

void geu_FaceDescriptor::RefreshPoints(const gml_FaceGI* face) {
    if (!face) return;
    _point = face->GetArbitraryPointIn();
    if (!_useLowerDim) return;
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(face, n);
    // The point lists are rebuilt from the face's present edges, while _num_edges and the id lists
    // are left alone. Emptying them first matters because RecordEdgePoints only appends.
    for (auto* points : {&_edgePoints, &_vert1Points, &_vert2Points}) {
        if (!*points) *points = std::make_unique<geu_PointList>();
        (*points)->Items().clear();
        (*points)->Items().reserve(static_cast<std::size_t>(n));
    }
    for (int i = 0; i < n; ++i) RecordEdgePoints(coedges[i]);
    mem_Free(coedges);
}

// --- searches ----------------------------------------------------------------------------------------

int geu_FaceDescriptor::MatchEdgePoints(const omu_ObjVarray<gml_GeometricComponent>& candidates,
                                        const geu_PointList& points, gml_CoedgeGI*** out) {
    // FindEdges passes this array to RecordEdges, which walks it over _num_edges entries, so it
    // needs room for the larger number: 3 points with 5 recorded edges give room for 5.
    const int room = std::max(static_cast<int>(points.Count()), _num_edges);
    gml_CoedgeGI** found = geu_NewPointerArray<gml_CoedgeGI>(room);
    int count = 0;
    for (const gsl_Point& p : points.Items()) {
        // Matches are packed at the front, so an index in the result is not an index in points: if
        // the second of three points has no match, the result holds the first and third coedges
        // and the count is 2. Each miss writes a debug note.
        gml_GeometricComponent* c = gml_GetMatchingComponent(candidates, p, 0);
        if (c)
            found[count++] = static_cast<gml_CoedgeGI*>(c);
        else
            geu_PointNote("geu_FaceDescriptor", __LINE__, p);
    }
    *out = found;
    return count;
}

gml_FaceGI* geu_FaceDescriptor::FindFaceByPoint(const gml_GeometricModel* model) {
    // The face that carries the recorded id only serves as the starting hint; the point decides
    // which face is found.
    const int hint = HintIndex(model->ComponentByPersId(_entity_id, FACE_TYPE, false));
    auto* f = static_cast<gml_FaceGI*>(gml_GetMatchingComponent(model->GetComps(FACE_TYPE), _point, hint));
    if (!f || !_useLowerDim || !_edgePoints) return f;
    gml_CoedgeGI** matched = nullptr;
    // The edge points are matched against the coedges of this face alone. The face is accepted
    // only if every point finds one: 3 matches for 4 points return null, and FindFaceCandidates
    // then searches the edges of the whole model.
    const int count = MatchEdgePoints(CoedgesOf(f), *_edgePoints, &matched);
    mem_Free(matched);
    return count == static_cast<int>(_edgePoints->Count()) ? f : nullptr;
}

int geu_FaceDescriptor::FindEdges(const gml_GeometricModel* model, gml_CoedgeGI*** out) {
    if (out) *out = nullptr;
    if (!model) return 0;
    gml_CoedgeGI** found = nullptr;
    int count = 0;
    if (UsePoint()) {
        // The ids are emptied because RecordEdges below appends the ids of the coedges found at
        // the points.
        Empty(_bounding_edges_gt_ids);
        Empty(_vert1_gt_ids);
        Empty(_vert2_gt_ids);
        gml_GeometricModel::CompList coedges;
        model->GetGMComps(COEDGE_TYPE, coedges);
        if (_edgePoints) {
            count = MatchEdgePoints(coedges, *_edgePoints, &found);
            // The points may be emptied only after the matching above has read them. RecordEdges
            // then refills ids and points together from the matched coedges, so edges without a
            // match drop out of the descriptor.
            Empty(_edgePoints);
            Empty(_vert1Points);
            Empty(_vert2Points);
            RecordEdges(found);
        }
        // The ids have now been taken from this model, so later searches go by id.
        SetUsePoint(false);
    } else {
        found = geu_NewPointerArray<gml_CoedgeGI>(_num_edges);
        // The loop is bounded by the shortest of the count and the three id lists, so it does not
        // read past a list that is shorter than _num_edges.
        const int entries = std::min({_num_edges, geu_Count(_bounding_edges_gt_ids), geu_Count(_vert1_gt_ids),
                                      geu_Count(_vert2_gt_ids)});
        for (int i = 0; i < entries; ++i) {
            const cax_PersId v1 = (*_vert1_gt_ids)[i];
            const cax_PersId v2 = (*_vert2_gt_ids)[i];
            auto* c = static_cast<gml_CoedgeGI*>(
                model->ComponentByPersId((*_bounding_edges_gt_ids)[i], COEDGE_TYPE, false));
            // A coedge found by id must also have the recorded end vertices, in either order; the
            // test is skipped when one of the two recorded ids is null.
            if (c && !IsNullId(v1) && !IsNullId(v2)) {
                const cax_PersId s = IdOf(c->StartVertex());
                const cax_PersId e = IdOf(c->EndVertex());
                if (!((SameId(s, v1) && SameId(e, v2)) || (SameId(s, v2) && SameId(e, v1)))) c = nullptr;
            }
            // An edge whose id is gone, or now belongs to a coedge with other ends, is looked up
            // by its two vertex ids instead. If that fails too it is left out, and the remaining
            // edges still form a result.
            if (!c) c = model->FindCoedgeByVtxPersIds(v1, v2);
            if (c) found[count++] = c;
        }
    }
    // With no edge found the array is freed here and *out stays null, so the caller has nothing to
    // free.
    if (count == 0) {
        GEU_NOTE(geu_FaceDescriptor, "FindEdges: couldn't find any edge bounding the target face using GT");
        mem_Free(found);
        return 0;
    }
    // Ownership of the array passes to the caller, who releases it with mem_Free; without an out
    // pointer it is freed here and only the count is returned.
    if (out)
        *out = found;
    else
        mem_Free(found);
    return count;
}

int geu_FaceDescriptor::FindFaceCandidates(const gml_GeometricModel* model, gml_FaceGI*** out) {
    *out = nullptr;
    if (!model || model->NumberOfFaces() == 0) return 0;
    gml_FaceGI* f = nullptr;
    if (UsePoint()) {
        if (_useLowerDim && _edgePoints) {
            // The recorded face point is tried first. Only if it gives no face with all edge
            // points matched are the edges searched in the whole model and the face derived from
            // them.
            f = FindFaceByPoint(model);
            if (!f) {
                gml_CoedgeGI** edges = nullptr;
                const int n = FindEdges(model, &edges);
                if (n > 0)
                    f = gml_GetFaceFromEdges(n, edges);
                else
                    _num_edges = 0;
                mem_Free(edges);
            }
        } else {
            f = static_cast<gml_FaceGI*>(FindByPoint(model, FACE_TYPE));
        }
        if (!f) return 0;
        SetUsePoint(false);
        // Records the face's bounding edges anew, so the lists describe the face just found rather
        // than the edges that led to it.
        RecordFace(f);
    } else {
        if (_useLowerDim) {
            gml_CoedgeGI** edges = nullptr;
            const int n = FindEdges(model, &edges);
            // Returning without a free is right here, because FindEdges leaves edges null when it
            // reports 0.
            if (n == 0) return 0;
            f = gml_GetFaceFromEdges(n, edges);
            mem_Free(edges);
        } else {
            f = static_cast<gml_FaceGI*>(model->ComponentByPersId(_entity_id, FACE_TYPE, false));
        }
        if (!f) {
            GEU_NOTE(geu_FaceDescriptor, "Regenerate: couldn't find target face from bounding edges");
            return 0;
        }
    }
    // Reached on both routes, so after a successful find the recorded points are those of the face
    // in this model.
    RefreshPoints(f);
    gml_FaceGI** array = geu_NewPointerArray<gml_FaceGI>(1);
    array[0] = f;
    *out = array;
    return 1;
}

gml_FaceGI* geu_FaceDescriptor::FindFaceUnique(const gml_GeometricModel* model, bool relaxed) {
    gml_FaceGI** found = nullptr;
    const int n = FindFaceCandidates(model, &found);
    gml_FaceGI* f = (n == 1 && found) ? found[0] : nullptr;
    // Releases only the array; the face pointer was taken out before and is not freed.
    mem_Free(found);
    if (!f || !PassesVirtualTest(f, relaxed)) return nullptr;
    return f;
}

gml_GeometricComponent* geu_FaceDescriptor::FindEntityUnique(const gml_GeometricModel* model, bool relaxed) {
    return FindFaceUnique(model, relaxed);
}

void geu_FaceDescriptor::UpdateEdgeVertexPoints(const gml_CoedgeGI* const* coedges, int count) {
    // On the point route the edges are recorded afresh, ids included, and the descriptor switches
    // to the id route. Otherwise only the points are replaced and the ids and the count stay.
    if (UsePoint()) {
        AllocateLists(true);
        SetUsePoint(false);
        // A negative count is treated as zero, which leaves the descriptor without lists.
        _num_edges = std::max(count, 0);
        AllocateLists(false);
        if (_num_edges > 0) RecordEdges(coedges);
        return;
    }
    // A descriptor without lists gets its point lists here.
    for (auto* points : {&_edgePoints, &_vert1Points, &_vert2Points}) {
        if (!*points) *points = std::make_unique<geu_PointList>();
        (*points)->Items().clear();
    }
    for (int i = 0; coedges && i < count; ++i)
        if (coedges[i]) RecordEdgePoints(coedges[i]);
}

bool geu_FaceDescriptor::operator==(const geu_FaceDescriptor& other) const {
    if (!geu_SurfDescriptor::operator==(other) || !SameId(_entity_id, other._entity_id) ||
        _num_edges != other._num_edges)
        return false;
    // An entry beyond the end of a list, or in a list that does not exist, reads as {0, 0}, so
    // lists shorter than the count can be compared without reading past them.
    auto at = [](const std::unique_ptr<geu_IdList>& ids, int i) {
        return (ids && i < ids->Size()) ? (*ids)[i] : cax_PersId{0, 0};
    };
    // Edges are compared position by position, so the same edges in another order make two
    // descriptors unequal. The point lists play no part.
    for (int i = 0; i < _num_edges; ++i)
        if (!SameId(at(_bounding_edges_gt_ids, i), at(other._bounding_edges_gt_ids, i)) ||
            !SameId(at(_vert1_gt_ids, i), at(other._vert1_gt_ids, i)) ||
            !SameId(at(_vert2_gt_ids, i), at(other._vert2_gt_ids, i)))
            return false;
    return true;
}
