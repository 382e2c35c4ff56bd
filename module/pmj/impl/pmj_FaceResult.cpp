// A face's mesh on the surface mesher (pmj_FaceSurfaceMesher.h): its refiner made (the QMorph
// mesher for quad-dominant meshes), its triangles turned into quads, and its nodes and elements
// put into the surface turned the facets' way.
#include "pmj/impl/pmj_FaceSurfaceMesher.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "btr/impl/btr_Mesh.h"
#include "pmj/impl/pmj_QuadFace.h"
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

void FaceSurfaceMesher::Emit(int f, const FaceResult& result, SurfaceJoiner& join) const {
    tri_MeshRefiner* refiner = result.refiner.get();
    tri_QMorphMesher* qmorph = result.qmorph;
    const int turn = result.turn;
    const std::string name = "face " + std::to_string(f) + ": ";
    // The nodes of the face in the joiner, then its elements turned the facets' way.
    std::vector<int> ids(static_cast<std::size_t>(refiner->LastNode() + 1), -1);
    for (int n = 0; n <= refiner->LastNode(); ++n) {
        if (!refiner->Node(n)) continue;
        const gsl_Point& p = refiner->NodeCoord(n);
        const double xyz[3] = {p.X(), p.Y(), p.Z()};
        ids[static_cast<std::size_t>(n)] = join.Node(xyz);
    }
    std::vector<std::array<int, 4>> elements;
    if (!FaceElements(*refiner, qmorph, elements)) throw JobError(name + "an element of the quad mesh has no corners");
    for (const std::array<int, 4>& corners : elements) {
        const int count = corners[3] < 0 ? 3 : 4;
        int v[4];
        for (int k = 0; k < count; ++k) v[k] = ids[static_cast<std::size_t>(corners[k])];
        // The turn of the element is the facets': the normal that turn stands for.
        const gsl_Point &p0 = refiner->NodeCoord(corners[0]), &p1 = refiner->NodeCoord(corners[1]),
                        &p2 = refiner->NodeCoord(corners[2]);
        const gsl_Point& pl = refiner->NodeCoord(corners[count - 1]);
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
