// Pick utilities over a real box part shown in a part scene: references made from picks and from
// command arguments, the refusal of coordinates out of range, the count of edges in a plane, the
// mesh node of a point reference, copying arrays of picks, and the cached messages.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "app/atr/atr_Translate.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/gsl/gsl_References.h"
#include "app/nex/nex_TextException.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "brp/impl/brp_EdgeInterfaceObj.h"
#include "brp/impl/brp_FaceInterfaceObj.h"
#include "brp/impl/brp_VertexInterfaceObj.h"
#include "gcu/impl/gcu_References.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_Dot.h"
#include "ipe/impl/ipe_HitRecord.h"
#include "mes/impl/mes_EvaluatedMesh.h"
#include "psl/impl/psl_Errors.h"
#include "psl/impl/psl_Utils.h"
#include "fixtures/part_scene.h"

namespace CAE_TEST_FILE {

namespace {

omu_PrimTuple* Tuple(double x, double y, double z) {
    auto* t = new omu_PrimTuple();
    t->Put(x);
    t->Put(y);
    t->Put(z);
    return t;
}

// The box's vertex at the point, as a geometry pick of the part.
brp_HitRecord VertexPick(const part_scene::ScenePart& part, const gsl_Point& p) {
    // The vertex is looked up by position, so the tests do not depend on how the model numbers its
    // vertices; the number found becomes the record's entity. The result is dereferenced at once,
    // so p has to be the position of a vertex of the part's first model.
    const gml_VertexGI* v = vtp_fixtures::VertexAt(*part.models[0], p);
    return brp_HitRecord(brp_HitRecord::VERTEX, 1000, 1, static_cast<unsigned>(v->GetGCIndex()), 116);
}

TEST(PslUtils, ReferencesFromPicksFollowTheKindOfTheRecord) {
    part_scene::ScenePart part({1000});
    const brp_HitRecord vertex = VertexPick(part, gsl_Point(10, 10, 10));
    const brp_HitRecord edge(brp_HitRecord::EDGE, 1000, 1, 1, 116);
    const brp_HitRecord face(brp_HitRecord::FACE, 1000, 1, 1, 116);
    struct Case {
        const char* name;
        const gdy_HitRecord* hit;
        bool dot, line, plane;
    } cases[] = {
        {"vertex", &vertex, true, false, false},
        {"edge", &edge, false, true, false},
        {"face", &face, false, false, true},
        {"none", nullptr, false, false, false},
    };
    // Each record goes through all three functions, so a row checks the reference the record
    // should give and also the ones it should not. The null row expects null from each function,
    // not a crash.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<gsl_Dot> dot(psl_CreateGslDot(&part.list, part.rep.get(), c.hit));
        std::unique_ptr<gsl_StLine> line(psl_CreateGslLine(&part.list, part.rep.get(), c.hit));
        std::unique_ptr<gsl_Plane> plane(psl_CreateGslPlane(&part.list, part.rep.get(), c.hit, false, false));
        EXPECT_EQ(dot != nullptr, c.dot);
        EXPECT_EQ(line != nullptr, c.line);
        EXPECT_EQ(plane != nullptr, c.plane);
    }
    std::unique_ptr<gsl_Dot> dot(psl_CreateGslDot(&part.list, part.rep.get(), &vertex));
    ASSERT_NE(dynamic_cast<gmu_Dot*>(dot.get()), nullptr);
    EXPECT_EQ(dot->GetMethod(), gsl_DOT_MODEL_VERTEX);
    EXPECT_TRUE(dot->GetPoint().IsOn(gsl_Point(10, 10, 10)));
}

TEST(PslUtils, AnInterestingPointPickGivesAPointAtIt) {
    part_scene::ScenePart part({1000});
    const gml_GeometricModel& model = *part.models[0];
    ASSERT_GT(model.GetNumIPs(), 0);
    const ipe_HitRecord hit(1000, 1, 1, 0.0f);
    std::unique_ptr<gsl_Dot> dot(psl_CreateGslDot(&part.list, part.rep.get(), &hit));
    ASSERT_NE(dot, nullptr);
    const gsl_Point& expected = model.FindInterestingPoint(1)->point;
    EXPECT_TRUE(dot->GetPoint().IsOn(expected));
    // One more than the count names no point: if the model had 20, this pick would ask for 21. The
    // answer is null, not an exception.
    const ipe_HitRecord missing(1000, 1, static_cast<unsigned>(model.GetNumIPs() + 1), 0.0f);
    EXPECT_EQ(psl_CreateGslDot(&part.list, part.rep.get(), &missing), nullptr);
}

TEST(PslUtils, CoordinatesUpToTheLimitMakeAPoint) {
    part_scene::ScenePart part({1000});
    omu_Arguments args;
    // The limit itself is allowed, with either sign; the next test shows that 1.0000001e15 is
    // already refused. The comparisons are exact because the coordinates have to come through
    // unchanged.
    args.Add("point", Tuple(1e15, 0, -1e15));
    std::unique_ptr<gsl_Dot> dot(psl_CreateGslDot(&part.primary, args, "point"));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->GetPoint().X(), 1e15);
    EXPECT_EQ(dot->GetPoint().Z(), -1e15);
    EXPECT_EQ(psl_CreateGslDot(nullptr, args, "point"), nullptr);
}

TEST(PslUtils, CoordinatesOutOfRangeOrNotFiniteAreRefused) {
    part_scene::ScenePart part({1000});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The first value is just past the limit and the second is past it on the negative side, which
    // a check without the absolute value would miss. NaN compares false with everything, so a
    // plain "greater than the limit" test would let it through.
    for (double bad : {1.0000001e15, -2e15, nan, inf, -inf}) {
        for (int at = 0; at < 3; ++at) {
            SCOPED_TRACE(testing::Message() << bad << " at " << at);
            double xyz[3] = {1, 2, 3};
            xyz[at] = bad;
            omu_Arguments args;
            args.Add(Tuple(xyz[0], xyz[1], xyz[2]));
            try {
                delete psl_CreateGslDot(&part.primary, args, "");
                ADD_FAILURE() << "no exception";
            } catch (const nex_TextException& e) {
                EXPECT_STREQ(e.AsString().CStr(), "Coordinates out of range.");
                EXPECT_STREQ(e.File().c_str(), "psl/impl/psl_Utils");
                // The exception's file and line are compared as literals, so 295 has to change
                // together with the line number that the utility reports.
                EXPECT_EQ(e.Line(), 295);
            }
        }
    }
}

TEST(PslUtils, LinesAndPlanesFromArgumentsAreTheSceneUtilitiesOnes) {
    part_scene::ScenePart part({1000});
    const brp_Owner owner("part", "mdb.models['Model-1'].parts['Box']", "mdb.models['Model-1']");
    const brp_HitRecord edge(brp_HitRecord::EDGE, 1000, 1, 1, 116);
    const brp_HitRecord face(brp_HitRecord::FACE, 1000, 1, 1, 116);
    // These two carry the result of the pass without a side into the pass with one, so false has
    // to stay first in the loop's list.
    gsl_Vector unturnedNormal;
    std::string unturnedPath;
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned);
        omu_Arguments args;
        args.Add("edge", new brp_EdgeInterfaceObj(owner, edge));
        args.Add("face", new brp_FaceInterfaceObj(owner, face));
        if (turned) args.Add("side", new omu_PrimString("SIDE2"));
        cow_String linePath, planePath, gcuLinePath, gcuPlanePath;
        std::unique_ptr<gsl_StLine> line(psl_CreateGslLine(&part.primary, args, "edge", "side", linePath, true));
        std::unique_ptr<gsl_StLine> gcuLine(gcu_CreateGslLine(&part.primary, args, "edge", "side", gcuLinePath, true));
        std::unique_ptr<gsl_StLine> pathless(psl_CreateGslLine(&part.primary, args, "edge", "side", true));
        std::unique_ptr<gsl_Plane> plane(psl_CreateGslPlane(&part.primary, args, "face", "side", planePath, true, true));
        std::unique_ptr<gsl_Plane> gcuPlane(
            gcu_CreateGslPlane(&part.primary, args, "face", "side", gcuPlanePath, true, true));
        std::unique_ptr<gsl_Plane> pathlessPlane(psl_CreateGslPlane(&part.primary, args, "face", "side", true, true));
        ASSERT_NE(line, nullptr);
        ASSERT_NE(gcuLine, nullptr);
        ASSERT_NE(pathless, nullptr);
        ASSERT_NE(plane, nullptr);
        ASSERT_NE(gcuPlane, nullptr);
        ASSERT_NE(pathlessPlane, nullptr);
        // Two empty paths would also compare equal, so the line's path is first shown to hold
        // something.
        EXPECT_FALSE(linePath.IsEmpty());
        EXPECT_EQ(std::string(linePath.CStr()), std::string(gcuLinePath.CStr()));
        EXPECT_EQ(std::string(planePath.CStr()), std::string(gcuPlanePath.CStr()));
        // Dividing by both lengths leaves only the direction, so vectors of different length can
        // be compared: (0, 0, 2) and (0, 0, 5) give 10 / (2 * 5) = 1, and opposite ones give -1.
        auto cosine = [](const gsl_Vector& a, const gsl_Vector& b) { return a.Dot(b) / (a.Length() * b.Length()); };
        for (const gsl_StLine* l : {pathless.get(), gcuLine.get()})
            EXPECT_NEAR(cosine(l->Direction(), line->Direction()), 1.0, 1e-9);
        for (const gsl_Plane* p : {pathlessPlane.get(), gcuPlane.get()})
            EXPECT_NEAR(cosine(p->Normal(), plane->Normal()), 1.0, 1e-9);
        // The side turns the plane and is named in its path.
        if (turned) {
            EXPECT_NEAR(cosine(plane->Normal(), unturnedNormal), -1.0, 1e-9);
            EXPECT_NE(std::string(planePath.CStr()), unturnedPath);
        } else {
            unturnedNormal = plane->Normal();
            unturnedPath = planePath.CStr();
        }
    }
    // An edge is no plane.
    omu_Arguments edgeOnly;
    // The keyword is the right one and the object is there, so it is the kind of the object that
    // makes the result null.
    edgeOnly.Add("face", new brp_EdgeInterfaceObj(owner, edge));
    EXPECT_EQ(psl_CreateGslPlane(&part.primary, edgeOnly, "face", "", false, false), nullptr);
}

TEST(PslUtils, AVertexObjectIsTakenBeforeCoordinates) {
    part_scene::ScenePart part({1000});
    const brp_HitRecord vertex = VertexPick(part, gsl_Point(0, 10, 0));
    for (const char* keyword : {"", "point"}) {
        SCOPED_TRACE(keyword);
        omu_Arguments args;
        auto* object = new brp_VertexInterfaceObj(brp_Owner("part", "mdb.models['Model-1'].parts['Box']", "mdb.models['Model-1']"), vertex);
        // Both branches also supply a tuple with (5, 5, 5), added after the vertex in one and
        // before it in the other. A dot at (0, 10, 0) can therefore have come only from the vertex
        // object.
        if (*keyword) {
            args.Add("other", Tuple(5, 5, 5));
            args.Add(keyword, object);
        } else {
            args.Add(object);
            args.Add(Tuple(5, 5, 5));
        }
        std::unique_ptr<gsl_Dot> dot(psl_CreateGslDot(&part.primary, args, keyword));
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->GetMethod(), gsl_DOT_MODEL_VERTEX);
        EXPECT_TRUE(dot->GetPoint().IsOn(gsl_Point(0, 10, 0)));
    }
}

TEST(PslUtils, CoplanarEdgesAreCountedUntilTheThresholdIsPassed) {
    part_scene::ScenePart part({1000});
    const ftr_EvaluatedRep& rep = part.list.ConstEvaluatedRep();
    // The plane z = 10 holds the top face of the box [0, 10]^3 and so exactly four of its edges,
    // the number the cases are built around.
    gsl_Plane top;
    top.SetPointOn(gsl_Point(0, 0, 10));
    top.SetDirection(gsl_Vector(0, 0, 1));
    // Counting ends as soon as the count is greater than the threshold: with 3 it stops at 4 and
    // sets exceeded, with 4 it reaches 4 and does not. A block has 12 edges, each used by two
    // faces, so 24 coedges; that is below 30, and the last case gives 0 although four edges lie in
    // the plane. A 0 therefore does not mean that there are none.
    struct Case {
        int threshold;
        int featureLimit;
        int count;
        bool exceeded;
    } cases[] = {
        {3, -1, 4, true},    // stops at the fourth edge of the top face
        {4, -1, 4, false},   // all four, not more than the threshold
        {30, -1, 0, false},  // a single instance with fewer coedges than the threshold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        // Starting from the opposite of the expected value makes the check fail if the function
        // leaves the flag untouched.
        bool exceeded = !c.exceeded;
        EXPECT_EQ(psl_GetApproxNumberOfCoplanarEdges(rep, top, c.threshold, exceeded, c.featureLimit), c.count);
        EXPECT_EQ(exceeded, c.exceeded);
    }
    // A feature limit of 0 passes over every edge (each was made by a feature of id 0 or later).
    bool exceeded = true;
    // With a limit of -1 the same plane and threshold gave 4 and true, so the 0 here is the work
    // of the feature limit alone.
    EXPECT_EQ(psl_GetApproxNumberOfCoplanarEdges(rep, top, 3, exceeded, 0), 0);
    EXPECT_FALSE(exceeded);
}

TEST(PslUtils, TheNodeOfAMeshNodeReferenceIsItsLabelOrIndex) {
    part_scene::ScenePart part({1000});
    std::vector<float> coords(3 * 8, 0.0f);
    auto* mesh = static_cast<mes_EvaluatedMesh*>(
        part.list.GetEvaluatedRep().GetDataByType(1000, ftr_FeatureList::MeshDataAtom()));
    mesh->SetNativeMesh(new bme_Mesh(1, new bme_NodeData(coords, {}), nullptr, bme_MESH_PART, nullptr), &part.list);
    gsl_Dot node;
    node.SetMethod(gsl_DOT_MESH_NODE);
    node.SetOwnerId(1000);
    node.SetEntityId(6);
    int instance = 0, n = 0;
    // The last argument chooses the form of the answer: true turns entity 6 into 7, false gives
    // back 6 as it is.
    EXPECT_TRUE(psl_GetNode(part.list, node, instance, n, true));
    EXPECT_EQ(instance, 1000);
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(psl_GetNode(part.list, node, instance, n, false));
    EXPECT_EQ(n, 6);
    gsl_Dot plain;
    plain.SetOwnerId(1000);
    EXPECT_FALSE(psl_GetNode(part.list, plain, instance, n, true));
}

TEST(PslUtils, CopyingRegionPicksDropsMeshAndInterestingPointRecords) {
    omu_Varray<void*> from, to;
    // The arrays hold void pointers that are read back as gdy_HitRecord*, so each record is
    // converted to that base before it is stored. Storing the derived pointer directly would be
    // wrong wherever the base part does not start at the same address.
    from.append(static_cast<gdy_HitRecord*>(new brp_HitRecord(brp_HitRecord::FACE, 1000, 1, 2, 116)));
    from.append(static_cast<gdy_HitRecord*>(new bmg_HitRecord(1000, 1000, 3)));
    from.append(static_cast<gdy_HitRecord*>(new ipe_HitRecord(1000, 1, 2, 0.0f)));
    from.append(static_cast<gdy_HitRecord*>(new dtf_HitRecord(dtu_DATUM_AXIS, 5, 1000)));
    from.append(static_cast<gdy_HitRecord*>(new psl_HitSetRecord()));
    psl_CopyRegionHitRecords(from, to);
    ASSERT_EQ(to.length(), 3);
    EXPECT_NE(dynamic_cast<brp_HitRecord*>(static_cast<gdy_HitRecord*>(to.at(0))), nullptr);
    EXPECT_NE(dynamic_cast<dtf_HitRecord*>(static_cast<gdy_HitRecord*>(to.at(1))), nullptr);
    EXPECT_NE(dynamic_cast<psl_HitSetRecord*>(static_cast<gdy_HitRecord*>(to.at(2))), nullptr);
    // The copies are records of their own, which is why both arrays are deleted below; shared
    // records would be deleted twice.
    EXPECT_NE(to.at(0), from.at(0));
    psl_DeleteHitRecords(from);
    psl_DeleteHitRecords(to);
    EXPECT_EQ(from.length(), 0);
    EXPECT_EQ(to.length(), 0);
}

TEST(PslErrors, TheAssemblyLockedTextIsTranslatedOnce) {
    const char* key = "The assembly is locked.\nUnlock the assembly before editing.";
    // This call has to come before any translation is set, because the text it returns is the one
    // that later calls repeat.
    const atr_String first = psl_Errors::AssemblyIsLocked();
    atr_SetTranslation(key, "translated later");
    atr_SetTranslation("The assembly does not contain any part instances.\n\nYou must instance at least one part "
                       "into the\nassembly before you can access this function.",
                       "empty, translated");
    // A fresh lookup of the key would now give "translated later"; equality with first shows that
    // the kept text is used.
    EXPECT_EQ(psl_Errors::AssemblyIsLocked(), first);
    EXPECT_EQ(psl_Errors::AssemblyIsLocked(), psl_Errors::AssemblyIsLocked());
    // The others translate on every call.
    EXPECT_STREQ(psl_Errors::AssemblyIsEmpty().CStr(), "empty, translated");
    // Translations outlive the test unless cleared here, and later tests in the same process would
    // then meet them.
    atr_ClearTranslations();
    EXPECT_NE(psl_Errors::PartIsLocked().View().find("Part->Unlock"), std::string_view::npos);
}

}  // namespace

}  // namespace CAE_TEST_FILE
