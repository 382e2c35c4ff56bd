// The display mesh of a face: faceting on demand against the kernel's record, box, areas,
// interior point and its reports, the debug dump.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "aci/impl/aci_caxFaceFacets.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/bmg/bmg_FacetStrips.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Point.h"
#include "app/typ/typ_DebugFlags.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "debug_capture.h"
#include "face_cell_models.h"
#include "facet_marks.h"
#include "gml/impl/gml_FaceGI.h"
#include "btr/impl/btr_Mesh.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

// Collects what the work-in-progress service shows.
class DisplaySink : public cmdC_WIPSink {
public:
    // Registers for the lifetime of the object. The destructor sets the sink to null instead of
    // restoring an earlier one, so the service is not left pointing at a dead local, and two
    // nested sinks would leave the outer one unregistered.
    DisplaySink() { cmdC_WIP::Get().SetSink(this); }
    ~DisplaySink() override { cmdC_WIP::Get().SetSink(nullptr); }
    void Post(const cmdC_WIPEvent& e) override {
        // Events of other kinds are dropped, so the size of shown counts display messages alone.
        if (e.kind == cmdC_WIPEvent::kDisplay) shown.push_back(e.text.c_str());
    }
    std::vector<std::string> shown;
};

// Every test starts from a new block spanning 0 to 10 on each axis and its face at z = 10, which
// has no mesh yet. The face pointer leads into the model, so it must not be used once block is
// gone.
class FaceFacets : public ::testing::Test {
protected:
    void SetUp() override {
        block = face_cell::Block();
        ASSERT_TRUE(block);
        top = face_cell::PlanarFace(*block, 0, 0, 1);
        ASSERT_TRUE(top);
        // The kernel's record of a face holds only while its vertices are faceted too.
        for (int i = 1; gml_VertexGI* v = block->GetVertex(i); ++i) v->GetFacets(false);
        // The count of reported faces is static and outlives a single face. Without a reset, a
        // test that used up the ten reports would silence the next one, hence the call both here
        // and in TearDown.
        gml_FaceGI::ResetFacetingReports();
    }
    void TearDown() override {
        // The flag is set for the whole process. TearDown also runs after a failed assertion, so a
        // raised debug level cannot leak into later tests.
        typ_DebugFlags::SetDebugFlags(814, 0);
        gml_FaceGI::ResetFacetingReports();
    }
    std::unique_ptr<gml_GeometricModel> block;
    gml_FaceGI* top = nullptr;
};

TEST_F(FaceFacets, GetFacetsKeepsTheMeshUntilAskedToRecompute) {
    // Only the difference to this value is checked, so faceting done earlier in the same process
    // does not matter.
    const int calls = facet_marks::FacetingCalls();
    cax_DisplayMesh* first = top->GetFacets(false, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(facet_marks::FacetingCalls(), calls + 1);
    EXPECT_EQ(first, top->GetDisplayMesh()) << "the face keeps it";
    EXPECT_GT(first->elementCount, 0);
    // The box is read without a call to ComputeBBox: GetFacets itself has to leave the face with
    // one.
    const gsl_BBox box = top->GetBBox();
    EXPECT_NEAR(box.Min().Z(), 10.0, 1e-6);
    EXPECT_NEAR(box.Max().X(), 10.0, 1e-6);

    EXPECT_EQ(top->GetFacets(false, nullptr), first);
    EXPECT_EQ(facet_marks::FacetingCalls(), calls + 1) << "no second faceting";

    gsl_Point hint(5, 5, 10);
    // The count proves the second faceting rather than a changed pointer, because a new mesh could
    // land at the old address. The pointer first is not used beyond this call.
    cax_DisplayMesh* again = top->GetFacets(true, &hint);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(facet_marks::FacetingCalls(), calls + 2) << "recompute facets again";
    EXPECT_EQ(top->GetDisplayMesh(), again);
    EXPECT_EQ(top->GetFacets(false, nullptr), again);
}

TEST_F(FaceFacets, AMeshTheKernelDoesNotHoldIsDropped) {
    ASSERT_NE(top->GetFacets(false, nullptr), nullptr);
    const int calls = facet_marks::FacetingCalls();

    // The kernel records another mesh: the face's is dropped and the face faceted again.
    cax_DisplayMesh* other = cax_DisplayMesh_Copy(top->GetDisplayMesh(), 0);
    // The copy has the same content as the face's mesh, so what makes the face drop its own is the
    // identity of the recorded mesh, not a difference in geometry.
    cax_ENTITY e = top->CaxRepresentation();
    cax_Face_SetFacetingValid(&e, other);
    ASSERT_NE(top->GetFacets(false, nullptr), nullptr);
    EXPECT_EQ(facet_marks::FacetingCalls(), calls + 1);
    // The test owns the copy. It is deleted only after the face was faceted again, since until
    // then the kernel's record named it.
    cax_DisplayMesh_Delete(other);

    // The kernel forgot the faceting: likewise.
    facet_marks::ForgetFaceting(e);
    ASSERT_NE(top->GetFacets(false, nullptr), nullptr);
    EXPECT_EQ(facet_marks::FacetingCalls(), calls + 2);
}

TEST_F(FaceFacets, AFaceWhoseFacetingFailedIsNotFacetedAgain) {
    cax_ENTITY e = top->CaxRepresentation();
    facet_marks::MarkFacetingFailed(e);
    const int calls = facet_marks::FacetingCalls();
    EXPECT_EQ(top->GetFacets(false, nullptr), nullptr);
    // Asking to recompute does not override the failure mark: the answer stays null and the
    // faceting count does not move.
    EXPECT_EQ(top->GetFacets(true, nullptr), nullptr);
    EXPECT_EQ(facet_marks::FacetingCalls(), calls);
    EXPECT_TRUE(facet_marks::FaceAttempted(e)) << "the attempt is recorded";
    EXPECT_EQ(top->GetDisplayMesh(), nullptr);
}

TEST_F(FaceFacets, AreasAndBoxWithAndWithoutAMesh) {
    // Without a mesh: any area is exceeded, the kernel's area and exact box.
    EXPECT_TRUE(top->AreaGreaterThan(1e30));
    // Asked after AreaGreaterThan, this also shows that the area question does not facet the face
    // as a side effect.
    EXPECT_FALSE(top->FaceHasDisplayMesh());
    ASSERT_TRUE(top->ComputeBBox());
    EXPECT_NEAR(top->GetBBox().Min().X(), 0.0, 1e-6);
    EXPECT_NEAR(top->GetBBox().Max().Y(), 10.0, 1e-6);
    EXPECT_NEAR(top->GetFacetsArea(), 100.0, 1e-6);

    ASSERT_NE(top->GetFacets(false, nullptr), nullptr);
    EXPECT_TRUE(top->FaceHasDisplayMesh());
    // The two limits bracket the true area of 10 x 10 = 100: it exceeds 99 but not 100.5. With a
    // mesh the answer is a real comparison, whereas without one even 1e30 counted as exceeded.
    EXPECT_TRUE(top->AreaGreaterThan(99.0));
    EXPECT_FALSE(top->AreaGreaterThan(100.5));
    // The mesh's own area: shrink one triangle and the area follows.
    cax_DisplayMesh* mesh = top->GetDisplayMesh();
    const double before = top->GetFacetsArea();
    // The tolerance is wider than for the kernel's area above because the mesh stores its
    // positions as floats.
    EXPECT_NEAR(before, 100.0, 1e-4);
    // The array elements holds three node indices per triangle, counted from 0, and positions
    // holds three coordinates per node. So n and m are the first two corners of the first
    // triangle, and node n starts at positions[3 * n].
    const int n = mesh->elements[0];
    const float keep[3] = {mesh->positions[3 * n], mesh->positions[3 * n + 1], mesh->positions[3 * n + 2]};
    const int m = mesh->elements[1];
    // Moving node n onto node m collapses the first triangle to zero area. An area remembered from
    // the call before would still read 100 and fail the next check.
    for (int k = 0; k < 3; ++k) mesh->positions[3 * n + k] = mesh->positions[3 * m + k];
    EXPECT_LT(top->GetFacetsArea(), before - 1e-3);
    // The mesh was changed in place and still belongs to the face, so the saved coordinates are
    // put back.
    for (int k = 0; k < 3; ++k) mesh->positions[3 * n + k] = keep[k];
}

TEST_F(FaceFacets, InteriorPointReportsTheFirstTenFaces) {
    DisplaySink sink;
    // The message numbers faces one below the component index, so a face with index 3 is reported
    // as "Face 2".
    const std::string text =
        "Face " + std::to_string(top->GetGCIndex() - 1) + " could not be faceted.\nThis could cause regeneration errors.";
    const std::string last = "No more faceting errors will be reported in this session.";
    // No mesh was requested in this test, so the point is the centroid of the square, (5, 5, 10).
    EXPECT_NEAR(top->GetInteriorPoint(false).GetDistance(gsl_Point(5, 5, 10)), 0.0, 1e-6);
    EXPECT_TRUE(sink.shown.empty()) << "no report asked";
    for (int i = 1; i <= 9; ++i) {
        EXPECT_NEAR(top->GetInteriorPoint(true).GetDistance(gsl_Point(5, 5, 10)), 0.0, 1e-6) << "the centroid";
        ASSERT_EQ(sink.shown.size(), static_cast<std::size_t>(i));
        EXPECT_EQ(sink.shown.back(), text);
    }
    top->GetInteriorPoint(true);   // the tenth
    // The tenth report adds two messages, its own text and the closing notice: 9 + 2 = 11. The
    // eleventh request then adds none, though it still asks for a report.
    ASSERT_EQ(sink.shown.size(), 11u);
    EXPECT_EQ(sink.shown[9], text);
    EXPECT_EQ(sink.shown[10], last);
    top->GetInteriorPoint(true);   // the eleventh
    EXPECT_EQ(sink.shown.size(), 11u);

    // While debugging every face is reported.
    gml_FaceGI::ResetFacetingReports();
    sink.shown.clear();
    typ_DebugFlags::SetDebugFlags(814, 1);
    // Twelve requests go past the limit of ten. Exactly twelve messages, all with the face's text,
    // mean that neither the limit nor the closing notice applies at this debug level.
    for (int i = 0; i < 12; ++i) top->GetInteriorPoint(true);
    EXPECT_EQ(sink.shown.size(), 12u);
    for (const std::string& s : sink.shown) EXPECT_EQ(s, text);
}

TEST_F(FaceFacets, InteriorPointRecordedByTheFaceterIsNotReported) {
    DisplaySink sink;
    ASSERT_NE(top->GetFacets(false, nullptr), nullptr);
    // The flag refPointSet makes refPoint count. The point (1, 2, 10) lies on the face but away
    // from the centroid (5, 5, 10), so the result tells which source was used.
    top->GetDisplayMesh()->refPointSet = 1;
    top->GetDisplayMesh()->refPoint = cax_Point{1, 2, 10};
    EXPECT_NEAR(top->GetInteriorPoint(true).GetDistance(gsl_Point(1, 2, 10)), 0.0, 1e-12);
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(FaceFacets, DebugDumpWritesBoxAndMesh) {
    typ_DebugFlags::SetDebugFlags(814, 2);
    // The dump's name contains the address of the face as a signed decimal number, so the test has
    // to build it by the same conversion to find the file.
    const std::string name =
        "facets_" + std::to_string(static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(top))) + ".inp";
    // An aborted run may have left a file of this name, as addresses can recur. Removing it
    // ensures that the lines read below come from this faceting.
    std::remove(name.c_str());
    DebugCapture capture;
    const cax_DisplayMesh* mesh = top->GetFacets(false, nullptr);
    ASSERT_NE(mesh, nullptr);
    const std::string printed = capture.Text();
    // Each axis prints its minimum and maximum. The face is flat in z, hence "10 10". The blank
    // before X and the lack of one before Y and Z are part of the expected text.
    EXPECT_NE(printed.find("Exact face bounding box\n X 0 10\nY 0 10\nZ 10 10\n"), std::string::npos) << printed;

    std::ifstream in(name);
    ASSERT_TRUE(in) << name;
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const int n = mesh->nodeCount, m = mesh->elementCount;
    // Four lines are fixed: the heading, the counts, *NODE and *ELEMENT. With 4 nodes and 2
    // triangles the file has 10 lines: nodes at indices 3 to 6, *ELEMENT at 7, triangles at 8 and
    // 9.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(n + m + 4));
    EXPECT_EQ(lines[0], "*HEADING");
    EXPECT_EQ(lines[1], std::to_string(n) + " nodes   " + std::to_string(m) + " elements ");
    EXPECT_EQ(lines[2], "*NODE");
    // A search with rfind from position 0 matches only at the start of the line, so this checks
    // the first node's number and leaves its coordinates open.
    EXPECT_EQ(lines[3].rfind("1,\t", 0), 0u);
    EXPECT_EQ(lines[3 + n], "*ELEMENT, TYPE=S3");
    // Mesh indices count from 0 and the file's node numbers from 1, hence the + 1 on each corner.
    const std::string firstTri = "1,\t" + std::to_string(mesh->elements[0] + 1) + ",\t" +
                                 std::to_string(mesh->elements[1] + 1) + ",\t" + std::to_string(mesh->elements[2] + 1);
    EXPECT_EQ(lines[4 + n], firstTri);
    EXPECT_EQ(lines.back().rfind(std::to_string(m) + ",\t", 0), 0u);
    // The stream is closed before the file is removed, since some platforms refuse to delete an
    // open file.
    in.close();
    std::remove(name.c_str());

    // Below level 2 nothing is written.
    typ_DebugFlags::SetDebugFlags(814, 1);
    // Recomputing is essential here: the kept mesh would be returned without a new faceting, and
    // the missing file would then prove nothing about the level.
    ASSERT_NE(top->GetFacets(true, nullptr), nullptr);
    EXPECT_FALSE(std::ifstream(name).good());
}

}  // namespace

namespace {

// The triangle (a, b, c) turned so that its smallest node comes first (winding kept).
std::array<int, 3> Canonical(int a, int b, int c) {
    // Only rotations are applied, so opposite windings stay distinct: (5, 2, 7) becomes (2, 7, 5),
    // while (7, 2, 5) becomes (2, 5, 7). The strict comparisons assume three different nodes; with
    // the smallest one repeated, the triangle is returned as it came.
    if (b < a && b < c) return {b, c, a};
    if (c < a && c < b) return {c, a, b};
    return {a, b, c};
}

TEST_F(FaceFacets, StripsAndStripMeshAreKeptUntilRefaceted) {
    // These three getters do not facet on demand. They return null until GetFacets has given the
    // face a mesh.
    EXPECT_EQ(top->GetBmeMesh(), nullptr) << "no display mesh";
    EXPECT_EQ(top->GetFacetStrips(), nullptr);
    EXPECT_EQ(top->GetFullBmeMesh(), nullptr);

    const cax_DisplayMesh* mesh = top->GetFacets(false, nullptr);
    ASSERT_NE(mesh, nullptr);
    bme_Mesh* strips = top->GetBmeMesh();
    ASSERT_NE(strips, nullptr);
    bmg_FacetStrips* facets = top->GetFacetStrips();
    ASSERT_NE(facets, nullptr);
    EXPECT_EQ(top->GetBmeMesh(), strips) << "not built again";
    EXPECT_EQ(top->GetFacetStrips(), facets);
    EXPECT_EQ(top->GetFacets(false, nullptr), mesh);
    EXPECT_EQ(top->GetBmeMesh(), strips) << "an unchanged mesh keeps its strips";

    // The strip mesh: the display mesh's nodes and one class of "S3" triangles.
    EXPECT_EQ(strips->GetMeshType(), bme_MESH_BOUNDARY);
    ASSERT_EQ(strips->GetNumNodes(), static_cast<unsigned>(mesh->nodeCount));
    ASSERT_EQ(strips->GetElementData().GetNumClasses(), 1u);
    EXPECT_EQ(strips->GetElementData().GetClass(0)->GetElemType(), cow_String("S3"));
    ASSERT_EQ(strips->GetNumElems(), static_cast<unsigned>(mesh->elementCount));
    for (int i = 0; i < mesh->elementCount; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(strips->GetElementData().GetElemConnectivity(i)[k], mesh->elements[3 * i + k]);

    // The strips hold every triangle once, in its own winding.
    std::multiset<std::array<int, 3>> expected, got;
    // A multiset keeps duplicates, so a triangle that occurs twice in the strips makes the
    // comparison fail just as a missing one does.
    for (int i = 0; i < mesh->elementCount; ++i)
        expected.insert(Canonical(mesh->elements[3 * i], mesh->elements[3 * i + 1], mesh->elements[3 * i + 2]));
    for (int s = 0; s < facets->NumStrips(); ++s) {
        int n = 0;
        facets->Strip(s, n);
        // A strip of n nodes holds n - 2 triangles, so 6 nodes give k = 0 to 3. StripTriangle, not
        // the raw node order, supplies the winding.
        for (int k = 0; k + 2 < n; ++k) {
            int t[3];
            ASSERT_TRUE(facets->StripTriangle(s, k, t));
            got.insert(Canonical(t[0], t[1], t[2]));
        }
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(facets->NumTriangles(), mesh->elementCount);
    ASSERT_EQ(facets->NumNodes(), mesh->nodeCount);
    ASSERT_TRUE(facets->HasVertexNormals());
    EXPECT_NEAR(std::fabs(facets->Normals()[2]), 1.0, 1e-6) << "a plane's normal along z";
    EXPECT_FALSE(facets->TwoSided());

    // A full mesh is a new one each time, the caller's.
    std::unique_ptr<bme_Mesh> full(top->GetFullBmeMesh());
    ASSERT_NE(full, nullptr);
    // The caller deletes the full mesh through the unique_ptr, whereas strips stays with the face
    // and must not be deleted here.
    EXPECT_NE(full.get(), strips);
    EXPECT_EQ(full->GetNumElems(), strips->GetNumElems());
    EXPECT_EQ(full->GetNumNodes(), strips->GetNumNodes());

    // Refaceting drops them; the next request builds new ones (a new record: a new uid).
    const cls_Uid old = strips->Uid();
    ASSERT_NE(top->GetFacets(true, nullptr), nullptr);
    bme_Mesh* rebuilt = top->GetBmeMesh();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FALSE(rebuilt->Uid() == old);
    EXPECT_EQ(rebuilt->GetNumElems(), static_cast<unsigned>(top->GetDisplayMesh()->elementCount));
}

TEST(FacetStrips, JoinNeighboursIntoLongStrips) {
    // A band of 8 triangles whose diagonals zigzag, consistently wound: one strip holds it.
    std::vector<float> xyz;
    // The nodes form two rows of five: node m sits at x = m / 2 in whole numbers and y = m % 2, so
    // node 0 is (0, 0), node 1 is (0, 1), node 2 is (1, 0) and node 9 is (4, 1).
    for (int m = 0; m < 10; ++m) xyz.insert(xyz.end(), {float(m / 2), float(m % 2), 0.0f});
    std::vector<int> conn;
    // Triangle k uses nodes k to k + 2, and odd ones swap the first two. So (0, 1, 2) is followed
    // by (2, 1, 3), which turns the same way and runs along the shared edge 1-2 in the opposite
    // direction.
    for (int k = 0; k < 8; ++k)
        if (k % 2 == 0)
            conn.insert(conn.end(), {k, k + 1, k + 2});
        else
            conn.insert(conn.end(), {k + 1, k, k + 2});
    auto* nodes = new bme_NodeData(std::move(xyz), {});
    bme_ElementClass* classes[1] = {new bme_ElementClass(cow_String("S3"), 3, conn)};
    bme_Mesh mesh(0, nodes, new bme_ElementData(1, classes), bme_MESH_BOUNDARY, nullptr);
    bme_FEMFaceList faces(&mesh);
    faces.SetAll();
    bmg_FacetStrips strips(faces, 0, 1);
    EXPECT_EQ(strips.NumTriangles(), 8);
    EXPECT_EQ(strips.NumStrips(), 1);
    EXPECT_FALSE(strips.HasVertexNormals());
    EXPECT_TRUE(strips.TwoSided());
    int t[3];
    // Valid triangles are 0 to 7 of strip 0. An index past the last triangle or the last strip is
    // answered with false.
    EXPECT_FALSE(strips.StripTriangle(0, 8, t));
    EXPECT_FALSE(strips.StripTriangle(1, 0, t));
}

}  // namespace

TEST_F(FaceFacets, ComputeTriMeshGivesANewTriangleMeshOfAFreshFaceting) {
    const cax_DisplayMesh* own = top->GetFacets(false, nullptr);
    ASSERT_NE(own, nullptr);
    std::unique_ptr<btr_Mesh> mesh(top->ComputeTriMesh(1, 2.0));
    ASSERT_TRUE(mesh);
    // A square needs at least four corners and two triangles. Only lower bounds are given, because
    // a finer faceting is just as valid.
    EXPECT_GE(mesh->NumNodes(), 4);
    EXPECT_GE(mesh->NumElements(), 2);
    // The node array has no unused slots, which is what lets the loop below dereference Node(i)
    // for each index.
    EXPECT_EQ(mesh->NodeArrayLength(), mesh->NumNodes());
    double area = 0.0;
    for (int i = 0; i < mesh->NumNodes(); ++i) {
        const gsl_Point& p = mesh->Node(i)->Coord();
        EXPECT_NEAR(p.Z(), 10.0, 1e-6);
        EXPECT_GE(p.X(), -1e-6);
        EXPECT_LE(p.X(), 10 + 1e-6);
    }
    for (int e = 0; e < mesh->NumElements(); ++e) {
        double h = 0.0;
        ASSERT_TRUE(mesh->ElementHeight(e, 0, h));
        // Height 0 stands on side 1, the side opposite node 0, so half their product is the
        // triangle's area. For half of the square with its right angle at node 0 that is 0.5 *
        // 7.071 * 14.142 = 50, and two halves give 100.
        area += 0.5 * h * mesh->SideLength(e, 1);
    }
    EXPECT_NEAR(area, 100.0, 1e-6);
    EXPECT_EQ(top->GetFacets(false, nullptr), own);  // the face's own mesh stays
    EXPECT_EQ(top->ComputeTriMesh(0, 2.0), nullptr);  // no faceting type: no mesh
}

}  // namespace CAE_TEST_FILE
