// Seam and singular-point splits of the faces the Delaunay road cannot triangulate whole.
#include "delaunay_prep.h"

#include <set>

#include "app/nex/nex_Exception.h"
#include "app/uti/uti_InterruptedException.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_Split.h"

namespace {

enum class Need { kNothing, kSeam, kSingular };

Need NeedOf(const gml_FaceGI* face) {
    try {
        dtr_PointGenerator generator(face, 64);
        if (generator.Triangable()) return Need::kNothing;
        if (generator.NeedsSeamSplitting()) return Need::kSeam;
        if (generator.HasSingularity()) return Need::kSingular;
    } catch (const uti_InterruptedException&) {
        throw;
    } catch (const nex_Exception&) {
        // A face the check itself fails on is left to the later stages.
    }
    return Need::kNothing;
}

}  // namespace

DelaunaySplitFacts SplitFacesForDelaunay(gml_GeometricModel& model) {
    DelaunaySplitFacts facts;
    facts.facesBefore = model.NumberOfFaces();
    // Kernel faces the split was refused on (their interface objects change with every split).
    std::set<const void*> refused;
    // Each split makes at most a few pieces; a cap keeps a kernel that splits without end from
    // looping.
    const int cap = 8 * facts.facesBefore + 8;
    for (int splits = 0; splits < cap;) {
        bool split = false;
        for (int f = 1; f <= model.NumberOfFaces() && !split; ++f) {
            gml_FaceGI* face = model.GetFace(f);
            const void* kernel = face->CaxRepresentation().entity;
            if (refused.count(kernel)) continue;
            const Need need = NeedOf(face);
            if (need == Need::kNothing) continue;
            // Only seams are split: a face split around a singular point keeps the point in a
            // small face of its own, which the fit meshes as well as the whole.
            if (need == Need::kSingular) continue;
            const int before = model.NumberOfFaces();
            const bool done = need == Need::kSeam ? gml_Split::PeriodicFace(face, false)
                                                  : gml_Split::SingularFace(face, false);
            // A split that leaves the face whole (its seam is an edge of it already) is no split.
            if (!done || model.NumberOfFaces() <= before) {
                refused.insert(kernel);
                facts.refused += (facts.refused.empty() ? "" : ", ") + std::to_string(f);
                continue;
            }
            ++(need == Need::kSeam ? facts.periodic : facts.singular);
            ++splits;
            split = true;
        }
        if (!split) break;
    }
    facts.facesAfter = model.NumberOfFaces();
    return facts;
}
