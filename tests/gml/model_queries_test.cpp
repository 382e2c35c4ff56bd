// The geometric model's queries: problem-entity lists, counts and lists by topology, queries by
// number (and their answers to numbers out of range), selection by feature angle, bounding
// relations and mass properties.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_caxBackPointer.h"
#include "aci/impl/aci_caxBoolMark.h"
#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "coedge_fixture.h"
#include "face_cell_bodies.h"
#include "face_cell_models.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "fixtures/inert_integrator.h"
#include "query_bodies.h"

namespace CAE_TEST_FILE {

namespace {

using CompList = gml_GeometricModel::CompList;

class ModelQueries : public ::testing::Test {
protected:
    static void SetUpTestSuite() { face_cell::Start(); }
};

// Drops order and repeats, so that lists can be compared by content. Where repeats matter, the
// tests compare the set's size with the list's length as well.
std::set<const gml_GeometricComponent*> AsSet(const CompList& list) {
    std::set<const gml_GeometricComponent*> out;
    for (int i = 0; i < list.length(); ++i) out.insert(list.at(i));
    return out;
}

// Numbers around the valid range of a kind with `count` members.
std::vector<long long> OutOfRange(int count) { return {0, -1, count + 1, 1000000}; }

TEST_F(ModelQueries, ShortEdgesOneCoedgePerEdgeAndTheLimitIsNotShort) {
    auto model = face_cell::ModelOf(query_test::CuboidWithCell(10, 20, 30));
    ASSERT_TRUE(model);
    ASSERT_EQ(model->NumberOfEdges(), 12);
    struct Case {
        double limit;
        int expected;
    };
    // The cuboid has four edges of each length 10, 20 and 30. The comparison is strict: 10.0 lists
    // none and 10.0001 lists four, 20.0 still gives only those four, 25.0 adds the next four and
    // 31.0 takes all twelve.
    for (const Case& c : {Case{10.0, 0}, Case{10.0001, 4}, Case{20.0, 4}, Case{25.0, 8}, Case{31.0, 12}}) {
        SCOPED_TRACE(c.limit);
        CompList list;
        model->GetShortEdgeEntityList(c.limit, list);
        ASSERT_EQ(list.length(), c.expected);
        std::set<int> edges;
        for (int i = 0; i < list.length(); ++i) {
            const auto* coedge = static_cast<const gml_CoedgeGI*>(list.at(i));
            EXPECT_LT(coedge->EdgeLength(), c.limit);
            const int edge = model->CoedgeToEdge(static_cast<unsigned>(coedge->GetGCIndex()));
            // A failed insert means that both coedges of one edge were listed.
            EXPECT_TRUE(edges.insert(edge).second) << "each edge once";
            // The first coedge of its edge in index order.
            EXPECT_EQ(coedge->GetGCIndex(), model->EdgeToCoedge(static_cast<unsigned>(edge)));
            EXPECT_LT(coedge->GetGCIndex(), coedge->NextOnEdge()->GetGCIndex());
        }
    }
    // Appended to what the caller's array holds.
    CompList list;
    list.append(model->GetFace(1));
    model->GetShortEdgeEntityList(10.5, list);
    // One face from before and the four edges of length 10 make five, with the face still in
    // front.
    EXPECT_EQ(list.length(), 5);
    EXPECT_EQ(list.at(0), model->GetFace(1));
}

TEST_F(ModelQueries, SharpCornersOfFaces) {
    auto model = face_cell::Block();
    ASSERT_TRUE(model);
    // Every corner of the block is a right angle: a larger limit lists every face once, the
    // right angle itself or a smaller limit none.
    CompList all, none, exact;
    // The limit is in radians. It is only 0.01 above the right angle, so a wrongly measured corner
    // would soon show up.
    model->GetMinAngleEdgeFaceList(M_PI / 2 + 0.01, all);
    EXPECT_EQ(all.length(), 6);
    EXPECT_EQ(AsSet(all).size(), 6u);
    for (int i = 0; i < all.length(); ++i) EXPECT_EQ(all.at(i), model->GetFace(i + 1)) << "in face order";
    // The limit itself does not count as sharp, the same strict comparison as for short edges.
    model->GetMinAngleEdgeFaceList(M_PI / 2, exact);
    EXPECT_EQ(exact.length(), 0);
    model->GetMinAngleEdgeFaceList(M_PI / 4, none);
    EXPECT_EQ(none.length(), 0);
}

TEST_F(ModelQueries, SmallFacesByTheirDisplayMeshes) {
    auto model = face_cell::ModelOf(query_test::CuboidWithCell(10, 20, 30));
    ASSERT_TRUE(model);
    CompList unfaceted;
    // The limit of 1e9 is far above any face here, so an empty answer can only be due to the
    // missing meshes.
    model->GetMinAreaFaceEntityList(1e9, unfaceted);
    EXPECT_EQ(unfaceted.length(), 0) << "a face without a display mesh counts as large";
    // The areas come from the facets, so the model has to be faceted before the faces can be
    // judged by size.
    model->GenerateFacets(2, false, false);
    struct Case {
        double area;
        int expected;
    };
    // The faces come in pairs of area 200, 300 and 600. So 150 lists none, 250 one pair, 450 two
    // pairs and 600.5 all six.
    for (const Case& c : {Case{150, 0}, Case{250, 2}, Case{450, 4}, Case{600.5, 6}}) {
        CompList list;
        model->GetMinAreaFaceEntityList(c.area, list);
        ASSERT_EQ(list.length(), c.expected) << c.area;
        for (int i = 0; i < list.length(); ++i) {
            const auto* face = static_cast<const gml_FaceGI*>(list.at(i));
            // The small allowance is for rounding in the summed triangle areas.
            EXPECT_LE(face->GetFacetsArea(), c.area + 1e-6);
            if (i > 0) {
                EXPECT_LT(list.at(i - 1)->GetGCIndex(), face->GetGCIndex()) << "in face order";
            }
        }
    }
}

TEST_F(ModelQueries, FreeAndTolerantEntities) {
    {
        // All four edges of a single square face are free. In a closed block each edge joins two
        // faces, so it has none.
        auto sheet = face_cell::ModelOf(face_cell::SquareSheetBody());
        ASSERT_TRUE(sheet);
        CompList free;
        sheet->GetFreeEdgeEntityList(free);
        EXPECT_EQ(free.length(), 4);
        for (int i = 0; i < free.length(); ++i) EXPECT_EQ(free.at(i)->CompType(), COEDGE_TYPE);
        auto block = face_cell::Block();
        CompList none;
        block->GetFreeEdgeEntityList(none);
        EXPECT_EQ(none.length(), 0);
        block->GetTolerantEntityList(none);
        EXPECT_EQ(none.length(), 0);
    }
    coedge_test::Components block(coedge_test::Block());
    ASSERT_TRUE(coedge_test::MakeFirstEdgeTolerant(block.Body(), 0.01));
    // The edge was changed in the kernel body directly, so the components are generated again
    // before the model is asked.
    block.Model().GenerateComponents(false, false, false);
    CompList tolerant;
    block.Model().GetTolerantEntityList(tolerant);
    // Only a lower bound is checked, because other entities touching the edge may be listed with
    // it.
    ASSERT_GE(tolerant.length(), 1);
    int coedges = 0;
    for (int i = 0; i < tolerant.length(); ++i) {
        ASSERT_NE(tolerant.at(i), nullptr);
        EXPECT_EQ(tolerant.at(i)->Model(), &block.Model());
        // Adds 1 for a coedge and 0 for anything else, the comparison being a bool.
        coedges += tolerant.at(i)->CompType() == COEDGE_TYPE;
    }
    EXPECT_GE(coedges, 1);
    CompList above, below;
    // The edge was given a tolerance of 0.01. A value of 0.1 lies above it and lists nothing;
    // 0.001 lies below it and must list something.
    block.Model().GetTolerantToValueEntityList(0.1, above);
    EXPECT_EQ(above.length(), 0);
    block.Model().GetTolerantToValueEntityList(0.001, below);
    EXPECT_GE(below.length(), 1);
}

TEST_F(ModelQueries, CountsAndListsByTopology) {
    auto block = face_cell::Block();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->NumberOfLumps(), 1);
    EXPECT_EQ(block->NumberOfCellsInLump(1), 1);
    EXPECT_EQ(block->NumberOfSolidFaces(), 6);
    EXPECT_EQ(block->NumberOfShellFaces(), 0);
    EXPECT_EQ(block->NumberOfWireEdges(), 0);
    CompList edgeCoedges;
    // The call fills the list and also returns a number; both are checked, the number here and the
    // content through the set of edges.
    EXPECT_EQ(block->GetEdgeCoedges(edgeCoedges), 12);
    std::set<int> edges;
    for (int i = 0; i < edgeCoedges.length(); ++i)
        edges.insert(block->CoedgeToEdge(static_cast<unsigned>(edgeCoedges.at(i)->GetGCIndex())));
    EXPECT_EQ(edges.size(), 12u) << "one coedge per edge";

    auto partitioned = face_cell::Partitioned();
    ASSERT_TRUE(partitioned);
    // Two cells in the one lump, so cells are counted separately from lumps.
    EXPECT_EQ(partitioned->NumberOfCellsInLump(1), 2);

    auto mixed = face_cell::ModelOf(query_test::SheetAndWire());
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->NumberOfLumps(), 2);
    EXPECT_EQ(mixed->NumberOfSolidFaces(), 0);
    CompList shellFaces, shellEdges, wires;
    mixed->GetShellFaces(shellFaces);
    mixed->GetShellEdges(shellEdges);
    mixed->GetWireCoedges(wires);
    EXPECT_EQ(shellFaces.length(), 2);
    EXPECT_EQ(mixed->NumberOfShellFaces(), 2);
    // The body has ten edges, three of them in the wire, which leaves seven for the sheet. More
    // entries than that are allowed here.
    EXPECT_GE(shellEdges.length(), 7);
    EXPECT_EQ(wires.length(), 3);
    EXPECT_EQ(mixed->NumberOfWireEdges(), 3);
    for (int i = 0; i < wires.length(); ++i) EXPECT_TRUE(static_cast<const gml_CoedgeGI*>(wires.at(i))->IsWire());
    EXPECT_EQ(mixed->NumberOfEdges(), 10);

    // The seven bit sets, in their order.
    const omi_BlkBitVect *w, *sh, *so, *sf, *of, *v, *c;
    mixed->GetTopoInfo(w, sh, so, sf, of, v, c);
    // The addresses are compared, not the contents: the call hands out pointers to the model's own
    // bit sets. They are read here and must not be freed.
    EXPECT_EQ(w, &mixed->WireEdges());
    EXPECT_EQ(sh, &mixed->ShellEdges());
    EXPECT_EQ(so, &mixed->SolidEdges());
    EXPECT_EQ(sf, &mixed->ShellFaces());
    EXPECT_EQ(of, &mixed->OtherFaces());
    EXPECT_EQ(v, &mixed->AllVertices());
    EXPECT_EQ(c, &mixed->AllCells());
    EXPECT_EQ(w->Count(), 3);
}

TEST_F(ModelQueries, AttachmentPointsAndLinesAmongTheWireCoedges) {
    // Four points on a line give three wire edges, so the middle one can stay unmarked as a
    // counterexample.
    auto wire = face_cell::ModelOf(query_test::Wire({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    ASSERT_TRUE(wire);
    CompList wires;
    wire->GetWireCoedges(wires);
    ASSERT_EQ(wires.length(), 3);
    EXPECT_EQ(wire->NmrAttachments(), 0);
    auto* point = static_cast<gml_CoedgeGI*>(wires.at(0));
    auto* line = static_cast<gml_CoedgeGI*>(wires.at(2));
    // The marks are put on the kernel edges, not on the coedges that the model lists.
    cax_ENTITY pe = CaxEntity(point->GetCaxEdge()), le = CaxEntity(line->GetCaxEdge());
    ASSERT_EQ(cax_BoolMark_CreateAttachmentPt(&pe), 0);
    ASSERT_EQ(cax_BoolMark_CreateAttachmentLine(&le), 0);
    // No regeneration comes between the marking and the counting, so the marks must be found on
    // the entities at the time of the query.
    EXPECT_EQ(wire->NmrAttachmentPts(), 1);
    EXPECT_EQ(wire->NmrAttachmentLines(), 1);
    EXPECT_EQ(wire->NmrAttachments(), 2);
    CompList pts, lines, all;
    // A vertex is put in first to show that the result is added behind it, at position 1.
    pts.append(wire->GetVertex(1));
    wire->GetAttachmentPts(pts);
    wire->GetAttachmentLines(lines);
    wire->GetAllAttachments(all);
    ASSERT_EQ(pts.length(), 2) << "appended";
    EXPECT_EQ(pts.at(1), point);
    ASSERT_EQ(lines.length(), 1);
    EXPECT_EQ(lines.at(0), line);
    // The union holds the marked coedges and leaves out the unmarked one in the middle.
    EXPECT_EQ(AsSet(all), (std::set<const gml_GeometricComponent*>{point, line}));
}

TEST_F(ModelQueries, EdgeVerticesFaceEdgesCellFaces) {
    auto model = face_cell::Block();
    ASSERT_TRUE(model);
    for (int e = 1; e <= model->NumberOfEdges(); ++e) {
        const gml_CoedgeGI* first = model->GetCoedge(model->EdgeToCoedge(static_cast<unsigned>(e)));
        omu_Varray<int> ends;
        omi_BlkBitVect bits;
        // Both forms are asked about the same edge. The array keeps the direction, start before
        // end, while the bit set only says which vertices take part.
        ASSERT_TRUE(model->EdgeVertices(static_cast<unsigned>(e), ends));
        ASSERT_TRUE(model->EdgeVertices(static_cast<unsigned>(e), bits));
        ASSERT_EQ(ends.length(), 2);
        EXPECT_EQ(ends.at(0), first->StartVertex()->GetGCIndex()) << "start first";
        EXPECT_EQ(ends.at(1), first->EndVertex()->GetGCIndex());
        EXPECT_EQ(bits.Count(), 2);
        EXPECT_TRUE(bits.Test(ends.at(0)) && bits.Test(ends.at(1)));
    }
    // A multiset, because the number of uses is what counts: six faces with four edges each make
    // 24 uses, two for each of the 12 edges.
    std::multiset<int> edgeUse;
    for (int f = 1; f <= 6; ++f) {
        omu_Varray<int> edges;
        ASSERT_TRUE(model->FaceEdges(static_cast<unsigned>(f), edges));
        ASSERT_EQ(edges.length(), 4);
        int n = 0;
        gml_CoedgeGI** coedges = model->GetFace(f)->Coedges(n);
        ASSERT_EQ(n, 4);
        for (int i = 0; i < 4; ++i) {
            // The edge numbers must follow the order in which the face gives its coedges, entry by
            // entry.
            EXPECT_EQ(edges.at(i), model->CoedgeToEdge(static_cast<unsigned>(coedges[i]->GetGCIndex())));
            edgeUse.insert(edges.at(i));
        }
        // Coedges returns an allocated array that the caller must release with mem_Free, not with
        // delete. The coedges in it belong to the model.
        mem_Free(coedges);
    }
    for (int e = 1; e <= 12; ++e) EXPECT_EQ(edgeUse.count(e), 2u) << "every edge of the block on two faces";
    omu_Varray<int> faces;
    // The single cell must name all six faces; the set leaves their order open.
    ASSERT_TRUE(model->CellFaces(1, faces));
    std::set<int> faceSet;
    for (int i = 0; i < faces.length(); ++i) faceSet.insert(faces.at(i));
    EXPECT_EQ(faceSet, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

// Numbers outside 1 .. the count of their kind answer false and append nothing.
TEST_F(ModelQueries, QueriesByNumberOutOfRangeAnswerNothing) {
    auto model = face_cell::Block();
    ASSERT_TRUE(model);
    auto asUnsigned = [](long long n) { return static_cast<unsigned>(n); };
    // The block has 12 edges, so 13 is the first number too large. Both the array and the bit set
    // must stay empty, not just the answer be false.
    for (long long n : OutOfRange(12)) {
        SCOPED_TRACE(n);
        omu_Varray<int> ints;
        omi_BlkBitVect bits;
        EXPECT_FALSE(model->EdgeVertices(asUnsigned(n), ints));
        EXPECT_FALSE(model->EdgeVertices(asUnsigned(n), bits));
        EXPECT_EQ(ints.length(), 0);
        EXPECT_TRUE(bits.IsEmpty());
    }
    for (long long n : OutOfRange(6)) {
        omu_Varray<int> ints;
        EXPECT_FALSE(model->FaceEdges(static_cast<unsigned>(n), ints));
        EXPECT_EQ(ints.length(), 0);
    }
    for (long long n : OutOfRange(1)) {
        omu_Varray<int> ints;
        EXPECT_FALSE(model->CellFaces(static_cast<unsigned>(n), ints));
        EXPECT_EQ(ints.length(), 0);
        // There is one lump as well as one cell, so the same numbers serve for both. The lump
        // query takes a signed number, and -1 reaches it as such.
        EXPECT_EQ(model->NumberOfCellsInLump(static_cast<int>(n)), 0) << n;
    }
    for (long long n : OutOfRange(6)) {
        CompList list;
        // At 180 degrees a valid start would spread widely, so an empty list can only come from
        // the number being out of range.
        model->SelectByFeatAngle(static_cast<int>(n), FACE_TYPE, 180, true, true, list);
        EXPECT_EQ(list.length(), 0) << n;
        omi_BlkBitVect bits;
        model->SelectByCurvature(static_cast<int>(n), FACE_TYPE, true, true, bits);
        EXPECT_TRUE(bits.IsEmpty());
    }
    // For this query COEDGE_TYPE goes with edge numbers, hence the limit of 12 and not the number
    // of coedges.
    for (long long n : OutOfRange(12)) {
        CompList list;
        model->SelectByFeatAngle(static_cast<int>(n), COEDGE_TYPE, 180, true, true, list);
        EXPECT_EQ(list.length(), 0) << n;
    }
    // Each bounding relation holds for in-range numbers and is false with either number out of
    // range.
    omu_Varray<int> faceEdges, edgeEnds;
    ASSERT_TRUE(model->FaceEdges(1, faceEdges));
    ASSERT_TRUE(model->EdgeVertices(static_cast<unsigned>(faceEdges.at(0)), edgeEnds));
    // One pair of entity and bounding entity with the number of members of each kind, from which
    // the out-of-range numbers are made.
    struct Relation {
        gml_CompType kind;
        int index, count;
        gml_CompType bound;
        int boundIndex, boundCount;
    };
    // Taken from face 1 through the model's own queries, so that the edge lies on the face and the
    // vertex on the edge, and the relations below do hold.
    const int edge = faceEdges.at(0), vertex = edgeEnds.at(0);
    for (const Relation& r : {Relation{FACE_TYPE, 1, 6, CELL_TYPE, 1, 1}, Relation{COEDGE_TYPE, edge, 12, CELL_TYPE, 1, 1},
                              Relation{VERTEX_TYPE, vertex, 8, CELL_TYPE, 1, 1},
                              Relation{COEDGE_TYPE, edge, 12, FACE_TYPE, 1, 6},
                              Relation{VERTEX_TYPE, vertex, 8, FACE_TYPE, 1, 6},
                              Relation{VERTEX_TYPE, vertex, 8, COEDGE_TYPE, edge, 12}}) {
        SCOPED_TRACE(testing::Message() << r.kind << " in " << r.bound);
        // The true answer comes first. It proves that the false ones below are caused by the one
        // number that is changed while the other stays valid.
        EXPECT_TRUE(model->IsBoundingEntity(r.index, r.kind, r.boundIndex, r.bound));
        for (long long n : OutOfRange(r.count))
            EXPECT_FALSE(model->IsBoundingEntity(static_cast<int>(n), r.kind, r.boundIndex, r.bound)) << n;
        for (long long n : OutOfRange(r.boundCount))
            EXPECT_FALSE(model->IsBoundingEntity(r.index, r.kind, static_cast<int>(n), r.bound)) << n;
    }
}

TEST_F(ModelQueries, SelectionByFeatureAngle) {
    auto model = face_cell::Block();
    ASSERT_TRUE(model);
    gml_FaceGI* start = model->GetFace(1);
    {   // across the right-angled edges only with a limit above 90 degrees; the start face first
        CompList wide, narrow;
        // Neighbouring faces of the block turn by 90 degrees. A limit of 100 lets the selection
        // spread to all six, a limit of 80 stops it at the start.
        model->SelectByFeatAngle(1, FACE_TYPE, 100, true, true, wide);
        model->SelectByFeatAngle(1, FACE_TYPE, 80, true, true, narrow);
        ASSERT_EQ(wide.length(), 6);
        EXPECT_EQ(wide.at(0), start);
        EXPECT_EQ(AsSet(wide).size(), 6u);
        ASSERT_EQ(narrow.length(), 1);
        EXPECT_EQ(narrow.at(0), start);
    }
    {   // a list of entities given: the selection keeps to it
        const gml_CoedgeGI* across = start->LoopFirstCoedge(1);
        // The other coedge of an edge of the start face belongs to the face across that edge,
        // which gives a neighbour without relying on face numbers.
        const gml_FaceGI* neighbour = across->NextOnEdge()->GetFacePtr();
        omu_Varray<cax_ENTITY> stop;
        stop.append(start->CaxRepresentation());
        stop.append(neighbour->CaxRepresentation());
        CompList list;
        // With 180 degrees the whole block would be selected; the list given as the last argument
        // cuts that down to its two faces.
        model->SelectByFeatAngle(1, FACE_TYPE, 180, true, true, list, &stop);
        EXPECT_EQ(AsSet(list), (std::set<const gml_GeometricComponent*>{start, neighbour}));
    }
    {   // edges: turning by 90 degrees at every vertex
        CompList wide, narrow;
        model->SelectByFeatAngle(1, COEDGE_TYPE, 100, true, true, wide);
        model->SelectByFeatAngle(1, COEDGE_TYPE, 45, true, true, narrow);
        std::set<int> edges;
        for (int i = 0; i < wide.length(); ++i) {
            ASSERT_EQ(wide.at(i)->CompType(), COEDGE_TYPE);
            edges.insert(model->CoedgeToEdge(static_cast<unsigned>(wide.at(i)->GetGCIndex())));
        }
        // The result may hold more than one coedge of an edge, so edges are counted and not
        // entries.
        EXPECT_EQ(edges.size(), 12u);
        ASSERT_EQ(narrow.length(), 1);
        EXPECT_EQ(model->CoedgeToEdge(static_cast<unsigned>(narrow.at(0)->GetGCIndex())), 1);
    }
    // Selection starts from faces or edges only. The number 1 is valid for cells and vertices, so
    // here it is the kind that is refused.
    for (gml_CompType kind : {CELL_TYPE, VERTEX_TYPE, INVALID_COMP_TYPE}) {
        CompList list;
        model->SelectByFeatAngle(1, kind, 180, true, true, list);
        EXPECT_EQ(list.length(), 0) << kind;
        omi_BlkBitVect bits;
        model->SelectByCurvature(1, kind, true, true, bits);
        EXPECT_TRUE(bits.IsEmpty());
    }
    omi_BlkBitVect smooth;
    model->SelectByCurvature(1, FACE_TYPE, true, true, smooth);
    // Only the start face remains, bit 1, as no edge of the block is smooth enough to cross.
    EXPECT_EQ(smooth.Count(), 1) << "the block's faces meet at sharp edges";
    EXPECT_TRUE(smooth.Test(1));
}

// Adds the face's edge numbers and the vertex indices at their ends, as the model's queries by
// number give them.
void AddFaceBoundary(const gml_GeometricModel& model, int face, std::set<int>& edges, std::set<int>& vertices) {
    omu_Varray<int> faceEdges;
    // ASSERT_TRUE returns from the enclosing function, which must therefore return void. A failure
    // here leaves only this helper; the caller goes on with what the sets hold by then.
    ASSERT_TRUE(model.FaceEdges(static_cast<unsigned>(face), faceEdges));
    for (int j = 0; j < faceEdges.length(); ++j) {
        // The results are added to the caller's sets, so calling this for several faces gathers
        // their union, with shared edges and vertices counted once.
        edges.insert(faceEdges.at(j));
        omu_Varray<int> ends;
        ASSERT_TRUE(model.EdgeVertices(static_cast<unsigned>(faceEdges.at(j)), ends));
        vertices.insert(ends.at(0));
        vertices.insert(ends.at(1));
    }
}

TEST_F(ModelQueries, BoundingRelations) {
    auto model = face_cell::Partitioned();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetComps(CELL_TYPE).length(), 2);
    const int nv = model->GetComps(VERTEX_TYPE).length();
    const int nf = model->GetComps(FACE_TYPE).length();
    const int ne = model->NumberOfEdges();
    // Builds the expected faces, edges and vertices of each cell from the queries by number, then
    // compares every number in the model with the answers of IsBoundingEntity.
    for (int cell = 1; cell <= 2; ++cell) {
        omu_Varray<int> faces;
        ASSERT_TRUE(model->CellFaces(static_cast<unsigned>(cell), faces));
        std::set<int> cellFaces, cellEdges, cellVertices;
        for (int i = 0; i < faces.length(); ++i) {
            cellFaces.insert(faces.at(i));
            AddFaceBoundary(*model, faces.at(i), cellEdges, cellVertices);
        }
        ASSERT_EQ(cellFaces.size(), 6u);
        // The cell must lack at least one vertex of the model; otherwise the comparison would
        // never meet a false answer.
        ASSERT_LT(cellVertices.size(), static_cast<std::size_t>(nv));
        for (int f = 1; f <= nf; ++f)
            EXPECT_EQ(model->IsBoundingEntity(f, FACE_TYPE, cell, CELL_TYPE), cellFaces.count(f) == 1) << f;
        // An edge is judged by its first coedge's face: an edge of the shared face may be
        // reported for one of its two cells only.
        for (int e = 1; e <= ne; ++e) {
            // 3 - cell is the other cell: 2 for cell 1 and 1 for cell 2.
            const bool shared = model->IsBoundingEntity(e, COEDGE_TYPE, 3 - cell, CELL_TYPE);
            // The check is skipped only for an edge that lies on this cell and is reported for the
            // other one. An edge that is not on this cell must always be answered with false.
            if (cellEdges.count(e) == 0 || !shared) {
                EXPECT_EQ(model->IsBoundingEntity(e, COEDGE_TYPE, cell, CELL_TYPE), cellEdges.count(e) == 1) << e;
            }
        }
        for (int v = 1; v <= nv; ++v)
            EXPECT_EQ(model->IsBoundingEntity(v, VERTEX_TYPE, cell, CELL_TYPE), cellVertices.count(v) == 1) << v;
    }
    // Covers what was skipped above: an edge of the shared face may be reported for one cell, but
    // never for neither.
    for (int e = 1; e <= ne; ++e)
        EXPECT_TRUE(model->IsBoundingEntity(e, COEDGE_TYPE, 1, CELL_TYPE) ||
                    model->IsBoundingEntity(e, COEDGE_TYPE, 2, CELL_TYPE));
    for (int f = 1; f <= nf; ++f) {
        std::set<int> faceEdges, faceVertices;
        AddFaceBoundary(*model, f, faceEdges, faceVertices);
        // For faces there is no such exception: the relation must agree with the face's boundary
        // for every edge and every vertex.
        for (int e = 1; e <= ne; ++e)
            EXPECT_EQ(model->IsBoundingEntity(e, COEDGE_TYPE, f, FACE_TYPE), faceEdges.count(e) == 1);
        for (int v = 1; v <= nv; ++v)
            EXPECT_EQ(model->IsBoundingEntity(v, VERTEX_TYPE, f, FACE_TYPE), faceVertices.count(v) == 1);
    }
    for (int e = 1; e <= ne; ++e) {
        omu_Varray<int> ends;
        model->EdgeVertices(static_cast<unsigned>(e), ends);
        // Vertices of an edge are its two ends, so every other vertex in the model must be
        // answered with false.
        for (int v = 1; v <= nv; ++v)
            EXPECT_EQ(model->IsBoundingEntity(v, VERTEX_TYPE, e, COEDGE_TYPE), v == ends.at(0) || v == ends.at(1));
    }
    // Every other combination: false, also where the components do touch.
    const gml_CompType kinds[] = {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE, INVALID_COMP_TYPE};
    for (gml_CompType kind : kinds)
        for (gml_CompType bound : kinds) {
            // These are the six valid combinations, each time a lower-dimensional kind bounding a
            // higher one. Five kinds make 25 pairs, so 19 are left to be refused, among them a
            // kind with itself.
            const bool listed = (bound == CELL_TYPE && (kind == FACE_TYPE || kind == COEDGE_TYPE || kind == VERTEX_TYPE)) ||
                                (bound == FACE_TYPE && (kind == COEDGE_TYPE || kind == VERTEX_TYPE)) ||
                                (bound == COEDGE_TYPE && kind == VERTEX_TYPE);
            if (listed) continue;
            // The numbers 1 and 2 exist for every real kind in this model, even for the two cells,
            // so a false answer is due to the combination and not to the range.
            for (int i = 1; i <= 2; ++i)
                for (int j = 1; j <= 2; ++j) EXPECT_FALSE(model->IsBoundingEntity(i, kind, j, bound)) << kind << " " << bound;
        }
}

TEST_F(ModelQueries, MassPropertiesOfTheBlock) {
    auto model = face_cell::Block();
    ASSERT_TRUE(model);
    // MassProps writes through this array, and the volume is its first entry.
    double values[1] = {0};
    gsl_Point centroid;
    gsl_Matrix inertia;
    ASSERT_TRUE(model->MassProps(values, centroid, inertia, 1e-6));
    // A block of 10 x 10 x 10 has volume 1000 and its centre at (5, 5, 5).
    EXPECT_NEAR(values[0], 1000.0, 1e-6);
    EXPECT_NEAR(centroid.GetX(), 5.0, 1e-9);
    EXPECT_NEAR(centroid.GetY(), 5.0, 1e-9);
    EXPECT_NEAR(centroid.GetZ(), 5.0, 1e-9);
}

// The faces' areas taken together are each face's GetArea, to the bit, in the faces' order; a
// face left out (null) has none.
TEST_F(ModelQueries, FaceAreasTakenTogetherAreEachFacesArea) {
    auto model = face_cell::ModelOf(query_test::CuboidWithCell(10, 20, 30));
    ASSERT_TRUE(model);
    std::vector<const gml_FaceGI*> faces;
    // The faces are collected from the last to the first, so results given in the model's order
    // instead of the caller's would not match.
    for (int f = model->NumberOfFaces(); f >= 1; --f) faces.push_back(model->GetFace(f));
    // The null sits in the middle of the list and not at its end, so it also shows that the areas
    // after it keep their positions.
    faces.insert(faces.begin() + 2, nullptr);
    for (double tol : {1e-3, 1e-12}) {
        const std::vector<double> areas = gml_FaceGI::GetAreas(faces, tol);
        ASSERT_EQ(areas.size(), faces.size());
        double total = 0.0;
        for (std::size_t i = 0; i < faces.size(); ++i) {
            // Exact equality is meant: taking the faces together must not change a single bit
            // against asking each face with the same tolerance.
            EXPECT_EQ(areas[i], faces[i] ? faces[i]->GetArea(tol) : 0.0) << "face " << i;
            total += areas[i];
        }
        // Two faces each of 10 x 20, 10 x 30 and 20 x 30 add up to 2200.
        EXPECT_NEAR(total, 2 * (200.0 + 300.0 + 600.0), 1e-6);
    }
    EXPECT_TRUE(gml_FaceGI::GetAreas({}, 1e-3).empty());
}

// An integrator that only says whether it holds virtual components.
using HoldingIntegrator = gml_modeltest::InertIntegrator;

// A face that reports itself as virtual and is otherwise unchanged, so that the filter can be
// tested without building real virtual topology.
class VirtualFace : public gml_FaceGI {
public:
    using gml_FaceGI::gml_FaceGI;
    bool IsVirtual() const override { return true; }
};

// With virtual components held, soft virtual topology is left out of the answers and a virtual
// component standing for several entities is given once; without, every entity counts.
TEST_F(ModelQueries, VirtualFilter) {
    coedge_test::Components block(coedge_test::Block());
    gml_GeometricModel& model = block.Model();
    cax_ENTITY f1 = model.GetFace(1)->CaxRepresentation(), f2 = model.GetFace(2)->CaxRepresentation();
    // Declared before virt, so they are destroyed after it, when the virtual face no longer
    // exists.
    coedge_test::BackPointerGuard g1(f1), g2(f2);
    VirtualFace virt(model, f1);   // faces 1 and 2 lie inside one virtual face
    void* original = nullptr;
    // The original is read first and handed back in the change, so that only the component behind
    // face 2 is replaced and its origin is kept.
    cax_BackPointer_GetOriginal(&f2, &original);
    cax_BackPointer_Change(&f2, static_cast<gml_GeometricComponent*>(&virt), original, 0);
    const gml_CoedgeGI* soft = model.GetCoedge(model.EdgeToCoedge(1));
    cax_ENTITY se = soft->CaxRepresentation();
    cax_IntArray ids = cax_CreateIntArray(1);
    ids.items[0] = 9;
    // Puts the virtual topology mark on the first coedge of edge 1, which makes this edge the one
    // the filter has to leave out.
    ASSERT_EQ(cax_VirtualTopoProp_FirstCreation(&se, &ids, 1, 6, 11, 1, 1), 0);
    cax_ClearIntArray(&ids);

    // Runs the same two queries for both states of the model. The selection starts at face 3,
    // which is outside the virtual face, and the limits 180 and 100 are wide enough to reach all
    // faces and edges.
    auto counts = [&](int& faces, int& virtuals, int& edges, bool& softSeen) {
        CompList selected, shortEdges;
        model.SelectByFeatAngle(3, FACE_TYPE, 180, true, true, selected);
        faces = selected.length();
        virtuals = 0;
        for (int i = 0; i < faces; ++i) virtuals += selected.at(i) == &virt;
        model.GetShortEdgeEntityList(100, shortEdges);
        edges = shortEdges.length();
        // A position below the length means that the coedge was found.
        softSeen = shortEdges.findFirst(soft) < edges;
    };
    int faces = 0, virtuals = 0, edges = 0;
    bool softSeen = false;
    counts(faces, virtuals, edges, softSeen);
    // Without the filter each of the six faces gives one entry, and since faces 1 and 2 both lead
    // to virt, it appears twice.
    EXPECT_EQ(faces, 6);
    EXPECT_EQ(virtuals, 2);
    EXPECT_EQ(edges, 12);
    EXPECT_TRUE(softSeen);

    auto* integrator = new HoldingIntegrator;
    // The flag alone switches the filter on; neither the marks nor the back pointers change
    // between the two counts.
    integrator->SetHasVirtualComps(true);
    model.SetVirtualCompIntegrator(integrator);
    counts(faces, virtuals, edges, softSeen);
    // Four ordinary faces and virt once make five. Of the twelve edges the marked one drops out,
    // leaving eleven.
    EXPECT_EQ(faces, 5);
    EXPECT_EQ(virtuals, 1);
    EXPECT_EQ(edges, 11);
    EXPECT_FALSE(softSeen);
    // The flag is taken back before the model is torn down, so the integrator no longer claims to
    // hold components that exist only in this test.
    integrator->SetHasVirtualComps(false);
}

}  // namespace

}  // namespace CAE_TEST_FILE
