// The fit of a face's facets to the seeds on the surface mesher (pmj_FaceSurfaceMesher.h): the
// refiner started on the facets and fitted (FitFaceToSeeds), made again with the chains ending at
// the nodes nearest their vertices where an end stayed off its vertex.
#include "pmj/impl/pmj_FaceSurfaceMesher.h"

#include <memory>
#include <string>
#include <utility>

#include "app/uti/uti_InterruptedException.h"
#include "btr/impl/btr_Mesh.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "pmj/impl/pmj_FaceMesher.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_QMorphMesher.h"

int FacetTurn(const cax_DisplayMesh& facets) {
    int along = 0;
    for (int t = 0; t < facets.elementCount; ++t) {
        double x[3][3], normal[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const int n = facets.elements[3 * t + k];
            for (int c = 0; c < 3; ++c) {
                x[k][c] = facets.positions[3 * n + c];
                normal[c] += facets.normals[3 * n + c];
            }
        }
        double a[3], b[3];
        for (int c = 0; c < 3; ++c) a[c] = x[1][c] - x[0][c], b[c] = x[2][c] - x[0][c];
        const double dot = (a[1] * b[2] - a[2] * b[1]) * normal[0] + (a[2] * b[0] - a[0] * b[2]) * normal[1] +
                           (a[0] * b[1] - a[1] * b[0]) * normal[2];
        along += dot >= 0 ? 1 : -1;
    }
    return along >= 0 ? 1 : -1;
}

    // Meshes the face from its facets (its elements turned the facets' way) into `out`: kPartial
    // when QMorph gave up before the end (what it made stays), kFailed (the reason in why) when
    // the refiner could not fit the start to the seeds, kOutdone when the fit could not come out
    // above `outdo` by smallest angle (FitFaceToSeeds). An interrupt goes on.
    // A fit that left a chain's end off its vertex (FitFaceToSeeds) is made again with the
    // chains ending at the nodes nearest their vertices, and that one stands where it succeeds.
FaceSurfaceMesher::State FaceSurfaceMesher::Refine(gml_FaceGI* face, const cax_DisplayMesh& facets, bool planar,
                                                   double size, bool fillFirst, FaceResult& out, std::string& why,
                                                   double outdo) const {
    bool endOff = false;
    const State first = RefineFrom(face, facets, planar, size, fillFirst, out, why, outdo, false, &endOff);
    if (!endOff || first == kOutdone) return first;
    FaceResult again;
    std::string whyAgain;
    const State second = RefineFrom(face, facets, planar, size, fillFirst, again, whyAgain, outdo, true, nullptr);
    if (second != kDone && second != kPartial) return first;
    out = std::move(again);
    why = whyAgain;
    return second;
}

FaceSurfaceMesher::State FaceSurfaceMesher::RefineFrom(gml_FaceGI* face, const cax_DisplayMesh& facets, bool planar,
                                                       double size, bool fillFirst, FaceResult& out, std::string& why,
                                                       double outdo, bool nearestEnds, bool* endOff) const {
    out = FaceResult();
    out.turn = FacetTurn(facets);
    NewRefiner(out);
    out.start = std::make_unique<btr_Mesh>(&facets);
    if (!out.refiner->Initialize(out.start.get(), planar, face)) {
        why = "the triangle refiner could not start on its facets";
        out = FaceResult();
        return kFailed;
    }
    try {
        const FitEnd end = FitFaceToSeeds(*out.refiner, *face, size, m_Sag, fillFirst, why, m_FitMostNodes, outdo,
                                          SmallestSize(), nearestEnds, endOff);
        if (end != FitEnd::kFitted) {
            out = FaceResult();
            return end == FitEnd::kOutdone ? kOutdone : kFailed;
        }
        if (!out.MakeQuads(why, m_Sag < kPartSeedSag)) {
            out = FaceResult();
            return kFailed;
        }
    } catch (const uti_InterruptedException&) {
        throw;
    } catch (const nex_Exception& e) {
        why = std::string("the ") + (out.qmorph ? "QMorph mesher" : "triangle refiner") + " failed" +
              (Text(e).empty() ? std::string() : ": " + Text(e));
        out = FaceResult();
        return kFailed;
    }
    return out.complete ? kDone : kPartial;
}
