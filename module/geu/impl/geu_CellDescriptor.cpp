/*
 * Remembers a cell of a model so that it can be found again later, either by its own id or point
 * or, with _useLowerDim, by the ids and points of its bounding faces. RecordCell fills the two
 * parallel face lists and FindCellCandidates searches with them: a successful search by point
 * records the cell anew and switches to searching by id, and each successful search ends in
 * RefreshPoints. The rule to keep is that _num_faces equals the length of the id list, which the
 * reading constructor checks.
 */
#include "geu/impl/geu_CellDescriptor.h"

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
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {
const cls_FieldHandle kNumFaces(0, "_num_faces");
// One id list in memory is stored as two parallel integer lists, one for each half of the id, so
// these two fields are read and written together.
const cls_FieldHandle kFacesPers(1, "_faces_gt_pers_id");
const cls_FieldHandle kFacesFeature(2, "_faces_gt_feature_id");
const cls_FieldHandle kFacePoints(3, "_facePoints");

omu_ObjVarray<gml_GeometricComponent> FacesOf(const gml_CellGI* cell) {
    int n = 0;
    const gml_FaceGI** faces = gml_GetCellFaces(cell, n);
    return geu_TakeComponents(faces, n);
}
}  // namespace

geu_CellDescriptor::geu_CellDescriptor() = default;

geu_CellDescriptor::geu_CellDescriptor(const geu_CellDescriptor* other) : geu_GeomDescriptor(other) {
    if (other) CopyLists(*other);
}

geu_CellDescriptor::geu_CellDescriptor(const geu_CellDescriptor& other) : geu_CellDescriptor(&other) {}

geu_CellDescriptor& geu_CellDescriptor::operator=(const geu_CellDescriptor& other) {
    // Without this test a self-assignment would clear the lists before copying them.
    if (this == &other) return *this;
    AllocateLists(true);
    CopyContent(other);
    CopyLists(other);
    return *this;
}

// Each descriptor owns its lists, so the contents are duplicated. The record ids are not copied
// here.
void geu_CellDescriptor::CopyLists(const geu_CellDescriptor& other) {
    _num_faces = other._num_faces;
    _faces_gt_ids = geu_CopyIds(other._faces_gt_ids);
    _facePoints = geu_CopyPoints(other._facePoints);
}

geu_CellDescriptor::geu_CellDescriptor(const gml_CellGI* cell, unsigned partInst, bool useLowerDim)
    : geu_GeomDescriptor(cell, static_cast<int>(partInst)) {
    // Must be set before RecordCell, which records no faces when the flag is off.
    _useLowerDim = useLowerDim;
    RecordCell(cell);
}

geu_CellDescriptor::geu_CellDescriptor(const gml_BaseIGC<gml_CellGI>& cell, bool useLowerDim)
    : geu_CellDescriptor(cell.Component(), cell.InstanceId(), useLowerDim) {}

geu_CellDescriptor::geu_CellDescriptor(const cls_ReadVisitor& visitor)
    : geu_GeomDescriptor(cls_ReadVisitor(visitor)), _num_faces(visitor.Read(kNumFaces, 0)) {
    _faces_gt_ids = geu_ReadIds(visitor, kFacesPers, kFacesFeature, m_FacesPersUid, m_FacesFeatureUid);
    _facePoints = geu_ReadPoints(visitor, kFacePoints);
    m_CellUid = visitor.GetUid();
    // The searches and the comparison rely on the count and the list agreeing, so a record with,
    // say, 6 faces but 5 ids is refused here.
    if (_num_faces < 0 || geu_Count(_faces_gt_ids) != _num_faces)
        geu_FailLists("geu_CellDescriptor", std::to_string(_num_faces) + " faces but a face-id list of " +
                                                std::to_string(geu_Count(_faces_gt_ids)) + " entries");
}

geu_CellDescriptor::~geu_CellDescriptor() = default;

void geu_CellDescriptor::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_CellUid)) return;
    {
        // The base part goes through its own visitor, whose scope closes before this class's
        // fields are written.
        cls_WriteVisitor base(visitor, geu_GeomDescriptor::TypeId());
        geu_GeomDescriptor::DBWrite(base);
    }
    visitor.Write(kNumFaces, _num_faces);
    geu_WriteIds(visitor, kFacesPers, kFacesFeature, m_FacesPersUid, m_FacesFeatureUid, _faces_gt_ids.get());
    geu_WritePoints(visitor, kFacePoints, _facePoints.get());
}

void geu_CellDescriptor::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<geu_CellDescriptor>("geu_CellDescriptor", 800, geu_GeomDescriptor::TypeId()))
        .AddAttribute(kNumFaces, cls_AttrInt, 1, cls_CollNone)
        .AddAttribute(kFacesPers, cls_AttrObject, cls_ListTypeId, cls_CollIntList)
        .AddAttribute(kFacesFeature, cls_AttrObject, cls_ListTypeId, cls_CollIntList)
        .AddAttribute(kFacePoints, cls_AttrObject, cls_ListTypeId, cls_CollObjectList);
}

// --- lists -------------------------------------------------------------------------------------------

void geu_CellDescriptor::AllocateLists(bool clear) {
    // Works from the current _num_faces: clearing, or a count of zero or less, drops both lists;
    // otherwise missing lists are created and longer ones cut to the count. Shorter lists are not
    // filled up.
    if (clear || _num_faces <= 0) {
        _num_faces = 0;
        _faces_gt_ids.reset();
        _facePoints.reset();
        return;
    }
    if (!_faces_gt_ids)
        _faces_gt_ids = std::make_unique<geu_IdList>(cow_ListConstruct{}, _num_faces);
    else if (_faces_gt_ids->Size() > _num_faces)
        _faces_gt_ids->Resize(_num_faces);
    if (!_facePoints) {
        _facePoints = std::make_unique<geu_PointList>();
        _facePoints->Items().reserve(static_cast<std::size_t>(_num_faces));
    } else if (_facePoints->Count() > static_cast<std::size_t>(_num_faces)) {
        _facePoints->Items().resize(static_cast<std::size_t>(_num_faces));
    }
}

// Appends to the lists without emptying them, so the caller must have cleared them. A null face
// stops the recording: with 5 faces and the third null, two ids and two points are kept,
// _num_faces becomes 2 and the result is false.
bool geu_CellDescriptor::RecordFaces(const gml_FaceGI* const* faces) {
    if (!_faces_gt_ids) _faces_gt_ids = std::make_unique<geu_IdList>();
    if (!_facePoints) _facePoints = std::make_unique<geu_PointList>();
    for (int i = 0; i < _num_faces; ++i) {
        const gml_FaceGI* f = faces ? faces[i] : nullptr;
        if (!f) {
            GEU_NOTE(geu_CellDescriptor, "face bounding target cell is nil");
            // The count stays in step with what the list holds.
            _num_faces = i;
            return false;
        }
        _faces_gt_ids->Append(f->GetPersId());
        _facePoints->Items().push_back(f->GetInteriorPoint(true));
    }
    return true;
}

void geu_CellDescriptor::RecordCell(const gml_CellGI* cell) {
    if (!cell) return;
    // This also sets _num_faces to 0, so the new count is assigned afterwards and the second
    // AllocateLists call makes room for it.
    AllocateLists(true);
    if (!_useLowerDim) return;
    int n = 0;
    const gml_FaceGI** faces = gml_GetCellFaces(cell, n);
    _num_faces = n;
    if (n > 0) {
        AllocateLists(false);
        RecordFaces(faces);
    }
    // The array is the caller's to free, but the faces in it belong to the model.
    mem_Free(faces);
}

// Moves the stored points onto the cell's present geometry while leaving the ids alone. The face
// points are rebuilt from the faces the cell has now, so their number may change; FaceHint allows
// for that by comparing the list lengths.
void geu_CellDescriptor::RefreshPoints(const gml_CellGI* cell) {
    if (!cell) return;
    _point = cell->GetArbitraryPointIn();
    if (!_useLowerDim || !_facePoints) return;
    _facePoints->Items().clear();
    int n = 0;
    const gml_FaceGI** faces = gml_GetCellFaces(cell, n);
    for (int i = 0; i < n; ++i) _facePoints->Items().push_back(faces[i]->GetArbitraryPointIn());
    mem_Free(faces);
}

// --- searches ----------------------------------------------------------------------------------------

int geu_CellDescriptor::FindFacesByGT(const gml_GeometricModel* model, gml_FaceGI*** out) {
    *out = nullptr;
    if (!_faces_gt_ids) return 0;
    // Sized by the larger of the two counts because the loop may fill one slot for each id. Ids
    // that no longer resolve are skipped, so the returned count can be smaller than the list; the
    // caller frees the array.
    gml_FaceGI** found = geu_NewPointerArray<gml_FaceGI>(std::max(_num_faces, _faces_gt_ids->Size()));
    int count = 0;
    for (const cax_PersId& id : *_faces_gt_ids)
        if (auto* f = static_cast<gml_FaceGI*>(model->ComponentByPersId(id, FACE_TYPE, false))) found[count++] = f;
    *out = found;
    return count;
}

int geu_CellDescriptor::FaceHint(const gml_GeometricModel* model, int i) const {
    // Id i describes point i only while both lists have the same length; otherwise 0 is returned
    // in place of a hint.
    if (geu_Count(_faces_gt_ids) != geu_Count(_facePoints) || i >= geu_Count(_faces_gt_ids)) return 0;
    return HintIndex(model->ComponentByPersId((*_faces_gt_ids)[i], FACE_TYPE, false));
}

// Finds the cell at the recorded point, then, with lower-dimension data, confirms it: each
// recorded face point must match one of that cell's faces. A single point without a match rejects
// the cell, and the caller falls back to the faces.
gml_CellGI* geu_CellDescriptor::FindCellByPoint(const gml_GeometricModel* model) {
    const int hint = HintIndex(model->ComponentByPersId(_entity_id, CELL_TYPE, false));
    auto* c = static_cast<gml_CellGI*>(gml_GetMatchingComponent(model->GetComps(CELL_TYPE), _point, hint));
    if (!c || !_useLowerDim || !_facePoints) return c;
    const omu_ObjVarray<gml_GeometricComponent> faces = FacesOf(c);
    for (int i = 0; i < geu_Count(_facePoints); ++i)
        if (!gml_GetMatchingComponent(faces, _facePoints->Items()[static_cast<std::size_t>(i)], FaceHint(model, i)))
            return nullptr;
    return c;
}

// Yields either no cell or exactly one, in a one-element array that the caller frees with
// mem_Free. It is not a pure lookup: it may rewrite the recorded faces and points and turn the
// point mode off.
int geu_CellDescriptor::FindCellCandidates(const gml_GeometricModel* model, gml_CellGI*** out) {
    *out = nullptr;
    if (!model || model->GetComps(CELL_TYPE).length() == 0) return 0;
    gml_CellGI* c = nullptr;
    if (UsePoint()) {
        // The only cell of a model is taken without comparing any points.
        if (model->GetComps(CELL_TYPE).length() == 1) c = model->GetCell(1);
        if (!c && _useLowerDim) {
            if (geu_Count(_facePoints) == 0) {
                GEU_NOTE(geu_CellDescriptor, "No points were recorded ");
                // With no points to search by, the mode is switched, so the next call goes by ids.
                SetUsePoint(false);
                return 0;
            }
            c = FindCellByPoint(model);
            if (!c) {
                // Looks each recorded point up among all faces of the model and derives the cell
                // from those that match. Points without a face are noted and skipped: with 6
                // points and 5 matches, 5 faces are passed on.
                const gml_GeometricModel::CompList& all = model->GetComps(FACE_TYPE);
                const int points = geu_Count(_facePoints);
                gml_FaceGI** faces = geu_NewPointerArray<gml_FaceGI>(points);
                int count = 0;
                for (int i = 0; i < points; ++i) {
                    const gsl_Point& p = _facePoints->Items()[static_cast<std::size_t>(i)];
                    if (auto* f = static_cast<gml_FaceGI*>(gml_GetMatchingComponent(all, p, FaceHint(model, i))))
                        faces[count++] = f;
                    else
                        geu_PointNote("geu_CellDescriptor", __LINE__, p);
                }
                c = gml_GetCellFromFaces(count, faces);
                mem_Free(faces);
            }
            // The old ids go even if no cell was found. The face points and the point mode remain
            // in that case, so a later call can search by point again.
            if (_faces_gt_ids) _faces_gt_ids->Clear();
            _num_faces = 0;
        } else if (!c) {
            c = static_cast<gml_CellGI*>(FindByPoint(model, CELL_TYPE));
        }
        if (!c) {
            GEU_NOTE(geu_CellDescriptor, "Regenerate: couldn't find target cell from bounding faces");
            return 0;
        }
        // Fills the id list from the cell just found; this has to precede switching the mode,
        // since later searches use those ids.
        RecordCell(c);
        SetUsePoint(false);
    } else {
        if (_useLowerDim) {
            // The old points are dropped before the search and return only through RefreshPoints
            // when a cell is found.
            if (_facePoints) _facePoints->Items().clear();
            gml_FaceGI** faces = nullptr;
            const int n = FindFacesByGT(model, &faces);
            c = gml_GetCellFromFaces(n, faces);
            mem_Free(faces);
        } else {
            c = static_cast<gml_CellGI*>(model->ComponentByPersId(_entity_id, CELL_TYPE, false));
        }
        if (!c) {
            GEU_NOTE(geu_CellDescriptor, "Regenerate: couldn't find target cell from bounding faces");
            return 0;
        }
    }
    RefreshPoints(c);
    gml_CellGI** array = geu_NewPointerArray<gml_CellGI>(1);
    array[0] = c;
    *out = array;
    return 1;
}

gml_CellGI* geu_CellDescriptor::FindCellUnique(const gml_GeometricModel* model) {
    gml_CellGI** found = nullptr;
    const int n = FindCellCandidates(model, &found);
    // Only the array is freed below; the cell itself stays the model's.
    gml_CellGI* c = (n == 1 && found) ? found[0] : nullptr;
    mem_Free(found);
    return c;
}

gml_GeometricComponent* geu_CellDescriptor::FindEntityUnique(const gml_GeometricModel* model, bool) {
    return FindCellUnique(model);
}

// Compares the base part, the face count and the ids position by position, so the same faces in
// another order are unequal. Face points are not compared here.
bool geu_CellDescriptor::operator==(const geu_CellDescriptor& other) const {
    if (!geu_GeomDescriptor::operator==(other) || _num_faces != other._num_faces) return false;
    if (!_faces_gt_ids || _num_faces <= 0) return true;
    for (int i = 0; i < _num_faces; ++i) {
        // A position past the end of a list counts as the id {0, 0}, which keeps the loop within
        // bounds when a list is shorter than _num_faces.
        const cax_PersId mine = i < _faces_gt_ids->Size() ? (*_faces_gt_ids)[i] : cax_PersId{0, 0};
        const cax_PersId theirs =
            (other._faces_gt_ids && i < other._faces_gt_ids->Size()) ? (*other._faces_gt_ids)[i] : cax_PersId{0, 0};
        if (!SameId(mine, theirs)) return false;
    }
    return true;
}
