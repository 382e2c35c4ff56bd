/*
 * Answers searches on a model's topology: which coedges a point lies on, which face a set of
 * coedges best describes, and which cell a set of faces best describes. The last two work by vote:
 * each input votes for its neighbours through Count, and the candidate with the most votes wins. A
 * result need not touch every input, and null means that no candidate was found.
 */
#include "gml/impl/gml_BoundingQueries.h"

#include <vector>

#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

template <class T>
struct Tally {
    const T* item;
    int count;
    int order;
};

// Adds one vote for the item. New items go to the end, so tallies stay in first-seen order, which
// settles ties in the callers.
template <class T>
void Count(std::vector<Tally<T>>& tallies, const T* item) {
    if (!item) return;
    for (Tally<T>& t : tallies)
        if (t.item == item) {
            ++t.count;
            return;
        }
    tallies.push_back({item, 1, static_cast<int>(tallies.size())});
}

}  // namespace

void gml_GetMatchingCoedges(const gml_GeometricModel& model, const gsl_Point& point,
                            omu_ObjVarray<gml_GeometricComponent>& inside,
                            omu_ObjVarray<gml_GeometricComponent>& atEnd) {
    const gml_GeometricModel::CompList& coedges = model.GetComps(COEDGE_TYPE);
    const double tol = gsl_Util::GetTolerance();
    std::vector<gml_GeometricComponent*> outsideBox;
    // Code 0 goes to inside and code 2 to atEnd; a coedge with any other code is dropped.
    auto sort = [&](gml_GeometricComponent* c) {
        const int code = c->PointContainment(&point);
        if (code == 0)
            inside.append(c);
        else if (code == 2)
            atEnd.append(c);
    };
    for (gml_GeometricComponent* c : coedges) {
        if (!c) continue;
        if (c->GetBBox().Contains(point, tol))
            sort(c);
        else
            outsideBox.push_back(c);
    }
    // Only an inside hit ends the search. With end hits alone, the coedges whose boxes missed the
    // point are still tested, so both lists can grow.
    if (inside.length() > 0) return;
    for (gml_GeometricComponent* c : outsideBox) sort(c);
}

gml_FaceGI* gml_GetFaceFromEdges(int count, const gml_CoedgeGI* const* coedges) {
    if (count <= 0 || !coedges) return nullptr;
    std::vector<Tally<gml_FaceGI>> tallies;
    for (int i = 0; i < count; ++i) {
        if (!coedges[i]) continue;
        int n = 0;
        const gml_FaceGI** faces = gml_GetFacesAroundEdge(coedges[i], n);
        for (int k = 0; k < n; ++k) Count(tallies, faces[k]);
        // The face array is released here on each pass; the faces themselves stay with the model.
        mem_Free(faces);
    }
    const Tally<gml_FaceGI>* best = nullptr;
    int bestSize = 0;
    for (const Tally<gml_FaceGI>& t : tallies) {
        const int size = gml_GetNumCoedgesInFace(t.item);
        // Equal votes go to the face with fewer coedges: at 3 votes each, a face of 4 beats one of
        // 6. If sizes match too, the first seen stays.
        if (!best || t.count > best->count || (t.count == best->count && size < bestSize)) {
            best = &t;
            bestSize = size;
        }
    }
    return best ? const_cast<gml_FaceGI*>(best->item) : nullptr;
}

gml_CellGI* gml_GetCellFromFaces(int count, const gml_FaceGI* const* faces) {
    if (count <= 0 || !faces) return nullptr;
    std::vector<Tally<gml_CellGI>> tallies;
    for (int i = 0; i < count; ++i) {
        if (!faces[i]) continue;
        const gml_CellGI* front = faces[i]->PtrFrontCell();
        const gml_CellGI* back = faces[i]->PtrBackCell();
        Count(tallies, front);
        // A face with the same cell on both sides gives it one vote, not two.
        if (back != front) Count(tallies, back);
    }
    const Tally<gml_CellGI>* best = nullptr;
    for (const Tally<gml_CellGI>& t : tallies)
        if (!best || t.count > best->count) best = &t;
    return best ? const_cast<gml_CellGI*>(best->item) : nullptr;
}
