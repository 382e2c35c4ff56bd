// The point reference on model geometry: its methods over a block, the face-and-two-edges point
// with its orientation, construction errors, vertex resolution, the owner rule and the record.
#include <memory>
#include <string>

#include "app/ftr/ftr_PartInstance.h"
#include "app/nex/nex_AssertException.h"
#include "app/nex/nex_TextException.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_FaceDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_Dot.h"
#include "gmu/impl/gmu_Owner.h"
#include "gmu_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace gmu_test;

// Corners of the block: O, X, Y and XY lie on the bottom face z = 0, Zt and XZ on the top face z =
// 10.
const gsl_Point O(0, 0, 0), X(10, 0, 0), Y(0, 10, 0), XY(10, 10, 0), Zt(0, 0, 10), XZ(10, 0, 10);

// The coedge of the edge between a and b that runs with the edge's curve, and whether that is
// from a to b. Normalised parameters count along the curve.
gml_BaseIGC<gml_CoedgeGI> WithCurve(const Part& part, const gsl_Point& a, const gsl_Point& b, bool& fromA) {
    auto c = part.Coedge(a, b, false);
    bool forward = true;
    // The sense is asked for at a point inside the edge and comes back through the second
    // argument.
    c->HasForwardSense(c->GetArbitraryPointIn(), forward);
    fromA = forward;
    // fromA is set before the swap, so it describes the curve and not the coedge returned: when it
    // is false, the curve starts at b.
    return forward ? c : part.Coedge(b, a, false);
}

TEST(GmuDot, PointMethodsOnTheBlock) {
    Part part;
    bool fromO = true;
    const auto bottom = WithCurve(part, O, X, fromO);
    ASSERT_TRUE(bottom.Component());
    // A quarter of the 10 long edge, counted from the curve's start: x = 2.5 from O, or 7.5 from
    // X.
    const double quarter = fromO ? 2.5 : 7.5;
    struct Case {
        const char* name;
        // A factory instead of a finished object, so each dot is built inside the loop and deleted
        // there by its unique_ptr.
        std::function<gmu_Dot*()> make;
        int method;
        gsl_Point expected;
    };
    const Case cases[] = {
        {"vertex", [&] { return new gmu_Dot(part.Vertex(XY), part.list); }, 1, XY},
        {"edge parameter", [&] { return new gmu_Dot(bottom, 0.25, part.list); }, 3, gsl_Point(quarter, 0, 0)},
        {"middle (rule 2)",
         [&] { return new gmu_Dot(part.list, geu_EdgeDescriptor(bottom, true), cax_IP_MIDDLE); }, 9,
         gsl_Point(5, 0, 0)},
        {"vertex descriptor",
         [&] { return new gmu_Dot(geu_VtxDescriptor(part.Vertex(XZ)), part.list); }, 1, XZ},
    };
    for (const Case& c : cases) {
        std::unique_ptr<gmu_Dot> dot(c.make());
        EXPECT_EQ(dot->GetMethod(), c.method) << c.name;
        // The point is worked out from the reference here, so it is read only after this has
        // succeeded.
        ASSERT_TRUE(dot->Regenerate(&part.list)) << c.name;
        EXPECT_TRUE(Near(dot->GetPoint(), c.expected.X(), c.expected.Y(), c.expected.Z())) << c.name;
        EXPECT_EQ(dot->GetInstanceId(), 1000u) << c.name;
        EXPECT_EQ(dot->NumParentIds(), 1) << c.name;
        // Only a vertex reference caches its vertex.
        EXPECT_EQ(dot->GetVertex() != nullptr, c.method == 1) << c.name;
        // For the edge methods there is no vertex to look up, and the answer is null although the
        // dot itself is good.
        EXPECT_EQ(dot->ResolveVertex(&part.list) != nullptr, c.method == 1) << c.name;
    }
}

TEST(GmuDot, AnEdgeFoundAgainstItsRecordedSenseKeepsThePlace) {
    Part part;
    bool fromO = true;
    gmu_Dot dot(WithCurve(part, O, X, fromO), 0.25, part.list);
    ASSERT_TRUE(dot.Regenerate(&part.list));
    EXPECT_TRUE(Near(dot.GetPoint(), fromO ? 2.5 : 7.5, 0, 0));
    // The edge found runs against the recorded one (as when it was re-made with the opposite
    // sense): the reference evaluates 0.75 of it, which is the same place on the old edge's
    // terms, 0.25 from the other end of this one's curve.
    const_cast<geu_EdgeDescriptor*>(dot.Edge1Descriptor())->SetFlipCurveSense(true);
    ASSERT_TRUE(dot.Regenerate(&part.list));
    // With the curve starting at O, 1 - 0.25 = 0.75 of 10 gives x = 7.5. With it starting at X the
    // result is 2.5, so the two expected values trade places.
    EXPECT_TRUE(Near(dot.GetPoint(), fromO ? 7.5 : 2.5, 0, 0));
}

TEST(GmuDot, InterestingPoints) {
    // The split top gives a vertex at (3, 10, 10), away from the ends of the edge, so that its
    // projection is a point of its own.
    Part split(Body::BlockTopSplit);
    const auto edge = split.Coedge(O, X);
    const auto vertex = split.Vertex(gsl_Point(3, 10, 10));
    ASSERT_TRUE(edge.Component() && vertex.Component());

    // Kind 0: the vertex projected onto the segment between the edge's ends.
    gml_Interesting_point ip;
    ip.kind = 0;
    ip.point = gsl_Point(3, 10, 10);
    // The members of the struct are not const, while the references hand out const pointers.
    ip.component = const_cast<gml_CoedgeGI*>(edge.Component());
    ip.vertex = const_cast<gml_VertexGI*>(vertex.Component());
    gmu_Dot onto(&ip, 1000, split.list);
    EXPECT_EQ(onto.GetMethod(), 7);
    // Edge and vertex each add a parent.
    EXPECT_EQ(onto.NumParentIds(), 2);
    ASSERT_TRUE(onto.Regenerate(&split.list));
    // Projecting (3, 10, 10) onto the segment from O to X keeps x = 3 and drops y and z.
    EXPECT_TRUE(Near(onto.GetPoint(), 3, 0, 0));

    // Kind 2: the middle of the edge.
    ip.kind = 2;
    gmu_Dot middle(&ip, 1000, split.list);
    EXPECT_EQ(middle.GetMethod(), 9);
    // ip.vertex is still set from the first case; a middle point takes no notice of it.
    EXPECT_EQ(middle.VtxDescriptor(), nullptr);
    ASSERT_TRUE(middle.Regenerate(&split.list));
    EXPECT_TRUE(Near(middle.GetPoint(), 5, 0, 0));

    // An unlisted kind: no descriptor, a debug note, a regeneration that fails.
    ip.kind = 5;
    // Created before the dot, because the first note already comes from the constructor.
    Flag815 flag(1);
    gmu_Dot bad(&ip, 1000, split.list);
    EXPECT_NE(flag.Text().find("gmu_Dot: invalid IP type"), std::string::npos) << flag.Text();
    EXPECT_EQ(bad.Edge1Descriptor(), nullptr);
    EXPECT_EQ(bad.VtxDescriptor(), nullptr);
    // The constructor accepts the bad kind, so the failure shows up as a false result here and not
    // as an exception.
    EXPECT_FALSE(bad.Regenerate(&split.list));
    EXPECT_NE(flag.Text().find("gmu_Dot: Regenerate failed"), std::string::npos);
}

TEST(GmuDot, TheCentreOfACircularEdge) {
    Part sheet(Body::Sheet);
    const gml_CoedgeGI* circle = nullptr;
    // Takes the first coedge of type 2, the circular one. Entries of the component list can be
    // null and are stepped over.
    for (int i = 0; i < sheet.model->GetComps(COEDGE_TYPE).length() && !circle; ++i) {
        const auto* c = static_cast<const gml_CoedgeGI*>(sheet.model->GetComps(COEDGE_TYPE).at(i));
        if (c && c->Type() == 2) circle = c;
    }
    ASSERT_NE(circle, nullptr);
    gsl_Point centre;
    // The expected centre is read from the same coedge, so the test does not depend on the sheet's
    // dimensions.
    ASSERT_TRUE(circle->ArcCenter(centre));
    gml_Interesting_point ip;
    ip.kind = 1;
    ip.component = const_cast<gml_CoedgeGI*>(circle);
    gmu_Dot dot(&ip, 1000, sheet.list);
    // Kind 1 becomes method 8, next to 7 for the projected vertex and 9 for the middle of an edge.
    EXPECT_EQ(dot.GetMethod(), 8);
    ASSERT_TRUE(dot.Regenerate(&sheet.list));
    EXPECT_TRUE(Near(dot.GetPoint(), centre.X(), centre.Y(), centre.Z()));
}

TEST(GmuDot, FaceAndTwoEdgesWhateverTheirSenses) {
    Part part;
    const auto face = part.Face(gsl_Point(5, 5, 0));
    ASSERT_TRUE(face.Component());
    const gsl_Point d(2, 3, 0);
    // All four combinations of coedge directions must give one point. The sides on which the
    // distances are laid off may therefore not follow from the direction in which an edge was
    // picked.
    for (bool forward1 : {true, false})
        for (bool forward2 : {true, false}) {
            const auto e1 = forward1 ? part.Coedge(O, X) : part.Coedge(X, O);
            const auto e2 = forward2 ? part.Coedge(O, Y) : part.Coedge(Y, O);
            gmu_Dot dot(face, e1, e2, &d, part.list);
            // The face and the two edges count as parents separately.
            EXPECT_EQ(dot.NumParentIds(), 3);
            ASSERT_TRUE(dot.Regenerate(&part.list)) << forward1 << forward2;
            // 2 from the edge along x is y = 2, and 3 from the edge along y is x = 3. With the
            // distances swapped, or one sign wrong, the point would be another.
            EXPECT_TRUE(Near(dot.GetPoint(), 3, 2, 0)) << forward1 << forward2;
            // The stored distances stay as given: a second regeneration lands on the same point.
            ASSERT_TRUE(dot.Regenerate(&part.list));
            EXPECT_TRUE(Near(dot.GetPoint(), 3, 2, 0)) << forward1 << forward2;
            double a = 0, b = 0, c = 0;
            dot.GetParameters(a, b, c);
            // The second and third parameters are the distances to the first and second edge. They
            // come back exactly as given, without a sign turned by the orientation.
            EXPECT_EQ(b, 2.0);
            EXPECT_EQ(c, 3.0);
            EXPECT_TRUE(dot.CheckEdgesContainedInFace(&part.list));
        }
    // Negative distances lie on the far side of their edges.
    const gsl_Point n(-1, -4, 0);
    gmu_Dot outside(face, part.Coedge(O, X), part.Coedge(O, Y), &n, part.list);
    ASSERT_TRUE(outside.Regenerate(&part.list));
    // -1 from the x edge gives y = -1 and -4 from the y edge gives x = -4. The point lies in the
    // plane of the face but outside its boundary, which is allowed.
    EXPECT_TRUE(Near(outside.GetPoint(), -4, -1, 0));

    // Parallel edges meet nowhere; an edge off the face is not on its boundary.
    Flag815 flag(1);
    // Both edges run along x, at y = 0 and y = 10. Construction goes through, and only the
    // regeneration fails.
    gmu_Dot parallel(face, part.Coedge(O, X), part.Coedge(Y, XY), &d, part.list);
    EXPECT_FALSE(parallel.Regenerate(&part.list));
    EXPECT_NE(flag.Text().find("edges are parallel"), std::string::npos);
    // The first edge is on the top face, at z = 10, while the face is the bottom one.
    gmu_Dot off(face, part.Coedge(Zt, XZ), part.Coedge(O, Y), &d, part.list);
    EXPECT_FALSE(off.CheckEdgesContainedInFace(&part.list));
    // A point on an edge has no face that could contain it, so the check answers false.
    EXPECT_FALSE(gmu_Dot(part.Coedge(O, X), 0.5, part.list).CheckEdgesContainedInFace(&part.list));
}

TEST(GmuDot, ConstructionErrors) {
    Part sheet(Body::Sheet);
    const gml_CoedgeGI *circle = nullptr, *seam = nullptr;
    // Runs through the whole list, as both a circular and a straight coedge are wanted; the last
    // of each kind is kept.
    for (int i = 0; i < sheet.model->GetComps(COEDGE_TYPE).length(); ++i) {
        const auto* c = static_cast<const gml_CoedgeGI*>(sheet.model->GetComps(COEDGE_TYPE).at(i));
        if (!c) continue;
        if (c->Type() == 2) circle = c;
        if (c->Type() == 1) seam = c;
    }
    ASSERT_TRUE(circle && seam);
    const gml_BaseIGC<gml_FaceGI> lateral(1000, static_cast<const gml_FaceGI*>(sheet.model->GetComps(FACE_TYPE).at(0)));
    const gsl_Point d(1, 1, 0);
    try {
        // Both the circular edge and the curved face are wrong here. The message names the edge,
        // so the edges are checked before the face.
        gmu_Dot(lateral, {1000, circle}, {1000, seam}, &d, sheet.list);
        FAIL() << "a circular edge was taken";
    } catch (const nex_TextException& e) {
        EXPECT_EQ(std::string(e.Text().AsStdString()), "Selected edge is not straight");
        EXPECT_EQ(std::string(e.File().c_str()), "gmu/impl/gmu_Dot");
        // The exception carries its place as data, and both file and line are compared literally:
        // a throw that reports another line fails the test.
        EXPECT_EQ(e.Line(), 274);
    }
    try {
        // Two straight edges pass the edge check, so the face check is reached.
        gmu_Dot(lateral, {1000, seam}, {1000, seam}, &d, sheet.list);
        FAIL() << "a cylindrical face was taken";
    } catch (const nex_TextException& e) {
        EXPECT_EQ(std::string(e.Text().AsStdString()), "Selected face is not planar.");
        EXPECT_EQ(e.Line(), 280);
    }
    // The same seam is a valid reference as a point on one edge; only the call below is refused.
    gmu_Dot dot({1000, seam}, 0.5, sheet.list);
    try {
        dot.GetEntityId();
        FAIL() << "GetEntityId answered";
    } catch (const nex_AssertException& e) {
        // The assertion's condition text is compared as a whole, including the quotes inside it.
        EXPECT_EQ(std::string(e.Condition().AsStdString()), "\"Invalid call\" == 0");
        EXPECT_EQ(e.Line(), 425);
    }
}

TEST(GmuDot, AVertexThatIsGoneResolvesToNullAndPointMatchingComesBack) {
    Part part;
    geu_VtxDescriptor gone(part.Vertex(XY));
    // Neither the ids nor the position may match anything. 4242 and 4243 replace the ids taken
    // from the real vertex, and (50, 50, 50) is far outside the 10 wide block.
    gone.SetEntityId({4242, 2});
    gone.SetParentId({4243, 2});
    gone.SetPoint(gsl_Point(50, 50, 50));
    gmu_Dot dot(gone, part.list);
    EXPECT_EQ(dot.ResolveVertex(&part.list), nullptr);
    // A vertex that cannot be resolved makes the regeneration return false; it does not throw.
    EXPECT_FALSE(dot.Regenerate(&part.list));
    // The lookup by ids alone was switched off again: an old descriptor takes the point route.
    geu_VtxDescriptor old(part.Vertex(XY));
    old.SetUsePoint(true);
    EXPECT_TRUE(old.UsePoint());
}

TEST(GmuDot, OwnerRule) {
    Part part;
    const auto v = part.Vertex(XY);
    gmu_Dot dot(v, part.list);
    EXPECT_EQ(dot.GetParentId(0), static_cast<unsigned>(v->GetModOpId(true)));
    // Parents count from 0 and a vertex reference has one, so index 1 is already out of range.
    EXPECT_THROW(dot.GetParentId(1), std::out_of_range);

    auto* instance = new ftr_PartInstance(&part.list);
    part.list.Insert(instance);
    const unsigned i = instance->GetID();
    geu_VtxDescriptor d(v);
    d.SetEntityId({17, 2 * 42});   // made by feature 42
    // The owner is read from the second half of the entity id: 2 * 42 = 84 gives feature 42.
    EXPECT_EQ(gmu_GetOwnerFeatId(part.list, d), 42u);
    // Belonging to an instance is not enough: without the lock, the feature that made the vertex
    // stays the owner.
    EXPECT_EQ(gmu_GetOwnerFeatId(part.list, *v.Component(), i), static_cast<unsigned>(v->GetModOpId(true)));
    instance->SetLockBits(4);
    // With lock bits 4 the instance itself stands in as the owner of the geometry.
    EXPECT_EQ(gmu_GetOwnerFeatId(part.list, *v.Component(), i), i);
    // The lock counts only for its own instance: the same vertex seen through 1000 keeps its
    // feature.
    EXPECT_EQ(gmu_GetOwnerFeatId(part.list, *v.Component(), 1000), static_cast<unsigned>(v->GetModOpId(true)));
    geu_VtxDescriptor inInstance(v.Component(), i);
    inInstance.SetEntityId({17, 2 * 42});
    // The descriptor overload follows the same rule, taking the instance from the descriptor: i
    // wins over the 42 in the entity id.
    EXPECT_EQ(gmu_GetOwnerFeatId(part.list, inInstance), i);
    instance->SetLockBits(2);   // another lock: the feature stays the parent
    // Setting 2 replaced the earlier 4, so the owner comes from the entity id again.
    EXPECT_EQ(gmu_GetOwnerFeatId(part.list, inInstance), 42u);
}

TEST(GmuDot, RecordsAndCopies) {
    Part part;
    const auto face = part.Face(gsl_Point(5, 5, 0));
    const gsl_Point d(2, 3, 0);
    gmu_Dot faceDot(face, part.Coedge(O, X), part.Coedge(O, Y), &d, part.list);
    gmu_Dot vertexDot(part.Vertex(XY), part.list);
    gmu_Dot edgeDot(part.Coedge(O, X, false), 0.25, part.list);
    // Between them the three dots have each optional descriptor both present and absent, so the
    // null cases are written and read too.
    for (gmu_Dot* dot : {&faceDot, &vertexDot, &edgeDot}) {
        // Regenerated before writing, so that the vertex dot holds a cached vertex. Its absence
        // after reading and copying then means something.
        ASSERT_TRUE(dot->Regenerate(&part.list));
        Mdb mdb;
        std::unique_ptr<gmu_Dot> read(mdb.RoundTrip<gmu_Dot>(*dot));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetMethod(), dot->GetMethod());
        EXPECT_EQ(read->Uid(), dot->Uid());
        EXPECT_EQ(read->FirstRegen(), dot->FirstRegen());
        EXPECT_EQ(read->VtxDescriptor() != nullptr, dot->VtxDescriptor() != nullptr);
        EXPECT_EQ(read->Edge2Descriptor() != nullptr, dot->Edge2Descriptor() != nullptr);
        EXPECT_EQ(read->FaceDescriptor() != nullptr, dot->FaceDescriptor() != nullptr);
        ASSERT_EQ(read->NumParentIds(), dot->NumParentIds());
        // The ids are compared one by one, as their order matters to GetParentId.
        for (int i = 0; i < dot->NumParentIds(); ++i) EXPECT_EQ(read->GetParentId(i), dot->GetParentId(i));
        double a0, b0, c0, a1, b1, c1;
        dot->GetParameters(a0, b0, c0);
        read->GetParameters(a1, b1, c1);
        EXPECT_EQ(a0, a1);
        EXPECT_EQ(b0, b1);
        EXPECT_EQ(c0, c1);
        EXPECT_EQ(read->GetVertex(), nullptr);   // nothing cached after reading
        // The dot that was read must find its geometry again from its descriptors alone and land
        // on the same point.
        ASSERT_TRUE(read->Regenerate(&part.list));
        EXPECT_TRUE(Near(read->GetPoint(), dot->GetPoint().X(), dot->GetPoint().Y(), dot->GetPoint().Z()));

        std::unique_ptr<gsl_Dot> copy(dot->Copy());
        auto* c = dynamic_cast<gmu_Dot*>(copy.get());
        ASSERT_NE(c, nullptr);
        // A copy keeps the identity of its source but not the vertex found for it.
        EXPECT_EQ(c->Uid(), dot->Uid());
        EXPECT_EQ(c->GetVertex(), nullptr);
        if (dot->Edge1Descriptor()) {
            // Other addresses show that the copy has descriptors of its own, so a change to one
            // dot's descriptor does not reach the other.
            EXPECT_NE(c->Edge1Descriptor(), dot->Edge1Descriptor());
        }
        if (dot->VtxDescriptor()) {
            EXPECT_NE(c->VtxDescriptor(), dot->VtxDescriptor());
        }
    }
}

TEST(GmuDot, ARecordWithoutItsNumbersReadsTheDefaults) {
    Part part;
    const gsl_Point d(2, 3, 0);
    gmu_Dot dot(part.Face(gsl_Point(5, 5, 0)), part.Coedge(O, X), part.Coedge(O, Y), &d, part.list);
    Mdb mdb;
    // Only the base and the descriptors, as an older writer left it.
    std::unique_ptr<gmu_Dot> read(mdb.WriteAndRead<gmu_Dot>([&](const cls_WriteVisitor& v) {
        // Nothing may be written when the visitor declines to start the object.
        if (!v.StartWrite(gmu_Dot::TypeId(), dot.Uid())) return;
        {
            // The visitor for the base part lives in a block of its own, so it is gone before the
            // first field of the derived part is written.
            cls_WriteVisitor base(v, gsl_Dot::TypeId());
            // The qualified name calls the base version directly; a virtual call would write the
            // whole dot.
            dot.gsl_Dot::DBWrite(base);
        }
        // The missing vertex descriptor is written as an explicit null, which keeps the handles 0
        // to 3 in sequence.
        v.WriteNull(cls_FieldHandle(0, "_vtx_descriptor"), geu_VtxDescriptor::TypeId());
        v.WriteObject(cls_FieldHandle(1, "_edge1_descriptor"), dot.Edge1Descriptor());
        v.WriteObject(cls_FieldHandle(2, "_edge2_descriptor"), dot.Edge2Descriptor());
        v.WriteObject(cls_FieldHandle(3, "_face_descriptor"), dot.FaceDescriptor());
    }));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->FirstRegen());
    // Preset to 1, so the zeros below must come from the dot that was read.
    double a = 1, b = 1, c = 1;
    read->GetParameters(a, b, c);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(c, 0.0);
    // The original dot has three parents, but they are not in this record and are not rebuilt from
    // the descriptors on reading.
    EXPECT_EQ(read->NumParentIds(), 0);
    // Without the orientation the stored signs are taken as they are.
    read->SetParameters(0, 2, 3);
    ASSERT_TRUE(read->Regenerate(&part.list));
    // The kind of point is still known, although the record holds just the base part and the
    // descriptors.
    EXPECT_EQ(read->GetMethod(), gsl_DOT_FACE_TWO_EDGES);
}

}  // namespace

}  // namespace CAE_TEST_FILE
