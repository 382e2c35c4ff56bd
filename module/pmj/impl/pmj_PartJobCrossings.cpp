// The part job's check that its surface does not cross itself, and the faces meshed again where
// it does, before the tetrahedral bridges (which refuse such a surface) see it.
#include "pmj/impl/pmj_PartJob.h"

#include <set>
#include <string>
#include <vector>

#include "pmj/impl/pmj_CellVolumes.h"
#include "pmj/impl/pmj_PartJobImpl.h"
#include "tet/impl/tet_CrossingCheck.h"

namespace {

// At most this many surfaces are made again: each round takes every crossing face one way
// further (the other road, then a half, a quarter and an eighth of the size), so four rounds
// exhaust the faces of the first.
constexpr int kMostRounds = 5;

// The faces of the crossing triangles of each cell's boundary; false (the reason in why) when
// the check could not run on one.
bool CrossingFaces(gml_GeometricModel& model, const SurfaceMesh& surface, std::set<int>& faces, std::string& why) {
    std::vector<CellSurface> cells;
    if (SolidCellCount(model) > 1) cells = CellSurfaces(model, surface);
    std::vector<const SurfaceMesh*> boundaries;
    if (cells.empty()) boundaries.push_back(&surface);
    for (const CellSurface& c : cells) boundaries.push_back(&c.surface);
    for (const SurfaceMesh* b : boundaries) {
        std::vector<int> faceOf;
        const std::vector<int> triangles = b->BoundaryTriangles(&faceOf);
        const std::vector<double> xyz(b->xyz.begin(), b->xyz.end());
        const tet_CrossingCheck check = tet_CheckCrossings(xyz, triangles);
        if (check.outcome == tet_CrossingCheck::kNotChecked) {
            why = check.why;
            return false;
        }
        for (int t : check.triangles)
            if (t >= 0 && static_cast<std::size_t>(t) < faceOf.size()) faces.insert(faceOf[static_cast<std::size_t>(t)]);
    }
    return true;
}

std::string Names(const std::set<int>& faces) {
    std::string list;
    for (int f : faces) list += (list.empty() ? "" : ", ") + std::to_string(f);
    return std::string(faces.size() > 1 ? "faces " : "face ") + list;
}

}  // namespace

CrossingFacts PartJob::MendCrossings(SurfaceMesher& mesher, SurfaceMesh& surface, double elementSize) {
    CrossingFacts facts;
    std::set<int> first;
    for (int round = 0;; ++round) {
        std::set<int> faces;
        std::string why;
        if (!CrossingFaces(*m->model, surface, faces, why)) {
            facts.why = why;
            return facts;
        }
        facts.checked = true;
        if (round == 0) {
            first = faces;
            facts.faces.assign(faces.begin(), faces.end());
        }
        if (faces.empty()) return facts;
        if (round >= kMostRounds || !mesher.MeshAgain(std::vector<int>(faces.begin(), faces.end())))
            throw JobError("the surface crosses itself at " + Names(faces) +
                           (round == 0 ? std::string(", and the surface mesher has no other way to mesh them")
                                       : "; meshed again " + std::to_string(round) + " time" + (round > 1 ? "s" : "") +
                                             " from " + Names(first) + ", it still does"));
        // A face the other road fails goes on its own road at half the size.
        for (int tries = 0;; ++tries) {
            try {
                surface = MeshSurface(mesher, elementSize);
                break;
            } catch (const FaceFailure& e) {
                std::vector<int> refused;
                for (const FaceRoadFailure& f : e.Failures()) refused.push_back(f.face);
                if (tries >= kMostRounds || !mesher.MeshAgain(refused)) throw;
            }
        }
        ++facts.rounds;
    }
}
