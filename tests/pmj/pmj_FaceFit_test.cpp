// A face fitted from its facets to the seeds of its edges keeps a node at each of its vertices,
// the nodes the faces meeting there share: also where an edge is shorter than the fit's
// tolerance and its facets have nodes inside it, all within that tolerance of its ends.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "btr/impl/btr_Mesh.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "fixtures/dtr_faces.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "pmj/impl/pmj_DisplayFacets.h"
#include "pmj/impl/pmj_FaceMesher.h"
#include "tri/impl/tri_MeshRefiner.h"

namespace CAE_TEST_FILE {

namespace {

// The model's planar faces of `coedges` coedges, each of those seeded with one element.
std::vector<gml_FaceGI*> SeededPlanes(gml_GeometricModel& model, int coedges) {
    std::vector<gml_FaceGI*> out;
    for (int f = 1; f <= model.NumberOfFaces(); ++f) {
        gml_FaceGI* face = model.GetFace(f);
        if (face->Type() != 1 || face->CoedgeCount() != coedges) continue;
        int count = 0;
        gml_CoedgeGI** list = face->Coedges(count);
        for (int i = 0; i < count; ++i)
            if (!dns_GetDensity(list[i])) (new dns_EdgeDensity(list[i], 1))->ApplyToEdge();
        if (list) mem_Free(list);
        out.push_back(face);
    }
    return out;
}

// The points of the face's vertices.
std::vector<gsl_Point> VertexPoints(const gml_FaceGI& face) {
    std::vector<gsl_Point> out;
    int count = 0;
    gml_CoedgeGI** list = face.Coedges(count);
    for (int i = 0; i < count; ++i) {
        gsl_Point p;
        list[i]->StartVertex()->GetCoords(p);
        out.push_back(p);
    }
    if (list) mem_Free(list);
    return out;
}

// The nodes on the boundary of the refiner's mesh.
std::set<int> BoundaryNodes(tri_MeshRefiner& r) {
    std::set<int> out;
    for (int e = 0; e <= r.LastElement(); ++e) {
        if (!r.Element(e)) continue;
        for (int k = 0; k < 3; ++k)
            if (r.BackgroundMesh()->AdjElem(e, k) < 0) out.insert({r.ElemNode(e, k), r.ElemNode(e, (k + 1) % 3)});
    }
    return out;
}

double Distance(const gsl_Point& a, const gsl_Point& b) {
    return std::sqrt((a.X() - b.X()) * (a.X() - b.X()) + (a.Y() - b.Y()) * (a.Y() - b.Y()) + (a.Z() - b.Z()) * (a.Z() - b.Z()));
}

}  // namespace

// The notch's half circle (0.0157 long) is shorter than twice the fit's tolerance at the size
// (a thousandth of it, 0.01): the facets' nodes inside it lie within the tolerance of one of
// its ends. The chains of the circle and the straight sides either
// side of it must each end at the facets' node at the vertex, not at the first node near it
// (which left the vertex's node to the next chain as one between its seeds, and the face's
// mesh without its corner: an open surface where the next face has the vertex).
TEST(PmjFaceFit, KeepsEveryVertexOfAnEdgeShorterThanItsTolerance) {
    for (const bool fillFirst : {false, true}) {
        SCOPED_TRACE(fillFirst ? "filled first" : "plain");
        cax_BODY body = dtr_fixtures::NotchedBlock(10.0, 0.005);
        ASSERT_NE(body.body, nullptr);
        gml_GeometricModel model(&body);
        // Top and bottom: three sides, the notched side's two pieces and the half circle.
        const std::vector<gml_FaceGI*> faces = SeededPlanes(model, 6);
        ASSERT_EQ(faces.size(), 2u);
        for (gml_FaceGI* face : faces) {
            const double size = 10.0;
            bool planar = false;
            cax_DisplayMesh* facets = FacetsOf(face, size, planar, Facets::kFine);
            ASSERT_NE(facets, nullptr);
            auto start = std::make_unique<btr_Mesh>(facets);
            // The case in point: the facets have nodes inside the half circle.
            const int facetNodes = facets->nodeCount;
            cax_DisplayMesh_Delete(facets);
            tri_MeshRefiner refiner;
            ASSERT_TRUE(refiner.Initialize(start.get(), planar, face));
            std::string why;
            ASSERT_EQ(FitFaceToSeeds(refiner, *face, size, 0.05, fillFirst, why, 0, -1.0, 0.0, true), FitEnd::kFitted)
                << why;
            // One element to each edge: the boundary is the six vertices, each exactly at its point.
            const std::set<int> boundary = BoundaryNodes(refiner);
            EXPECT_EQ(boundary.size(), 6u) << "of " << facetNodes << " facet nodes";
            for (const gsl_Point& v : VertexPoints(*face)) {
                double nearest = 1e30;
                for (int n : boundary) nearest = std::min(nearest, Distance(refiner.NodeCoord(n), v));
                EXPECT_EQ(nearest, 0.0) << "vertex (" << v.X() << ", " << v.Y() << ", " << v.Z() << ")";
            }
        }
    }
}

}  // namespace CAE_TEST_FILE
