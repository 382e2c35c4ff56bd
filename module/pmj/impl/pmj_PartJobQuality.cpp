// The quality stage of the part job: histograms, the worst elements and the solver's checks.
#include "pmj/impl/pmj_PartJob.h"

#include "pmj/impl/pmj_FaceAngles.h"
#include "pmj/impl/pmj_FaceWorkers.h"
#include "pmj/impl/pmj_MeshRecords.h"
#include "pmj/impl/pmj_QuadFace.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/cow/cow_List.h"
#include "app/omu/omu_Varray.h"
#include "gme/impl/gme_Mesh.h"
#include "btr/impl/btr_Mesh.h"
#include "tet/impl/tet_ShortEdgeCensus.h"

QualityFacts PartJob::Evaluate(const SurfaceMesh& surface, const VolumeMesh* volume, bool tetShapes) {
    QualityFacts q;
    // The five of lowest shape factor so far (not every element: a record with a name for each
    // of a million tetrahedra took more memory than the mesh).
    std::vector<WorstElement> all;
    auto keepWorst = [&all](WorstElement e) {
        if (all.size() < 5) {
            all.push_back(std::move(e));
            return;
        }
        auto best = std::max_element(all.begin(), all.end(),
                                     [](const WorstElement& a, const WorstElement& b) { return a.shape < b.shape; });
        if (e.shape < best->shape) *best = std::move(e);
    };
    // A face with a surface triangle below kSharpAngle is named with its smallest angle (NaN, a
    // triangle of no angles, counts as sharp).
    auto noteSharp = [&q](int face, float angle) {
        if (angle >= kSharpAngle) return;
        auto at = std::find_if(q.sharpFaces.begin(), q.sharpFaces.end(), [face](const auto& p) { return p.first == face; });
        if (at == q.sharpFaces.end()) q.sharpFaces.emplace_back(face, angle);
        else at->second = std::min(at->second, angle);
    };
    // The shape factor ranks triangles and tetrahedra; it has no meaning for quads, which the
    // angular deviation ranks instead.
    // The solver is given the shells of a sheet, and only the tetrahedra of a solid: a solid's
    // surface elements reach it as faces of its tetrahedra, and their checks are counted apart.
    const bool shells = !volume || volume->Tets() == 0;
    auto take = [&](gme_Mesh& mesh, TypeQuality& t, const char* type, const std::vector<int>* faceOf) {
        cow_List<float> shape, small;
        Measure(mesh, shape, small);
        t.type = type;
        t.count = shape.Size();
        const bool quads = std::string(type) == "S4";
        for (int i = 0; i < shape.Size(); ++i) {
            const float f = shape[i];
            ++t.shapeBins[std::min(4, std::max(0, static_cast<int>(f * 5.0f)))];
            ++t.angleBins[std::min(4, std::max(0, static_cast<int>(small[i] / 10.0f)))];
            t.worstShape = std::min(t.worstShape, f);
            t.smallestAngle = std::min(t.smallestAngle, small[i]);
            if (!quads) keepWorst({type, i + 1, faceOf ? (*faceOf)[i] : 0, f, small[i]});
            if (!quads && faceOf) noteSharp((*faceOf)[i], small[i]);
        }
        omu_Varray<int> failures, warnings;
        bool unsupported = false;
        mesh.GetSolverQualityChecks(failures, warnings, unsupported, false, false);
        (faceOf && !shells ? q.surfaceSolverFailures : q.solverFailures) += failures.length();
    };
    if (surface.Triangles() > 0) {
        std::unique_ptr<gme_Mesh> mesh = MakeMesh(1u, surface.xyz, surface.triangles, 3, "S3");
        take(*mesh, q.triangles, "S3", &surface.faceOfTriangle);
    }
    if (surface.Quads() > 0) {
        std::unique_ptr<gme_Mesh> mesh = MakeMesh(1u, surface.xyz, surface.quads, 4, "S4");
        take(*mesh, q.quads, "S4", &surface.faceOfQuad);
        bme_FEMElemList every(mesh.get());
        every.SetAll();
        cow_List<float> deviation, large, aspect;
        if (!mesh->GetQuality(MQM_ANGULAR_DEVIATION, every, deviation) || !mesh->GetQuality(MQM_LARGE_ANGLE, every, large) ||
            !mesh->GetQuality(MQM_ASPECT_RATIO, every, aspect))
            throw JobError("the quad quality measures could not be evaluated");
        QuadQuality& k = q.quadShape;
        std::vector<WorstElement> quads;
        for (int i = 0; i < deviation.Size(); ++i) {
            const float d = deviation[i];
            ++k.deviationBins[d < 10 ? 0 : d < 20 ? 1 : d < 30 ? 2 : d < 45 ? 3 : 4];
            k.largestDeviation = std::max(k.largestDeviation, d);
            k.largestAngle = std::max(k.largestAngle, large[i]);
            k.largestAspectRatio = std::max(k.largestAspectRatio, aspect[i]);
            quads.push_back({"S4", i + 1, surface.faceOfQuad[static_cast<std::size_t>(i)], d, 0.0f});
        }
        // A folded or not convex quad is inverted for analysis.
        const std::vector<char> along02 =
            QuadSplits(surface.xyz, surface.triangles, surface.faceOfTriangle, surface.quads, surface.faceOfQuad);
        for (int i = 0; i < surface.Quads(); ++i) {
            const float* p[4];
            for (int c = 0; c < 4; ++c) p[c] = &surface.xyz[3 * static_cast<std::size_t>(surface.quads[4 * i + c])];
            const bool folded = QuadFolded(p);
            if (folded) ++q.invertedQuads;
            // The tetrahedra stand on the quad's halves: a needle there is a sharp triangle of
            // the surface they are given.
            const float half = static_cast<float>(SplitSmallestAngle(p, along02[static_cast<std::size_t>(i)] != 0));
            k.smallestHalfAngle = std::min(k.smallestHalfAngle, half);
            noteSharp(surface.faceOfQuad[static_cast<std::size_t>(i)], half);
        }
        q.inverted += q.invertedQuads;
        const std::size_t n = std::min<std::size_t>(3, quads.size());
        std::partial_sort(quads.begin(), quads.begin() + static_cast<std::ptrdiff_t>(n), quads.end(),
                          [](const WorstElement& a, const WorstElement& b) { return a.shape > b.shape; });
        quads.resize(n);
        k.worst = quads;
    }
    if (volume) {
        if (tetShapes) {
            std::unique_ptr<gme_Mesh> mesh = MakeMesh(2u, volume->xyz, volume->tets, 4, "C3D4");
            take(*mesh, q.tets, "C3D4", nullptr);
        }
        double sum = 0.0;
        for (int t = 0; t < volume->Tets(); ++t) {
            const int* c = &volume->tets[4 * static_cast<std::size_t>(t)];
            const double j = ScaledJacobian(&volume->xyz[3 * static_cast<std::size_t>(c[0])],
                                            &volume->xyz[3 * static_cast<std::size_t>(c[1])],
                                            &volume->xyz[3 * static_cast<std::size_t>(c[2])],
                                            &volume->xyz[3 * static_cast<std::size_t>(c[3])]);
            q.minScaledJacobian = std::min(q.minScaledJacobian, j);
            sum += j;
            if (j <= 0.0) ++q.inverted;
            q.below02 += j < 0.2;
            q.below01 += j < 0.1;
            ++q.jacobianBins[std::min(4, std::max(0, static_cast<int>(j * 5.0)))];
        }
        q.meanScaledJacobian = volume->Tets() ? sum / volume->Tets() : 0.0;
        // The volume's first nodes are the surface's (the bridges keep its order).
        if (tetShapes && q.below02 > 0 && volume->xyz.size() >= surface.xyz.size() &&
            std::equal(surface.xyz.begin(), surface.xyz.end(), volume->xyz.begin())) {
            std::vector<int> faceOf;
            const std::vector<int> triangles = surface.BoundaryTriangles(&faceOf);
            const tet_ShortEdgeCensus census = tet_ShortEdgeCensus::Take(volume->xyz, volume->tets, triangles, faceOf);
            q.poorOnShortSides = census.onShort;
            q.shortSides = census.shortSides;
            q.shortSideFaces.assign(census.faces.begin(), census.faces.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(5, census.faces.size())));
        }
    }
    std::partial_sort(all.begin(), all.begin() + std::min<std::size_t>(5, all.size()), all.end(),
                      [](const WorstElement& a, const WorstElement& b) { return a.shape < b.shape; });
    all.resize(std::min<std::size_t>(5, all.size()));
    q.worst = all;
    std::sort(q.sharpFaces.begin(), q.sharpFaces.end());
    // Where the face's corner holds the angle, the summary says so (triangles only: a quad's
    // halves are not the face's own triangles at its corners).
    if (!q.sharpFaces.empty() && surface.Quads() == 0) {
        std::vector<int> faces;
        for (const auto& [face, angle] : q.sharpFaces) faces.push_back(face);
        const std::vector<double> corners = LeastMeshCorners(surface.xyz, surface.triangles, surface.faceOfTriangle, faces);
        for (std::size_t i = 0; i < faces.size(); ++i) {
            // The angles are measured as floats: the one triangle that fills the corner has its
            // angle to within their rounding.
            const double angle = q.sharpFaces[i].second, corner = corners[i];
            if (corner < kSharpAngle && angle >= corner - std::max(1e-3, 1e-3 * corner)) q.cornerFaces.push_back(faces[i]);
        }
    }
    return q;
}

namespace {

// The facts one way (a writer) or the other (a reader) in one order, every number as its bits.
struct QualityOut {
    WorkerBytes b;
    template <class T>
    void Plain(const T& v) { b.Plain(v); }
    void Text(const std::string& s) { b.Text(s); }
    std::size_t Count(std::size_t n) { return b.Int(static_cast<std::int64_t>(n)), n; }
};

struct QualityIn {
    WorkerReader r;
    template <class T>
    void Plain(T& v) { r.Plain(v); }
    void Text(std::string& s) { s = r.Text(); }
    std::size_t Count(std::size_t) { return r.Count(); }
};

template <class IO>
void QualityFields(IO& io, QualityFacts& q) {
    const auto type = [&io](TypeQuality& t) {
        io.Text(t.type), io.Plain(t.count), io.Plain(t.shapeBins), io.Plain(t.angleBins), io.Plain(t.worstShape);
        io.Plain(t.smallestAngle);
    };
    const auto worst = [&io](std::vector<WorstElement>& list) {
        list.resize(io.Count(list.size()));
        for (WorstElement& e : list) io.Text(e.type), io.Plain(e.index), io.Plain(e.face), io.Plain(e.shape), io.Plain(e.smallAngle);
    };
    type(q.triangles), type(q.quads), type(q.tets);
    QuadQuality& k = q.quadShape;
    io.Plain(k.deviationBins), io.Plain(k.largestDeviation), io.Plain(k.largestAngle), io.Plain(k.largestAspectRatio);
    io.Plain(k.smallestHalfAngle);
    worst(k.worst);
    io.Plain(q.jacobianBins), io.Plain(q.minScaledJacobian), io.Plain(q.meanScaledJacobian);
    io.Plain(q.below02), io.Plain(q.below01), io.Plain(q.poorOnShortSides), io.Plain(q.shortSides);
    q.shortSideFaces.resize(io.Count(q.shortSideFaces.size()));
    for (auto& [face, count] : q.shortSideFaces) io.Plain(face), io.Plain(count);
    io.Plain(q.inverted), io.Plain(q.invertedQuads), io.Plain(q.solverFailures), io.Plain(q.surfaceSolverFailures);
    worst(q.worst);
    q.sharpFaces.resize(io.Count(q.sharpFaces.size()));
    for (auto& [face, angle] : q.sharpFaces) io.Plain(face), io.Plain(angle);
    q.cornerFaces.resize(io.Count(q.cornerFaces.size()));
    for (int& face : q.cornerFaces) io.Plain(face);
}

}  // namespace

std::string QualityBytes(const QualityFacts& q) {
    QualityOut out;
    QualityFacts facts = q;
    QualityFields(out, facts);
    return std::move(out.b.bytes);
}

bool QualityFromBytes(const std::string& bytes, QualityFacts& out) {
    QualityIn in{WorkerReader(bytes)};
    QualityFacts q;
    QualityFields(in, q);
    if (!in.r.AtEnd()) return false;
    out = std::move(q);
    return true;
}
