// The descriptor base: route choice, recording, the shared point search, the virtual test,
// equality and copies; the thin coedge, face and vertex descriptors.
#include "geu/impl/geu_CellDescriptor.h"
#include "geu/impl/geu_CurvDescriptor.h"
#include "geu/impl/geu_DotDescriptor.h"
#include "geu/impl/geu_FaceDescriptor.h"
#include "geu/impl/geu_SurfDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "geu_test_support.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

using namespace geu_test;

// The two static switches, cleared again at the end of the scope.
struct Switches {
    // Both switches are static and so shared by every descriptor; one left on would change the
    // route taken in later tests.
    Switches(bool overRide, bool ignore) {
        geu_GeomDescriptor::SetOverRideIndex(overRide);
        geu_GeomDescriptor::SetIgnoreUsePoint(ignore);
    }
    // Both switches go back to false, not to their earlier values, so an inner Switches would also
    // end the settings of an outer one.
    ~Switches() {
        geu_GeomDescriptor::SetOverRideIndex(false);
        geu_GeomDescriptor::SetIgnoreUsePoint(false);
    }
};

bool SameId(const cax_PersId& a, const cax_PersId& b) { return a.first == b.first && a.second == b.second; }

TEST(GeuRoute, VersionAndSwitchesChooseTheRoute) {
    struct Case {
        int version;
        bool overRide, ignore, point;
    };
    // Versions below 17000 search by point, 17000 and above by id. The override forces the point
    // route even at 17000, and the ignore switch beats both: 16999 with both switches on still
    // gives false.
    const Case cases[] = {
        {17000, false, false, false}, {16999, false, false, true}, {17001, false, false, false},
        {16999, false, true, false},  {17000, true, false, true},  {16999, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.overRide << " " << c.ignore);
        Switches s(c.overRide, c.ignore);
        geu_GeomDescriptor d;
        d.SetAcisVersion(c.version);
        EXPECT_EQ(d.UsePoint(), c.point);
    }
    geu_GeomDescriptor d;
    EXPECT_EQ(d.AcisVersion(), gml_GeometricModel::GetCurrentAcisVersion());
    EXPECT_FALSE(d.UsePoint());
    // The choice is stored in the version number itself: asking for the point route sets 16999,
    // the last version below the threshold.
    d.SetUsePoint(true);
    EXPECT_TRUE(d.UsePoint());
    EXPECT_EQ(d.AcisVersion(), 16999);
    d.SetUsePoint(false);
    EXPECT_FALSE(d.UsePoint());
}

TEST(GeuRecording, EachKindRecordsItsPoint) {
    auto m = Block();
    ASSERT_TRUE(m);
    gml_FaceGI* top = Face(*m, gsl_Point(5, 5, 10));
    gml_CoedgeGI* bottom = Coedge(*m, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), false);
    gml_VertexGI* corner = Vertex(*m, gsl_Point(10, 0, 0));
    ASSERT_TRUE(top && bottom && corner);

    geu_GeomDescriptor onFace(top, 3);
    EXPECT_TRUE(Near(onFace.Point(), top->GetInteriorPoint(false)));
    EXPECT_EQ(onFace.PartInst(), 3u);
    EXPECT_EQ(onFace.ModelPid(), static_cast<unsigned>(m->GetPID()));
    EXPECT_TRUE(SameId(onFace.EntityId(), top->GetPersId()));
    EXPECT_TRUE(SameId(onFace.ParentId(), top->GetParentPersId()));
    EXPECT_FALSE(onFace.IsVirtualComp());
    EXPECT_TRUE(onFace.UseLowerDim());

    geu_GeomDescriptor onCoedge(bottom, 1);
    // The recorded point lies a quarter of the way along the edge, 2.5 of its length of 10, and
    // not at the middle.
    EXPECT_TRUE(Near(onCoedge.Point(), gsl_Point(2.5, 0, 0)));
    geu_GeomDescriptor onVertex(corner, 1);
    EXPECT_TRUE(Near(onVertex.Point(), gsl_Point(10, 0, 0)));

    // A null component clears the ids, instance and model id, and keeps the point.
    const gsl_Point before = onFace.Point();
    // A version that recording would not produce, so the last check shows that RecordComponent
    // sets 17000 even for a null component.
    onFace.SetAcisVersion(5);
    onFace.RecordComponent(nullptr, 9);
    EXPECT_EQ(onFace.PartInst(), 0u);
    EXPECT_EQ(onFace.ModelPid(), 0u);
    EXPECT_TRUE(SameId(onFace.EntityId(), {0, 0}));
    EXPECT_TRUE(SameId(onFace.ParentId(), {0, 0}));
    EXPECT_TRUE(Near(onFace.Point(), before));
    EXPECT_EQ(onFace.AcisVersion(), 17000);
}

TEST(GeuRecording, AVirtualFaceRecordsItsArbitraryPoint) {
    auto m = SoftSplitBlock();
    ASSERT_TRUE(m);
    gml_FaceGI* top = Face(*m, gsl_Point(5, 5, 10));
    ASSERT_TRUE(top && top->IsComposite());
    geu_SurfDescriptor d(top, 1);
    // A composite face records GetArbitraryPointIn, where the plain face in the test before
    // records GetInteriorPoint.
    EXPECT_TRUE(Near(d.Point(), top->GetArbitraryPointIn()));
    EXPECT_TRUE(d.IsVirtualComp());
}

TEST(GeuFindByPoint, AFindRecordsTheComponentFoundAndAMissLeavesAllAlone) {
    auto m = Block();
    gml_FaceGI* top = Face(*m, gsl_Point(5, 5, 10));
    ASSERT_TRUE(top);
    geu_GeomDescriptor d(top, 2);
    // Ids that do not belong to the face, so the find can only succeed through the recorded point,
    // and the check on the entity id shows that it was written anew.
    d.SetEntityId({999, 4});
    d.SetParentId({999, 4});
    d.SetUsePoint(true);
    EXPECT_EQ(d.FindByPoint(m.get(), FACE_TYPE), top);
    EXPECT_EQ(d.AcisVersion(), 17000);
    EXPECT_TRUE(SameId(d.EntityId(), top->GetPersId()));
    EXPECT_EQ(d.PartInst(), 2u);

    Flag813 flag(2);
    d.SetPoint(gsl_Point(50, 50, 50));
    d.SetEntityId({999, 4});
    // Needed again, because the successful find above recorded version 17000 and so turned the
    // point route off.
    d.SetUsePoint(true);
    EXPECT_EQ(d.FindByPoint(m.get(), FACE_TYPE), nullptr);
    EXPECT_TRUE(SameId(d.EntityId(), {999, 4}));
    EXPECT_EQ(d.AcisVersion(), 16999);
    EXPECT_TRUE(Near(d.Point(), gsl_Point(50, 50, 50)));
    // The miss also leaves a message with the coordinates that were searched, read here through
    // the flag.
    EXPECT_NE(flag.Text().find("Cannot find entity at point: 50 50 50"), std::string::npos) << flag.Text();
}

TEST(GeuVirtualTest, StrictAndRelaxedForms) {
    auto m = SoftSplitBlock();
    ASSERT_TRUE(m);
    gml_FaceGI* virtualTop = Face(*m, gsl_Point(5, 5, 10));
    gml_FaceGI* side = Face(*m, gsl_Point(5, 5, 0));   // the bottom face stays plain
    ASSERT_TRUE(virtualTop && side && virtualTop->IsComposite() && !side->IsVirtual());

    // Recorded on a plain face, pointed at the virtual face: refused strictly, taken relaxed.
    geu_FaceDescriptor plain(side, 1, false);
    // Only the entity id changes; whether the component was virtual stays as recorded from the
    // plain face, and that is what the lookup compares with the face it finds.
    plain.SetEntityId(virtualTop->GetPersId());
    EXPECT_EQ(plain.FindFaceUnique(m.get(), false), nullptr);
    EXPECT_EQ(plain.FindFaceUnique(m.get(), true), virtualTop);

    // Recorded on the virtual composite, pointed at a plain face: refused in both forms.
    geu_FaceDescriptor composite(virtualTop, 1, false);
    ASSERT_TRUE(composite.IsVirtualComp());
    composite.SetEntityId(side->GetPersId());
    EXPECT_EQ(composite.FindFaceUnique(m.get(), false), nullptr);
    // The id is set once more so that the relaxed lookup starts from the same state, whatever the
    // refused one left behind.
    composite.SetEntityId(side->GetPersId());
    EXPECT_EQ(composite.FindFaceUnique(m.get(), true), nullptr);
}

TEST(GeuVirtualTest, APointFindThatIsRefusedLeavesTheDescriptorAsItWas) {
    auto m = SoftSplitBlock();
    ASSERT_TRUE(m);
    gml_FaceGI* virtualTop = Face(*m, gsl_Point(5, 5, 10));
    gml_FaceGI* side = Face(*m, gsl_Point(5, 0, 5));
    ASSERT_TRUE(virtualTop && side);
    geu_GeomDescriptor d(side, 1);
    // The point lies on the virtual top while the descriptor was recorded on a plain side, so the
    // search has a face to find but the virtual test turns it down.
    d.SetPoint(virtualTop->GetArbitraryPointIn());
    d.SetUsePoint(true);
    EXPECT_EQ(d.FindByPoint(m.get(), FACE_TYPE), nullptr);
    // Nothing of the refused face is recorded: the id is still the side's, and version 16999 keeps
    // the point route on.
    EXPECT_TRUE(SameId(d.EntityId(), side->GetPersId()));
    EXPECT_EQ(d.AcisVersion(), 16999);
}

TEST(GeuEquality, InstanceModelAndParentDecide) {
    auto m = Block();
    gml_FaceGI* top = Face(*m, gsl_Point(5, 5, 10));
    gml_CoedgeGI* edge = Coedge(*m, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0));
    gml_VertexGI* corner = Vertex(*m, gsl_Point(0, 0, 0));
    gml_CellGI* cell = m->GetCell(1);
    ASSERT_TRUE(top && edge && corner && cell);

    EXPECT_NE(geu_GeomDescriptor(top, 1), geu_GeomDescriptor(top, 2));

    // The parameter is taken as auto by value so that each descriptor keeps its own class and is
    // compared with that class's operator. Only the entity id of the copy differs; instance, model
    // and parent stay equal.
    auto differentEntity = [](auto a) {
        auto b = a;
        b.SetEntityId({4242, 9});
        return a == b;
    };
    EXPECT_TRUE(differentEntity(geu_GeomDescriptor(top, 1)));
    EXPECT_TRUE(differentEntity(geu_SurfDescriptor(top, 1)));
    EXPECT_TRUE(differentEntity(geu_CurvDescriptor(edge, 1)));
    EXPECT_TRUE(differentEntity(geu_DotDescriptor(corner, 1u)));
    EXPECT_TRUE(differentEntity(geu_CellDescriptor(cell, 1u, true)));
    // The vertex descriptor compares its entity id too.
    EXPECT_FALSE(differentEntity(geu_VtxDescriptor(corner, 1u)));

    const geu_GeomDescriptor a(top, 1);
    // Construction from a pointer copies the contents but draws a new uid, while the copy
    // constructor keeps the uid. Equality ignores the uid, so both compare equal to the source.
    const geu_GeomDescriptor byPointer(&a);
    EXPECT_EQ(byPointer, a);
    EXPECT_NE(byPointer.Uid(), a.Uid());
    const geu_GeomDescriptor copy(a);
    EXPECT_EQ(copy.Uid(), a.Uid());
    // The cast selects the constructor that takes a descriptor pointer; given null, it yields zero
    // ids with UseLowerDim on.
    const geu_GeomDescriptor fromNull(static_cast<const geu_GeomDescriptor*>(nullptr));
    EXPECT_TRUE(SameId(fromNull.EntityId(), {0, 0}));
    EXPECT_TRUE(fromNull.UseLowerDim());

    const geu_CurvDescriptor c(edge, 1);
    // The curve descriptor's own uid follows the same rule: new through a pointer, kept by a copy.
    const geu_CurvDescriptor cByPointer(&c);
    EXPECT_NE(cByPointer.CurvUid(), c.CurvUid());
    EXPECT_EQ(geu_CurvDescriptor(c).CurvUid(), c.CurvUid());
}

TEST(GeuThinDescriptors, LookupsOfEachKind) {
    auto m = Block();
    gml_CoedgeGI* edge = Coedge(*m, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), false);
    gml_FaceGI* top = Face(*m, gsl_Point(5, 5, 10));
    gml_VertexGI* corner = Vertex(*m, gsl_Point(0, 0, 0));
    ASSERT_TRUE(edge && top && corner);

    geu_CurvDescriptor curve(edge, 1);
    EXPECT_EQ(curve.FindEntity(m.get()), edge);
    geu_CurvDescriptor byPoint(curve);
    byPoint.SetUsePoint(true);
    EXPECT_EQ(byPoint.FindEntity(m.get()), edge);   // hinted by the parent id; recorded again
    EXPECT_FALSE(byPoint.UsePoint());
    curve.SetParentId({0, 0});   // no lookup is made with a null parent id
    EXPECT_EQ(curve.FindEntity(m.get()), nullptr);

    geu_SurfDescriptor surface(top, 1);
    EXPECT_EQ(surface.FindEntity(m.get()), top);
    // With a zero entity id the id route finds nothing, even though the parent id is still set.
    surface.SetEntityId({0, 0});
    EXPECT_EQ(surface.FindEntity(m.get()), nullptr);
    // The point recorded from the top face is untouched, so the point route finds the face without
    // a usable entity id.
    surface.SetUsePoint(true);
    EXPECT_EQ(surface.FindEntity(m.get()), top);

    // The dot descriptor falls back to the parent id; the vertex descriptor does not.
    geu_DotDescriptor dot(corner, 1u);
    // No vertex has this id, but the parent id recorded from the corner is still there to fall
    // back on.
    dot.SetEntityId({4242, 1});
    EXPECT_EQ(dot.FindEntity(m.get()), corner);
    geu_VtxDescriptor vtx(corner, 1u);
    vtx.SetEntityId({4242, 1});
    EXPECT_EQ(vtx.FindVertexUnique(m.get()), nullptr);
    // The point route reaches the same corner as the fallback did.
    dot.SetUsePoint(true);
    EXPECT_EQ(dot.FindEntity(m.get()), corner);
}

}  // namespace

}  // namespace CAE_TEST_FILE
