// The old sketch's tables: ids by kind, growth, lookups, indicative points and background ties.
#include <memory>
#include <sstream>

#include "app/gsl/gsl_Matrix.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "ske/impl/ske_Dim.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

// The matrix dies when this returns while the sketch lives on, so the tests that use this helper
// need a constructor that does not go on reading through the address it was given.
std::unique_ptr<ske_Sketch> NewSketch() {
    const gsl_Matrix identity;
    return std::make_unique<ske_Sketch>(&identity, 100.0, -1.0);
}

// Counts descriptor destructions, to see that every descriptor handed over is freed once.
int g_Deleted = 0;
// The destructor is virtual in the base, so a delete through a plain geu_EdgeDescriptor pointer
// still lands here and raises g_Deleted. The counter is shared by both counted types and by the
// whole file, so a test must set it to zero before it counts.
struct CountedEdge : geu_EdgeDescriptor {
    ~CountedEdge() override { ++g_Deleted; }
};
struct CountedVtx : geu_VtxDescriptor {
    ~CountedVtx() override { ++g_Deleted; }
};

// One foreground counter serves vertices, dimensions and geometries alike: the vertex takes 1 and
// the dimension 2. Background and temporary entities draw from ranges of their own that begin
// above kFirstReferenceId and kFirstTempId, so their ids do not use up foreground numbers.
TEST(SkeTables, IdsComeFromTheCounterOfTheDrawType) {
    auto s = NewSketch();
    s->SetIdKind(FOREGROUND);
    ske_SkVertex* v = s->AddVertex(P(0, 0), -1);
    EXPECT_EQ(v->GetID(), 1u);
    auto* dim = new ske_test::TableDim;
    s->AddDim(dim);
    EXPECT_EQ(dim->GetID(), 2u);
    EXPECT_EQ(dim->GetColor(), 2);

    ske_Line* background = AddLine(*s, P(5, 5), P(6, 5), BACKGROUND);
    EXPECT_GT(background->GetID(), ske_Sketch::kFirstReferenceId);
    EXPECT_GT(background->GetHandle1stID(), ske_Sketch::kFirstReferenceId);

    // With old style ids on, a background line draws from the foreground counter. Ids 1 and 2 are
    // gone, so its end vertices take 3 and 4 and the line itself 5, since the ends are numbered
    // before the geometry that joins them. The background line added above has used none of these.
    s->SetOldStyleIDsOn(true);
    ske_Line* old = AddLine(*s, P(7, 7), P(8, 7), BACKGROUND);
    EXPECT_EQ(old->GetHandle1stID(), 3u);
    EXPECT_EQ(old->GetID(), 5u);

    const double stamp = s->GetTimeStamp();
    // The kind has to be set before the vertices are added, because a vertex gets its id on being
    // added and has no draw type passed in here. Old style ids are still on, yet the temporary
    // range is used all the same.
    s->SetIdKind(TEMP_CONSTRUCTION);
    ske_SkVertex* a = s->AddVertex(P(20, 0), -1);
    ske_SkVertex* b = s->AddVertex(P(21, 0), -2);
    EXPECT_GT(s->GetTimeStamp(), stamp);  // adding the vertices stamps
    // A second reading is needed because the two vertices have already moved the stamp; compared
    // with the first one, the check on the temporary line could not hold.
    const double afterVertices = s->GetTimeStamp();
    auto* temp = new ske_Line(a->PointPtr(), b->PointPtr());
    temp->SetDrawType(TEMP_CONSTRUCTION);
    s->AddGeom(temp);
    EXPECT_GT(temp->GetID(), ske_Sketch::kFirstTempId);
    EXPECT_GT(a->GetID(), ske_Sketch::kFirstTempId);
    EXPECT_EQ(s->GetTimeStamp(), afterVertices);  // adding the temporary line does not
}

// The expected sizes fit one rule: if count + n reaches the capacity of 32, the new size is count
// + n + 32, otherwise the table stays. So 31 + 1 = 32 gives 64 and 0 + 40 gives 72, while 30 + 1 =
// 31 still leaves a slot free and keeps 32.
TEST(SkeTables, TablesGrowByTheirRuleAndKeepOneFreeSlot) {
    struct Case {
        int geoms, n, expected;
    } cases[] = {{31, 1, 64}, {30, 1, 32}, {0, 40, 72}, {0, 32, 64}};
    for (const Case& c : cases) {
        auto s = NewSketch();
        for (int i = 0; i < c.geoms; ++i) AddLine(*s, P(i, 0), P(i, 1));
        // Up to 31 lines must fit without growth, or the case would start from another capacity
        // and its expected number would mean nothing.
        ASSERT_EQ(s->GeomsCapacity(), 32);
        s->GrowGeoms(c.n);
        EXPECT_EQ(s->GeomsCapacity(), c.expected) << c.geoms << " + " << c.n;
        // The grown table keeps every entry and can take the next one.
        for (int i = 0; i < c.geoms; ++i) EXPECT_EQ(s->GetGeom(static_cast<int>(s->GeomAt(i)->GetID())), s->GeomAt(i));
    }
    auto s = NewSketch();
    // The address map follows a different rule: a request for 0 leaves 128, and a request for 200
    // gives 201, one more than asked, with no further block added.
    s->GrowAddressMap(0);
    EXPECT_EQ(s->AddressMapCapacity(), 128);
    s->GrowAddressMap(200);
    EXPECT_EQ(s->AddressMapCapacity(), 201);

    // Many additions through every table's growth.
    for (int i = 0; i < 300; ++i) AddLine(*s, P(i, 0), P(i, 1));
    // Each line brings two vertices of its own, so 300 lines need 600 vertex slots. The capacity
    // checks are strict because a table that is exactly full would have lost its free slot.
    EXPECT_EQ(s->NmrGeoms(), 300);
    EXPECT_GT(s->GeomsCapacity(), 300);
    EXPECT_GT(s->VerticesCapacity(), 600);
}

TEST(SkeTables, GrowthPrintsItsDebugLineAtLevelTwo) {
    std::ostringstream out;
    // The debug stream is global, so its own buffer is kept and put back before the checks run.
    // Left in place, the stream would write into a buffer that is destroyed with this test.
    auto* old = pnt_debugPrint.rdbuf(out.rdbuf());
    typ_DebugFlags::SetDebugFlags(779, 2);
    auto s = NewSketch();
    // The table is empty with room for 32, so 40 more give 40 + 32 = 72. Vertices grow in steps of
    // 64, hence 70 + 64 = 134. One dimension fits into the room already there, so GrowDims must
    // stay silent.
    s->GrowGeoms(40);
    s->GrowVertices(70);
    s->GrowDims(1);
    // The flag is global too; left at 2 it would make later tests print, among them the one that
    // expects silence at level zero.
    typ_DebugFlags::SetDebugFlags(779, 0);
    pnt_debugPrint.rdbuf(old);
    EXPECT_NE(out.str().find("Grow geoms size to 72"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Grow vertices size to 134"), std::string::npos);
    EXPECT_EQ(out.str().find("Grow dims"), std::string::npos);
}

// The background line is added first and so has the highest id at the lowest table position. A
// search that took the table order for ascending id order would miss it or the lines behind it.
TEST(SkeTables, LookupsFindEveryIdWhateverTheOrderAndOnlyInTheirTable) {
    auto s = NewSketch();
    ske_Line* reference = AddLine(*s, P(0, 0), P(1, 0), BACKGROUND);  // stands first
    std::vector<ske_Line*> lines;
    for (int i = 0; i < 9; ++i) lines.push_back(AddLine(*s, P(i, 5), P(i, 6)));
    EXPECT_EQ(s->GetGeom(static_cast<int>(reference->GetID())), reference);
    for (ske_Line* l : lines) {
        EXPECT_EQ(s->GetGeom(static_cast<int>(l->GetID())), l);
        EXPECT_EQ(s->GetVert(static_cast<int>(l->GetHandle2ndID())), l->GetHandle2nd());
    }
    s->SetIdKind(FOREGROUND);
    auto* dim = new ske_test::TableDim;
    s->AddDim(dim);
    const int lineId = static_cast<int>(lines[0]->GetID());
    const int vertexId = static_cast<int>(lines[0]->GetHandle1stID());
    // Foreground ids are unique across the tables, so an id that belongs to a line must give null
    // from the dimension and vertex lookups instead of some neighbouring entry.
    EXPECT_EQ(s->GetDim(lineId), nullptr);
    EXPECT_EQ(s->GetGeom(vertexId), nullptr);
    EXPECT_EQ(s->GetVert(lineId), nullptr);
    EXPECT_EQ(s->GetDim(static_cast<int>(dim->GetID())), dim);
    EXPECT_EQ(s->GetGeom(0), nullptr);
    EXPECT_EQ(s->GetGeom(-3), nullptr);

    // The sevens are markers: a failed FindVertex must leave the caller's point as it was. On
    // success the whole point is taken over, persistent id included; lines[0] starts at (0, 5),
    // hence the 5 expected for Y.
    gsl_Point p(7, 7, 7);
    EXPECT_FALSE(s->FindVertex(lineId, p));
    EXPECT_EQ(p.X(), 7.0);
    EXPECT_TRUE(s->FindVertex(vertexId, p));
    EXPECT_EQ(p.Y(), 5.0);
    EXPECT_EQ(p.PersistentId(), lines[0]->GetHandle1st()->Coords().PersistentId());

    // RemoveDim takes the dimension out of the table without freeing it, so from here on the
    // caller owns it and has to delete it.
    s->RemoveDim(dim);
    EXPECT_EQ(s->NmrDimensions(), 0);
    delete dim;
}

TEST(SkeTables, VertexByPositionCountsFromOne) {
    auto s = NewSketch();
    AddLine(*s, P(0, 0), P(1, 0), BACKGROUND);
    gsl_Point p(9, 9, 9);
    int id = -7;
    // One line gives two vertices, so the valid positions are 1 and 2. The values 0, 3 and -1 lie
    // just outside at either end, and each must return null with both output arguments untouched.
    for (int index : {0, 3, -1}) {
        EXPECT_EQ(s->GetVertex(index, p, id), nullptr);
        EXPECT_EQ(id, -7);
        EXPECT_EQ(p.X(), 9.0);
    }
    // Position 1 here is the entry that VertexAt calls 0; mixing the two ways of counting shifts
    // the result by one vertex.
    EXPECT_EQ(s->GetVertex(1, p, id), s->VertexAt(0));
    EXPECT_EQ(id, static_cast<int>(s->VertexAt(0)->GetID()));
    EXPECT_EQ(p.X(), 0.0);
}

// The point (1, 0) is 1 away from both ends, and the tie goes to the first. For (1.5, 3) the
// squared distances are 11.25 to the first end and 9.25 to the second, so the second wins although
// the point is off the line. An id without a geometry gives 0.
TEST(SkeTables, LocateVertexOnGeomTiesGoToTheFirstEnd) {
    auto s = NewSketch();
    ske_Line* l = AddLine(*s, P(0, 0), P(2, 0));
    const int id = static_cast<int>(l->GetID());
    EXPECT_EQ(s->LocateVertexOnGeom(id, P(1, 0)), static_cast<int>(l->GetHandle1stID()));
    EXPECT_EQ(s->LocateVertexOnGeom(id, P(1.5, 3)), static_cast<int>(l->GetHandle2ndID()));
    EXPECT_EQ(s->LocateVertexOnGeom(4711, P(1, 0)), 0);
}

TEST(SkeTables, MapLookupOfAnUnknownAddressWarnsAtLevelTwo) {
    auto s = NewSketch();
    ske_Line* l = AddLine(*s, P(0, 0), P(1, 0));
    // The map is keyed by address, so the values of these two variables do not matter; they need
    // only be distinct objects that live as long as the lookups.
    int source = 0, unknown = 0;
    s->MapInsert(&source, l);
    EXPECT_EQ(s->MapLookup(&source), l);

    std::ostringstream out;
    auto* old = pnt_debugPrint.rdbuf(out.rdbuf());
    // The same failed lookup runs twice, first at level zero and then at level two: the null
    // result does not depend on the flag, just the message does.
    EXPECT_EQ(s->MapLookup(&unknown), nullptr);
    EXPECT_TRUE(out.str().empty());
    typ_DebugFlags::SetDebugFlags(779, 2);
    EXPECT_EQ(s->MapLookup(&unknown), nullptr);
    typ_DebugFlags::SetDebugFlags(779, 0);
    pnt_debugPrint.rdbuf(old);
    std::ostringstream address;
    // The expected address is written through a stream as a const void pointer, because the
    // printed form of a pointer differs between platforms.
    address << static_cast<const void*>(&unknown);
    EXPECT_NE(out.str().find("Warning - MapLookup - address not found " + address.str()), std::string::npos)
        << out.str();
}

// An indicative point names an entity by a position and a count among the entities found there, in
// table order. The test goes both ways, from id to point and count and back, which must lead to
// the same entity.
TEST(SkeTables, IndicativePointsNameEntitiesByPointAndOccurrence) {
    auto s = NewSketch();
    s->SetIdKind(FOREGROUND);
    ske_SkVertex* first = s->AddVertex(P(3, 3), -1);
    // The second vertex lies 0.5e-6 from the first, which counts as the same place. Both therefore
    // match (3, 3), and an occurrence number past the last match, here 3 of 2, falls back to the
    // last one.
    ske_SkVertex* second = s->AddVertex(P(3, 3 + 0.5e-6), -1);
    EXPECT_EQ(s->FindVertexAtIndicativePoint(P(3, 3), 1), first);
    EXPECT_EQ(s->FindVertexAtIndicativePoint(P(3, 3), 2), second);
    EXPECT_EQ(s->FindVertexAtIndicativePoint(P(3, 3), 3), second);
    EXPECT_EQ(s->FindVertexAtIndicativePoint(P(4, 3), 1), nullptr);

    gsl_Point p;
    int n = 0;
    ASSERT_TRUE(s->ConvertIdToIndicativePoint(static_cast<int>(second->GetID()), p, n));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(s->FindVertexAtIndicativePoint(p, n), second);

    ske_Line* line = AddLine(*s, P(0, 0), P(2, 0));
    // The midpoint of (1, -1) and (1, 1) is (1, 0), the same as that of (0, 0) and (2, 0), so the
    // occurrence number alone tells the lines apart: 1 for the one added first, 2 for the other.
    ske_Line* crossing = AddLine(*s, P(1, -1), P(1, 1));  // the same midpoint
    ASSERT_TRUE(s->ConvertIdToIndicativePoint(static_cast<int>(line->GetID()), p, n));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(p.X(), 1.0);
    EXPECT_EQ(p.Y(), 0.0);
    EXPECT_EQ(s->FindGeomAtIndicativePoint(p, n), line);
    ASSERT_TRUE(s->ConvertIdToIndicativePoint(static_cast<int>(crossing->GetID()), p, n));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(s->FindGeomAtIndicativePoint(p, n), crossing);

    gsl_Point untouched(8, 8, 8);
    int m = 17;
    EXPECT_FALSE(s->ConvertIdToIndicativePoint(4711, untouched, m));
    EXPECT_EQ(m, 17);
    EXPECT_EQ(untouched.X(), 8.0);
}

// A descriptor belongs to the sketch from the moment of the call, whether or not it is used. Of
// the eight made here five are freed on the way: one spare edge, one for an unknown geometry, one
// replaced vertex descriptor and two for an unknown vertex.
TEST(SkeTables, BackgroundTiesTakeOverEveryDescriptorAndStampNothing) {
    auto s = NewSketch();
    ske_Line* l = AddLine(*s, P(0, 0), P(1, 0), BACKGROUND);
    const int geomId = static_cast<int>(l->GetID());
    const int vertexId = static_cast<int>(l->GetHandle1stID());
    const double stamp = s->GetTimeStamp();
    g_Deleted = 0;

    auto* kept = new CountedEdge;
    s->AssociateCoedgeToBackground(geomId, kept);
    EXPECT_EQ(l->EdgeDescriptor(), kept);
    s->AssociateCoedgeToBackground(geomId, new CountedEdge);  // already tied: deleted
    EXPECT_EQ(l->EdgeDescriptor(), kept);
    EXPECT_EQ(g_Deleted, 1);
    s->AssociateCoedgeToBackground(4711, new CountedEdge);  // no such geometry
    EXPECT_EQ(g_Deleted, 2);
    // Passing null does not clear a tie: the descriptor already held stays.
    s->AssociateCoedgeToBackground(geomId, nullptr);
    EXPECT_EQ(l->EdgeDescriptor(), kept);

    ske_SkVertex* v = s->GetVert(vertexId);
    auto* vtx1 = new CountedVtx;
    auto* vtx2 = new CountedVtx;
    // Vertices differ from geometries here: the newest vertex descriptor wins and the older one is
    // freed, whereas a geometry keeps its first edge descriptor and frees the newcomer.
    s->AssociateVertexToBackground(vertexId, vtx1);
    s->AssociateVertexToBackground(vertexId, vtx2);  // replaces (the first is freed)
    EXPECT_EQ(v->_vtx_descriptor, vtx2);
    EXPECT_EQ(g_Deleted, 3);
    s->AssociateVertexToBackground(4711, static_cast<geu_VtxDescriptor*>(new CountedVtx));
    s->AssociateVertexToBackground(4711, static_cast<geu_EdgeDescriptor*>(new CountedEdge));
    EXPECT_EQ(g_Deleted, 5);
    // A vertex holds an edge descriptor beside its vertex descriptor, so this call frees nothing.
    auto* edge = new CountedEdge;
    s->AssociateVertexToBackground(vertexId, static_cast<geu_EdgeDescriptor*>(edge));
    EXPECT_EQ(v->_edge_descriptor, edge);

    // Without an end the numbers go to the _dtmpt fields, with an end to the _dtmax fields. The
    // two sets do not overwrite each other, and the call for the unknown id must leave both alone.
    s->AssociateVertexToBackground(vertexId, 31u, 2u);
    s->AssociateVertexToBackground(vertexId, 41u, 3u, END2);
    s->AssociateVertexToBackground(4711, 51u, 4u, END1);
    EXPECT_EQ(v->_dtmpt_id, 31u);
    EXPECT_EQ(v->_dtmpt_pagenum, 2u);
    EXPECT_EQ(v->_dtmax_id, 41u);
    EXPECT_EQ(v->_dtmax_pagenum, 3u);
    EXPECT_EQ(v->_dtmax_end, END2);
    EXPECT_EQ(s->GetTimeStamp(), stamp);

    // Three descriptors are still held: kept on the line, and vtx2 and edge on the vertex. Freeing
    // them takes the count from 5 to 8; a higher number would mean one was freed twice.
    s.reset();  // the sketch frees what its entities own
    EXPECT_EQ(g_Deleted, 8);
}

}  // namespace

namespace {

TEST(SkeTables, LookupsStayRightWithMixedKindsAndUnevenIds) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    std::vector<const ske_Geom*> geoms;
    int foreground = 0;
    // Foreground, background and temporary lines interleaved, with runs of vertices and
    // dimensions using up ids in between, so the ids of each table are uneven.
    for (int i = 0; i < 150; ++i) {
        const DrawType type = (i % 7 == 3) ? BACKGROUND : (i % 11 == 5) ? TEMP_CONSTRUCTION : FOREGROUND;
        geoms.push_back(ske_test::AddLine(s, ske_test::P(i, 0), ske_test::P(i, 1 + i % 3), type));
        foreground += type == FOREGROUND;
        if (i % 13 == 0) {
            // The kind is set anew because the line just added may be of another kind: 143 is a
            // multiple of 13 and also a background line.
            s.SetIdKind(FOREGROUND);
            for (int k = 0; k < 40; ++k) s.AddDim(new ske_test::TableDim);
        }
    }
    for (const ske_Geom* g : geoms) {
        EXPECT_EQ(s.GetGeom(static_cast<int>(g->GetID())), g) << g->GetID();
        EXPECT_EQ(s.GetVert(static_cast<int>(g->GetHandle1stID())), g->GetHandle1st());
        EXPECT_EQ(s.GetVert(static_cast<int>(g->GetHandle2ndID())), g->GetHandle2nd());
    }
    int found = 0;
    // Foreground ids stay well under the limit: 117 lines use three each and the 12 runs of 40
    // dimensions use 480, together 831. Ids of vertices and dimensions must give null here, or the
    // count would come out too high.
    for (int id = 0; id < 3000; ++id) found += s.GetGeom(id) != nullptr;
    EXPECT_EQ(found, foreground);  // every foreground line; the others' ids are far above 3000
    EXPECT_EQ(s.GetGeom(static_cast<int>(ske_Sketch::kFirstReferenceId) + 100000), nullptr);
}

}  // namespace

namespace {

// The lookups search id arrays kept beside the tables: every way an entity of a table takes an
// id must reach them.
TEST(SkeTables, LookupsFollowIdsThatTheUndoCopyAndAssignmentBring) {
    const gsl_Matrix identity;
    ske_Sketch source(&identity, 100.0, -1.0);
    ske_Sketch target(&identity, 100.0, -1.0);
    // The target's ids run one behind the source's: a first vertex of its own takes id 1.
    target.SetIdKind(FOREGROUND);
    ske_SkVertex* spare = target.AddVertex(ske_test::P(-1, -1), -1);
    // Line i takes ids 3i+1 and 3i+2 for its ends and 3i+3 for itself in the source, and one more
    // each in the target. The same number thus belongs to different kinds of entity in the two
    // sketches.
    for (int i = 0; i < 70; ++i) {  // past the first growths of both tables
        ske_test::AddLine(source, ske_test::P(i, 0), ske_test::P(i, 1));
        ske_test::AddLine(target, ske_test::P(i, 0), ske_test::P(i, 1));
    }
    source.SetIdKind(FOREGROUND);
    source.AddVertex(ske_test::P(-1, -1), -1);  // the vertex tables as long as each other

    const ske_Sketch copy(source, 0u);
    for (int i = 0; i < copy.NmrGeoms(); ++i)
        EXPECT_EQ(copy.GetGeom(static_cast<int>(copy.GeomAt(i)->GetID())), copy.GeomAt(i));
    for (int i = 0; i < copy.NmrVertices(); ++i)
        EXPECT_EQ(copy.GetVert(static_cast<int>(copy.VertexAt(i)->GetID())), copy.VertexAt(i));

    const unsigned int firstTargetGeomId = target.GeomAt(0)->GetID();  // 4: the source's third vertex
    // Assignment gives the target's entities the ids of the copy, so the search arrays must be
    // renewed with them. Id 4 was the target's first line and now belongs to its third vertex.
    target = copy;
    for (int i = 0; i < target.NmrGeoms(); ++i) {
        EXPECT_EQ(target.GeomAt(i)->GetID(), source.GeomAt(i)->GetID());
        EXPECT_EQ(target.GetGeom(static_cast<int>(source.GeomAt(i)->GetID())), target.GeomAt(i));
    }
    for (int i = 0; i < target.NmrVertices(); ++i)
        EXPECT_EQ(target.GetVert(static_cast<int>(source.VertexAt(i)->GetID())), target.VertexAt(i));
    // An id that moved from a geometry to a vertex is found in the vertex table only.
    EXPECT_EQ(target.GetGeom(static_cast<int>(firstTargetGeomId)), nullptr);
    EXPECT_EQ(target.GetVert(static_cast<int>(firstTargetGeomId)), target.VertexAt(2));
    // The pointer was taken before the assignment and is read after it, so the assignment has to
    // renumber this vertex in place and not replace the object.
    EXPECT_EQ(spare->GetID(), source.VertexAt(0)->GetID());
}

TEST(SkeTables, RefreshIdsTakesIdsSetThroughTheEntities) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Line* line = ske_test::AddLine(s, ske_test::P(0, 0), ske_test::P(1, 0));
    ske_SkVertex* v = line->GetHandle1st();
    // SetID changes the entity alone and goes past the sketch, whose search arrays still hold the
    // old numbers until RefreshIds reads them again.
    line->SetID(ske_Sketch::kFirstTempId + 500);
    v->SetID(ske_Sketch::kFirstTempId + 501);
    s.RefreshIds();
    EXPECT_EQ(s.GetGeom(static_cast<int>(ske_Sketch::kFirstTempId) + 500), line);
    EXPECT_EQ(s.GetVert(static_cast<int>(ske_Sketch::kFirstTempId) + 501), v);
    // The line had taken 1 and 2 for its ends and 3 for itself. After the refresh the old numbers
    // of the line and of the moved vertex must find nothing.
    EXPECT_EQ(s.GetGeom(3), nullptr);
    EXPECT_EQ(s.GetVert(1), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
