// The quality stage of the part job: histograms, the worst elements and the solver's checks.
#include "pmj/impl/pmj_PartJob.h"

#include "pmj/impl/pmj_FaceWorkers.h"
#include "pmj/impl/pmj_MeshRecords.h"
#include "pmj/impl/pmj_QuadFace.h"

#include <algorithm>
#include <bit>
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
        q.solverFailures += failures.length();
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
    return q;
}

namespace {

// Every number as its bits, so that the facts read back are the ones written.
struct QualityWriter {
    WorkerBytes b;
    void Real(double v) { b.Int(std::bit_cast<std::int64_t>(v)); }
    void Real(float v) { b.Int(std::bit_cast<std::int32_t>(v)); }
    void Bins(const int (&bins)[5]) {
        for (int v : bins) b.Int(v);
    }
    void Worst(const std::vector<WorstElement>& list) {
        b.Int(static_cast<std::int64_t>(list.size()));
        for (const WorstElement& e : list) b.Text(e.type), b.Int(e.index), b.Int(e.face), Real(e.shape), Real(e.smallAngle);
    }
    void Type(const TypeQuality& t) {
        b.Text(t.type), b.Int(t.count), Bins(t.shapeBins), Bins(t.angleBins), Real(t.worstShape), Real(t.smallestAngle);
    }
};

struct QualityReader {
    WorkerReader r;
    int Int() { return static_cast<int>(r.Int()); }
    double Real() { return std::bit_cast<double>(r.Int()); }
    float Single() { return std::bit_cast<float>(static_cast<std::int32_t>(r.Int())); }
    void Bins(int (&bins)[5]) {
        for (int& v : bins) v = Int();
    }
    bool bad = false;
    // A count past what the bytes could hold is not a count of these facts.
    std::size_t Count() {
        const std::int64_t n = r.Int();
        if (n < 0 || static_cast<std::size_t>(n) > bytes) return bad = true, 0;
        return static_cast<std::size_t>(n);
    }
    std::size_t bytes;
    void Worst(std::vector<WorstElement>& list) {
        list.resize(Count());
        for (WorstElement& e : list) e.type = r.Text(), e.index = Int(), e.face = Int(), e.shape = Single(), e.smallAngle = Single();
    }
    void Type(TypeQuality& t) {
        t.type = r.Text(), t.count = Int();
        Bins(t.shapeBins), Bins(t.angleBins);
        t.worstShape = Single(), t.smallestAngle = Single();
    }
};

}  // namespace

std::string QualityBytes(const QualityFacts& q) {
    QualityWriter w;
    w.Type(q.triangles), w.Type(q.quads), w.Type(q.tets);
    const QuadQuality& k = q.quadShape;
    w.Bins(k.deviationBins);
    w.Real(k.largestDeviation), w.Real(k.largestAngle), w.Real(k.largestAspectRatio), w.Real(k.smallestHalfAngle);
    w.Worst(k.worst);
    w.Bins(q.jacobianBins);
    w.Real(q.minScaledJacobian), w.Real(q.meanScaledJacobian);
    w.b.Int(q.below02), w.b.Int(q.below01), w.b.Int(q.poorOnShortSides), w.b.Int(q.shortSides);
    w.b.Int(static_cast<std::int64_t>(q.shortSideFaces.size()));
    for (const auto& [face, count] : q.shortSideFaces) w.b.Int(face), w.b.Int(count);
    w.b.Int(q.inverted), w.b.Int(q.invertedQuads), w.b.Int(q.solverFailures);
    w.Worst(q.worst);
    w.b.Int(static_cast<std::int64_t>(q.sharpFaces.size()));
    for (const auto& [face, angle] : q.sharpFaces) w.b.Int(face), w.Real(angle);
    return std::move(w.b.bytes);
}

bool QualityFromBytes(const std::string& bytes, QualityFacts& out) {
    QualityReader r{WorkerReader(bytes), false, bytes.size()};
    QualityFacts q;
    r.Type(q.triangles), r.Type(q.quads), r.Type(q.tets);
    QuadQuality& k = q.quadShape;
    r.Bins(k.deviationBins);
    k.largestDeviation = r.Single(), k.largestAngle = r.Single(), k.largestAspectRatio = r.Single();
    k.smallestHalfAngle = r.Single();
    r.Worst(k.worst);
    r.Bins(q.jacobianBins);
    q.minScaledJacobian = r.Real(), q.meanScaledJacobian = r.Real();
    q.below02 = r.Int(), q.below01 = r.Int(), q.poorOnShortSides = r.Int(), q.shortSides = r.Int();
    q.shortSideFaces.resize(r.Count());
    for (auto& [face, count] : q.shortSideFaces) face = r.Int(), count = r.Int();
    q.inverted = r.Int(), q.invertedQuads = r.Int(), q.solverFailures = r.Int();
    r.Worst(q.worst);
    q.sharpFaces.resize(r.Count());
    for (auto& [face, angle] : q.sharpFaces) face = r.Int(), angle = r.Single();
    if (r.bad || !r.r.AtEnd()) return false;
    out = std::move(q);
    return true;
}
