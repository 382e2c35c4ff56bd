#include "smooth_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "app/nex/nex_Exception.h"
#include "app/omu/omu_Varray.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_MeshQualityEvaluator.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_MeshMerger3D.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Smoother.h"

namespace {

constexpr int kM = 16;  // divisions around the half hole
constexpr int kR = 6;   // divisions from the hole to the block's sides
constexpr int kL = 10;  // layers along z
constexpr double kPi = 3.14159265358979323846;

unsigned Node(int k, int r, int l) { return static_cast<unsigned>(k + (kM + 1) * (r + (kR + 1) * l)); }

// The point at angle step k, radial step r and layer l of a half cell (x <= 0 for the left one):
// between the hole (radius 5) and the block's square outline [-10, 10]^2 along the ray. On the
// cell's faces the radial steps are even; inside they crowd toward the hole, as a hand-made
// grading that the smoother is to even out.
gsl_Point At(bool left, int k, int r, int l) {
    const double theta = (left ? 0.5 : -0.5) * kPi + kPi * k / kM;
    const double c = std::cos(theta), s = std::sin(theta);
    const double reach = 10.0 / std::max(std::fabs(c), std::fabs(s));
    const bool inside = k > 0 && k < kM && l > 0 && l < kL;
    const double t = inside ? std::pow(double(r) / kR, 2.0) : double(r) / kR;
    const double radius = 5.0 + t * (reach - 5.0);
    const double x = std::fabs(c) < 1e-12 ? 0.0 : radius * c;
    return gsl_Point(x, radius * s, -10.0 + 20.0 * l / kL);
}

const gml_CellGI* CellAt(const gml_GeometricModel& model, const gsl_Point& p) {
    for (int i = 1; const gml_CellGI* cell = model.GetCell(i); ++i)
        if (cell->PointContainment(&p) == 0) return cell;
    return nullptr;
}

const gml_FaceGI* FaceAt(const gml_GeometricModel& model, const gsl_Point& p) {
    for (int i = 1; const gml_FaceGI* face = model.GetFace(i); ++i)
        if (face->PointContainment(&p) == 0) return face;
    return nullptr;
}

const gml_VertexGI* VertexAt(const gml_GeometricModel& model, const gsl_Point& p) {
    for (int i = 1; const gml_VertexGI* v = model.GetVertex(i); ++i) {
        gsl_Point q;
        v->GetCoords(q);
        if (std::fabs(q.X() - p.X()) + std::fabs(q.Y() - p.Y()) + std::fabs(q.Z() - p.Z()) < 1e-6) return v;
    }
    return nullptr;
}

// The 1-based code of the hexahedron's face whose corners are the given local nodes.
signed char HexFaceCode(const shp_Topology* shape, std::vector<int> corners) {
    std::sort(corners.begin(), corners.end());
    for (int f = 0; shape && f < shape->GetNumFaces(); ++f) {
        std::vector<int> have;
        for (int i = 0; i < shape->NumFaceCorners(f); ++i) have.push_back(shape->FaceCorner(f, i));
        std::sort(have.begin(), have.end());
        if (have == corners) return static_cast<signed char>(f + 1);
    }
    return 0;
}

// A hexahedral grid of one half of the partitioned block: its cell, the discrete vertices of the
// two faces it shares with the other half and those faces as boundary discrete faces.
std::unique_ptr<msh_Mesh3D> HalfMesh(const gml_GeometricModel& model, bool left) {
    auto* nodes = new msh_NodeData((kM + 1) * (kR + 1) * (kL + 1), 2.0);
    for (int l = 0; l <= kL; ++l)
        for (int r = 0; r <= kR; ++r)
            for (int k = 0; k <= kM; ++k) {
                const gsl_Point p = At(left, k, r, l);
                const bool inside = k > 0 && k < kM && r > 0 && r < kR && l > 0 && l < kL;
                nodes->Append(float(p.X()), float(p.Y()), float(p.Z()), inside ? INTERNAL : ON_FACE);
            }
    std::vector<int> conn;
    for (int l = 0; l < kL; ++l)
        for (int r = 0; r < kR; ++r)
            for (int k = 0; k < kM; ++k)
                for (unsigned n : {Node(k, r, l), Node(k + 1, r, l), Node(k + 1, r + 1, l), Node(k, r + 1, l),
                                   Node(k, r, l + 1), Node(k + 1, r, l + 1), Node(k + 1, r + 1, l + 1),
                                   Node(k, r + 1, l + 1)})
                    conn.push_back(static_cast<int>(n));
    const int count = kM * kR * kL;
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(count, "C3D8", conn.data(), 8)};
    auto mesh = std::make_unique<msh_Mesh3D>(0u, nodes, new bme_ElementData(1u, classes), nullptr);

    const gsl_Point middle = At(left, kM / 2, kR / 2, kL / 2);
    const gml_CellGI* cell = CellAt(model, middle);
    auto* cells = new msh_DiscreteCellArray(1);
    auto* dcell = new msh_DiscreteCell();
    dcell->SetFromMesh3D(mesh.get());
    dcell->SetGCell(cell);
    cells->Append(dcell);

    // The shared faces lie at k = 0 and k = kM: the element faces there, and their corners.
    const signed char low = HexFaceCode(classes[0]->GetTopology(), {0, 3, 4, 7});
    const signed char high = HexFaceCode(classes[0]->GetTopology(), {1, 2, 5, 6});
    auto* faces = new msh_DiscreteFaceArray(2);
    auto* vertices = new msh_DiscreteVertexArray(8);
    for (const int k : {0, kM}) {
        std::vector<unsigned> faceNodes, elements;
        std::vector<signed char> codes;
        for (int l = 0; l <= kL; ++l)
            for (int r = 0; r <= kR; ++r) faceNodes.push_back(Node(k, r, l));
        for (int l = 0; l < kL; ++l)
            for (int r = 0; r < kR; ++r) {
                elements.push_back(static_cast<unsigned>((k == 0 ? 0 : kM - 1) + kM * (r + kR * l)));
                codes.push_back(k == 0 ? low : high);
            }
        const gml_FaceGI* face = FaceAt(model, At(left, k, kR / 2, kL / 2));
        auto* dface = new msh_DiscreteFace(face, cell, static_cast<unsigned>(faceNodes.size()),
                                           static_cast<unsigned>(elements.size()), faceNodes.data(), elements.data(),
                                           codes.data());
        // A structured grid of the face, its nodes listed row by row in the same order from
        // either side: the merger matches them place by place.
        dface->SetDFType(DFUNIFORM);
        faces->Append(dface);
        for (const int r : {0, kR})
            for (const int l : {0, kL})
                if (const gml_VertexGI* v = VertexAt(model, At(left, k, r, l)))
                    vertices->Append(new msh_DiscreteVertex(Node(k, r, l), v));
    }
    mesh->SetDcl(cells);
    mesh->SetDfl(faces);
    mesh->SetDvl(vertices);
    return mesh;
}

void Quality(const msh_Mesh& mesh, float& aspect, float& deviation) {
    gme_MeshQualityEvaluator q(mesh.GetElementData());
    q.UpdateQualityMetrics(mesh.GetNodeData(), MQM_ASPECT_RATIO, 3);
    q.UpdateQualityMetrics(mesh.GetNodeData(), MQM_ANGULAR_DEVIATION, 3);
    aspect = deviation = 0;
    for (unsigned e = 0; e < mesh.GetNumElems(); ++e) {
        aspect = std::max(aspect, q.AspectRatio()[e]);
        deviation = std::max(deviation, q.AngularDeviation()[e]);
    }
}

}  // namespace

bool RunMergeAndSmooth(cax_BODY partitioned) {
    gml_GeometricModel model(&partitioned, true, true, PRECISE, 2);
    if (!model.OK() || !model.GetCell(2)) {
        std::printf("merge and smooth: the partitioned part has no two cells\n");
        return false;
    }
    try {
        std::unique_ptr<msh_Mesh3D> halves[2] = {HalfMesh(model, true), HalfMesh(model, false)};
        const msh_Mesh3D* inputs[2] = {halves[0].get(), halves[1].get()};
        msh_MeshMerger3D merger(1e-3);
        std::unique_ptr<msh_Mesh3D> merged(merger.MergeMeshes(inputs, nullptr, 2, true, false, mut_TOP_BASED, false));
        if (!merged) {
            std::printf("merge and smooth: the merger gave no mesh\n");
            return false;
        }
        float aspect = 0, deviation = 0;
        Quality(*merged, aspect, deviation);
        std::printf("merged cells: %u + %u nodes into %u, %u hexahedra; worst aspect ratio %.3f, angular "
                    "deviation %.2f deg\n",
                    halves[0]->GetNumNodes(), halves[1]->GetNumNodes(), merged->GetNumNodes(), merged->GetNumElems(),
                    aspect, deviation);
        // A copy for the quality-controlled method; it shares the node store until one of the two
        // is smoothed, and must keep its own nodes when the other is.
        msh_Mesh3D controlled(*merged);
        omu_ObjVarray<gml_GeometricComponent> cells;
        for (int i = 1; gml_CellGI* cell = model.GetCell(i); ++i) cells.append(cell);
        msh_Smoother smoother(10, BASIC_SMOOTHING);
        smoother.Smooth(merged.get(), cells);
        float smoothedAspect = 0, smoothedDeviation = 0;
        Quality(*merged, smoothedAspect, smoothedDeviation);
        std::printf("smoothed (basic, the two cells listed): %u nodes, %u hexahedra; worst aspect ratio %.3f, angular deviation %.2f deg\n",
                    merged->GetNumNodes(), merged->GetNumElems(), smoothedAspect, smoothedDeviation);
        // Neither method holds the worst of each measure: both trade one against the other within
        // their acceptance bounds, and the output says so where a measure got worse.
        if (smoothedDeviation > deviation)
            std::printf("  the worst angular deviation grew (%.2f to %.2f deg): basic smoothing keeps a cell's moves "
                        "when its worst aspect ratio and angular deviation each stay within a third above the old "
                        "(and the deviation within 77 deg); here it traded deviation for aspect ratio\n",
                        deviation, smoothedDeviation);
        float copyAspect = 0, copyDeviation = 0;
        Quality(controlled, copyAspect, copyDeviation);
        msh_Smoother(10, CONTROLLED_SMOOTHING).Smooth(&controlled);
        float controlledAspect = 0, controlledDeviation = 0;
        Quality(controlled, controlledAspect, controlledDeviation);
        std::printf("quality-controlled instead: worst aspect ratio %.3f, angular deviation %.2f deg\n",
                    controlledAspect, controlledDeviation);
        if (controlledDeviation > deviation)
            std::printf("  the worst angular deviation grew (%.2f to %.2f deg): a quality-controlled move may take an "
                        "element's deviation up to 60 deg (or 1.04 to 1.2 times a larger one) when the aspect "
                        "ratios allow it\n",
                        deviation, controlledDeviation);
        return merged->GetNumNodes() < halves[0]->GetNumNodes() + halves[1]->GetNumNodes() &&
               smoothedAspect <= aspect && copyAspect == aspect && copyDeviation == deviation &&
               controlledAspect <= aspect;
    } catch (const nex_Exception& e) {
        std::printf("merge and smooth failed: %s\n", e.AsString().c_str());
        return false;
    }
}
