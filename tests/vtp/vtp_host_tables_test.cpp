// The integrator base's soft-edge and host tables over real virtual components: the block whose
// top is split at x = 3 (the split line softened inside a virtual face, its end vertices inside
// virtual coedges) and the block with an inner square on its top (the square's corners inside
// a virtual face).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "fixtures/inert_integrator.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"

namespace CAE_TEST_FILE {

namespace {

using vtp_fixtures::CoedgeFromTo;
using vtp_fixtures::VertexAt;

using Integrator = gml_modeltest::InertIntegrator;

// Marks the entity soft (a coedge: its edge, so the partner of a marked coedge is soft already).
void MarkSoft(const gml_GeometricComponent* gc) {
    // The two coedges of a line share one edge, and the edge carries the mark. Without this test
    // the second coedge would try to create the same mark again.
    if (gml_IsSoftVirtTopo(gc)) return;
    int ids[1] = {1000};
    cax_IntArray list{1, ids};
    cax_ENTITY e = gc->CaxRepresentation();
    ASSERT_EQ(cax_VirtualTopoProp_FirstCreation(&e, &list, 1, 6, 11, 1, 1), 0);
}

// Every coedge of the model running between the two points, either way.
std::vector<gml_CoedgeGI*> CoedgesBetween(const gml_GeometricModel& m, const gsl_Point& a, const gsl_Point& b) {
    std::vector<gml_CoedgeGI*> out;
    for (int i = 1; gml_CoedgeGI* c = m.GetCoedge(i); ++i) {
        gsl_Point s, e;
        c->StartPoint(s);
        c->EndPoint(e);
        // An edge between two faces has a coedge on each of them, and the two run opposite ways.
        // Both orders of the ends are accepted so that one call finds the pair.
        if ((s.GetDistance(a) < 1e-9 && e.GetDistance(b) < 1e-9) || (s.GetDistance(b) < 1e-9 && e.GetDistance(a) < 1e-9))
            out.push_back(c);
    }
    return out;
}

omu_ObjVarray<gml_FaceGI> FaceList(const std::vector<gml_FaceGI*>& faces) {
    omu_ObjVarray<gml_FaceGI> list;
    for (gml_FaceGI* f : faces) list.append(f);
    return list;
}

// Gives the children back while the virtual component still exists, and only then deletes it. The
// model outlives the component, and its entities must not go on naming a deleted object.
template <class V>
void Drop(V* v) {
    v->ReleaseChildren(false);
    delete v;
}

TEST(VtpHostTables, SplitLineMapsToTheVirtualFaceAndItsEndsToVirtualCoedges) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(model);
    const std::vector<gml_FaceGI*> top = vtp_fixtures::FacesInPlaneZ(*model, 10);
    gml_FaceGI* front = vtp_fixtures::FaceContaining(*model, gsl_Point(5, 0, 5));
    ASSERT_TRUE(top.size() == 2 && front);
    const gsl_Point a(0, 0, 10), m(3, 0, 10), b(10, 0, 10), far(3, 10, 10);
    const std::vector<gml_CoedgeGI*> line = CoedgesBetween(*model, m, far);
    ASSERT_EQ(line.size(), 2u);
    for (gml_CoedgeGI* c : line) MarkSoft(c);

    auto* face = new vtp_Face(FaceList(top));
    // The numbers 8 here and 31 for the chain are free choices of the test. They differ so that a
    // face index handed out in place of a coedge index would show.
    face->SetGCIndex(8);
    // The two pieces of the front top edge on the front face, then on the top.
    gml_CoedgeGI* frontLeft = CoedgeFromTo(*model, a, m, front) ? CoedgeFromTo(*model, a, m, front)
                                                                 : CoedgeFromTo(*model, m, a, front);
    // CoedgeFromTo minds the direction, and the way the edge runs on the front face is not
    // assumed: the reverse order is tried when the first finds nothing.
    gml_CoedgeGI* frontRight = CoedgeFromTo(*model, m, b, front) ? CoedgeFromTo(*model, m, b, front)
                                                                  : CoedgeFromTo(*model, b, m, front);
    ASSERT_TRUE(frontLeft && frontRight);
    omu_ObjVarray<gml_CoedgeGI> pieces;
    pieces.append(frontLeft);
    pieces.append(frontRight);
    auto* chain = new vtp_Coedge(pieces);
    chain->SetGCIndex(31);

    Integrator integrator;
    integrator.SetModel(model.get());
    for (gml_CoedgeGI* c : line) integrator.SoftCoedges().append(c);
    gml_VertexGI* soft = VertexAt(*model, m);
    integrator.SoftVertices().append(soft);
    // The tables are made from the soft lists and the indices set on the virtual components, so
    // the rebuild has to follow both. A coedge appended later would be absent until the next
    // rebuild.
    integrator.RebuildSoftEdgeTables();

    ASSERT_EQ(integrator.SoftEdgeCount(), 1) << "one edge, two soft coedges";
    EXPECT_EQ(integrator.SoftEdgeToFace(1), 8);
    EXPECT_EQ(integrator.CoedgeToSoftEdge(line[0]->GetGCIndex()), 1);
    EXPECT_EQ(integrator.CoedgeToSoftEdge(line[1]->GetGCIndex()), 1);
    int host = 0;
    // The vertex at x = 3 is where the two front pieces meet, inside the chain, so its host is the
    // virtual coedge. It gets no virtual face as host as well, although it also lies on the rim of
    // both halves.
    ASSERT_TRUE(integrator.GetHostVirtualCoedge(soft->GetGCIndex(), host));
    EXPECT_EQ(host, 31);
    EXPECT_FALSE(integrator.GetHostVirtualFace(soft->GetGCIndex(), host));

    Drop(chain);
    Drop(face);
}

TEST(VtpHostTables, CornersOfASoftenedSquareMapToTheVirtualFace) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::BlockTopSquare();
    ASSERT_TRUE(model);
    const std::vector<gml_FaceGI*> top = vtp_fixtures::FacesInPlaneZ(*model, 10);
    ASSERT_EQ(top.size(), 2u) << "the top face with its hole and the square";
    const double lo = 4.75, hi = 5.25;
    const gsl_Point corners[4] = {gsl_Point(lo, lo, 10), gsl_Point(hi, lo, 10), gsl_Point(hi, hi, 10),
                                  gsl_Point(lo, hi, 10)};
    Integrator integrator;
    integrator.SetModel(model.get());
    for (int i = 0; i < 4; ++i) {
        // The remainder closes the square: for i = 3 the next corner is 0. Each of the four sides
        // gives two coedges, which makes the 8 checked after the loop.
        for (gml_CoedgeGI* c : CoedgesBetween(*model, corners[i], corners[(i + 1) % 4])) {
            MarkSoft(c);
            integrator.SoftCoedges().append(c);
        }
        MarkSoft(VertexAt(*model, corners[i]));
        integrator.SoftVertices().append(VertexAt(*model, corners[i]));
    }
    ASSERT_EQ(integrator.SoftCoedges().length(), 8);
    auto* face = new vtp_Face(FaceList(top));
    face->SetGCIndex(5);
    integrator.RebuildSoftEdgeTables();
    ASSERT_EQ(integrator.SoftEdgeCount(), 4);
    // Soft edges are numbered from 1. The eight coedges pair up into four edges, and each of them
    // lies inside the one virtual face.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(integrator.SoftEdgeToFace(n), 5) << n;
    for (const gsl_Point& p : corners) {
        int host = 0;
        // No virtual coedge runs through the corners, so the face is their host. This is the
        // opposite of the split line's end vertex, which lies inside a virtual coedge.
        EXPECT_FALSE(integrator.GetHostVirtualCoedge(VertexAt(*model, p)->GetGCIndex(), host));
        ASSERT_TRUE(integrator.GetHostVirtualFace(VertexAt(*model, p)->GetGCIndex(), host));
        EXPECT_EQ(host, 5);
    }
    Drop(face);
}

}  // namespace

}  // namespace CAE_TEST_FILE
