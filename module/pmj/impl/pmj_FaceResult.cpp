// A face's mesh on the surface mesher (pmj_FaceSurfaceMesher.h): its refiner made (the QMorph
// mesher for quad-dominant meshes), its triangles turned into quads, and its nodes and elements
// put into the surface turned the facets' way.
#include "pmj/impl/pmj_FaceSurfaceMesher.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "btr/impl/btr_Mesh.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "pmj/impl/pmj_FaceMesher.h"
#include "pmj/impl/pmj_PlaneNeedles.h"
#include "pmj/impl/pmj_QuadFace.h"
#include "pmj/impl/pmj_SagSplits.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_QMorphMesher.h"

bool FaceResult::MakeQuads(std::string& why, bool thinWall) {
    if (!qmorph) return true;
    std::vector<std::array<int, 4>> elements;
    FaceElements(*refiner, nullptr, elements);
    const auto before = FreeSides(FaceNodes(*refiner), elements);
    // Each boundary loop has as many nodes as sides.
    const int rim = static_cast<int>(before.size()), inside = refiner->NumNodes() - rim;
    complete = qmorph->QMorph(true);
    qmorph->SmoothAndCleanup(true);
    if (!FaceElements(*refiner, qmorph, elements)) {
        why = "an element of the quad mesh has no corners";
        return false;
    }
    why = QuadFaceFault(FaceNodes(*refiner), elements, before);
    if (why.empty() && thinWall && 2 * (refiner->NumNodes() - rim) < inside)
        why = "the quads keep fewer than half the inside nodes of the thin wall's triangles";
    return why.empty();
}

void FaceSurfaceMesher::NewRefiner(FaceResult& out) const {
    if (m_Quads) {
        auto q = std::make_unique<tri_QMorphMesher>();
        out.qmorph = q.get();
        out.refiner = std::move(q);
    } else {
        out.refiner = std::make_unique<tri_MeshRefiner>();
    }
    out.refiner->SetSmallestSize(SmallestSize());
}

namespace {

// The seed chords of the face's edges: each seed with the next along its edge.
std::vector<std::array<gsl_Point, 2>> SeedChords(const gml_FaceGI& face) {
    std::vector<std::array<gsl_Point, 2>> chords;
    int count = 0;
    gml_CoedgeGI** coedges = face.Coedges(count);
    for (int i = 0; i < count; ++i) {
        std::vector<double> xyz;
        if (!EdgeSeeds(*coedges[i], xyz)) continue;
        for (std::size_t k = 3; k + 2 < xyz.size(); k += 3)
            chords.push_back({gsl_Point(xyz[k - 3], xyz[k - 2], xyz[k - 1]), gsl_Point(xyz[k], xyz[k + 1], xyz[k + 2])});
    }
    if (coedges) mem_Free(coedges);
    return chords;
}

// The splits of sagging sides a face may take: this many a triangle it has, and a few more.
constexpr int kMostSplitsAnElement = 2;
constexpr int kFewestSplits = 64;
// A plane's triangles below this angle (degrees) get nodes inside beside them.
constexpr double kEaseBelowDegrees = 15.0;
// Without a smallest size, the nodes put in keep this share of the face's size apart.
constexpr double kSmallestShare = 0.1;

}  // namespace

void FaceSurfaceMesher::Emit(int f, const FaceResult& result, SurfaceJoiner& join) const {
    tri_MeshRefiner* refiner = result.refiner.get();
    tri_QMorphMesher* qmorph = result.qmorph;
    const int turn = result.turn;
    const std::string name = "face " + std::to_string(f) + ": ";
    std::vector<std::array<int, 4>> elements;
    if (!FaceElements(*refiner, qmorph, elements)) throw JobError(name + "an element of the quad mesh has no corners");
    // The face's nodes by the refiner's ids (a deleted node's unused), and those the splits of
    // the triangles' sagging sides add after them.
    std::vector<gsl_Point> at(static_cast<std::size_t>(refiner->LastNode() + 1), gsl_Point(0, 0, 0));
    std::vector<char> used(at.size(), 0);
    for (int n = 0; n <= refiner->LastNode(); ++n)
        if (refiner->Node(n)) at[static_cast<std::size_t>(n)] = refiner->NodeCoord(n), used[static_cast<std::size_t>(n)] = 1;
    if (!qmorph && m_FaceSize > 0.0 && refiner->Face()) {
        const std::vector<std::array<gsl_Point, 2>> chords = SeedChords(*refiner->Face());
        const int most = kMostSplitsAnElement * static_cast<int>(elements.size()) + kFewestSplits;
        SplitSaggingSides(*refiner->Face(), at, elements, chords, m_Sag * m_FaceSize, SmallestSize(), most);
        // A plane's needles beside its short boundary sides (the roads refine by size only).
        const double smallest = SmallestSize() > 0.0 ? SmallestSize() : kSmallestShare * m_FaceSize;
        EasePlaneNeedles(*refiner->Face(), at, elements, chords, smallest, kEaseBelowDegrees, most);
    }
    used.resize(at.size(), 1);
    // The nodes of the face in the joiner, then its elements turned the facets' way.
    std::vector<int> ids(at.size(), -1);
    for (std::size_t n = 0; n < at.size(); ++n) {
        if (!used[n]) continue;
        const double xyz[3] = {at[n].X(), at[n].Y(), at[n].Z()};
        ids[n] = join.Node(xyz);
    }
    for (const std::array<int, 4>& corners : elements) {
        const int count = corners[3] < 0 ? 3 : 4;
        int v[4];
        for (int k = 0; k < count; ++k) v[k] = ids[static_cast<std::size_t>(corners[k])];
        // The turn of the element is the facets': the normal that turn stands for.
        const gsl_Point &p0 = at[static_cast<std::size_t>(corners[0])], &p1 = at[static_cast<std::size_t>(corners[1])],
                        &p2 = at[static_cast<std::size_t>(corners[2])];
        const gsl_Point& pl = at[static_cast<std::size_t>(corners[count - 1])];
        // Triangles: (p1 - p0) x (p2 - p0); quads: diagonal (p2 - p0) x (p3 - p1).
        double u[3], w[3];
        if (count == 3) {
            u[0] = p1.X() - p0.X(), u[1] = p1.Y() - p0.Y(), u[2] = p1.Z() - p0.Z();
            w[0] = p2.X() - p0.X(), w[1] = p2.Y() - p0.Y(), w[2] = p2.Z() - p0.Z();
        } else {
            u[0] = p2.X() - p0.X(), u[1] = p2.Y() - p0.Y(), u[2] = p2.Z() - p0.Z();
            w[0] = pl.X() - p1.X(), w[1] = pl.Y() - p1.Y(), w[2] = pl.Z() - p1.Z();
        }
        double normal[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        if (turn < 0)
            for (double& c : normal) c = -c;
        if (count == 3) join.Triangle(f, v[0], v[1], v[2], normal);
        else join.Quad(f, v, normal);
    }
}
