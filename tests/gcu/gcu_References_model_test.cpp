// Point, line and plane references from a command's argument given as a scripting object of the
// model: vertices, edges and faces of the box [0, 10]^3, datums, reference points and
// interesting points, over the part itself (instance 1000) and over an instance placed by a
// quarter turn about z and a move of 100 along x; the part found from the object's owner when
// no primary object is given; sides and edge senses; the kinds tried in turn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/bas/bas_Mdb.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_References.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "brp/impl/brp_DatumInterfaceObj.h"
#include "brp/impl/brp_EdgeInterfaceObj.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_FaceInterfaceObj.h"
#include "brp/impl/brp_RefPtIntObj.h"
#include "brp/impl/brp_Utils.h"
#include "brp/impl/brp_VertexInterfaceObj.h"
#include "dtm/ftr/impl/dtmF_Dot.h"
#include "dtm/ftr/impl/dtmF_Plane.h"
#include "dtm/ftr/impl/dtmF_StLine.h"
#include "fixtures/vtp_models.h"
#include "gcu/impl/gcu_References.h"
#include "gcu_bodies.h"
#include "fixtures/part_scene.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_Dot.h"
#include "gmu/impl/gmu_Plane.h"
#include "gmu/impl/gmu_StLine.h"
#include "ipe/impl/ipe_IPIntObj.h"
#include "ref/impl/ref_Dot.h"

namespace CAE_TEST_FILE {

namespace {

// Builds one feature list with four evaluated bodies, each with its own geometry and datum store,
// and asks the gcu functions for points, lines and planes from scripting objects wrapped in
// command arguments. The fixture registers the part and the root assembly as live objects of a
// temporary model database, so an object's owner can lead back to them. Tests compute the expected
// position or direction in the body's own frame, carry it through the instance placement, and
// compare it with the reference returned. Lines and planes are also checked through the path text
// written beside them.
const std::string kPart = "mdb.models['M'].parts['P']";
const std::string kModel = "mdb.models['M']";
constexpr unsigned kInst = 3;
constexpr unsigned kCylinder = 9, kSheet = 11;
constexpr unsigned kPoint = 5, kAxis = 6, kCsys = 7, kPlane = 8;

// Compares each coordinate on its own with an absolute tolerance, so points that differ by 1e-6 or
// more in one coordinate are not near. Coordinates here reach about a hundred, which leaves ample
// room for rounding in the placement.
bool Near(const gsl_Point& a, const gsl_Point& b) {
    return std::fabs(a.X() - b.X()) < 1e-6 && std::fabs(a.Y() - b.Y()) < 1e-6 && std::fabs(a.Z() - b.Z()) < 1e-6;
}
// For unit vectors the result is 1 when they agree and -1 when they are opposed, so one number
// checks both that two directions are parallel and which way they point.
double Dot(const gsl_Vector& a, const gsl_Vector& b) {
    return a.GetX() * b.GetX() + a.GetY() * b.GetY() + a.GetZ() * b.GetZ();
}

// Each test gets a fresh list, database and set of bodies. The instance number picks the frame and
// the owner: 1000 stands for the part itself, the other ids belong to features of the list and are
// owned by the root assembly.
class GcuReferencesModel : public ::testing::Test {
protected:
    void SetUp() override {
        part_scene::StartModules();
        vtp_fixtures::Start();
        // The process id keeps test processes running at the same time from sharing a database
        // file; the removal below clears a file left by an earlier run that had the same id.
        m_Path = ::testing::TempDir() + "cae_gcu_refs_" + std::to_string(::getpid()) + ".mdb";
        std::filesystem::remove(m_Path);
        bas_Basis::Instance().SetCurrent(bas_Mdb::Create(m_Path));
        m_Part = std::make_shared<ftr_PrimaryObject>(&list);
        m_Root = std::make_shared<ftr_PrimaryObject>(&list, ftr_PrimaryObject::kRootAssemblyKind);
        m_Root->SetInstancePart(kInst, &list);
        // The names given here must match the first argument of the two brp_Owner objects below,
        // since the tests without a primary object reach the part through the owner. The database
        // has to be current before this point because Fetch works on it.
        bas_Basis::Instance().Fetch()->SetLiveObject("part", m_Part);
        bas_Basis::Instance().Fetch()->SetLiveObject("root", m_Root);
        part = brp_Owner("part", kPart, kModel);
        root = brp_Owner("root", kModel + ".rootAssembly", kModel);
        list.AddFeature(kInst)->SetName("Box-1");
        list.AddFeature(kCylinder)->SetName("Cylinder-1");
        list.AddFeature(kSheet)->SetName("Sheet-1");
        // The turn is about z, so a z direction comes out of the placement unchanged while x and y
        // directions do not. Tests that must notice a missing placement therefore need a direction
        // across z or a point.
        placement = gsl_Matrix::Translation(gsl_Vector(100, 0, 0)) *
                    gsl_Matrix::Rotation(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1), M_PI / 2);
        // Ids 1000 and 3 both get a block, 9 the cylinder and 11 the sheet. Just id 3 gets the
        // placement; the others keep the identity, so their expected values are used as they are.
        for (unsigned id : {1000u, kInst, kCylinder, kSheet}) {
            cax_BODY body = id == kCylinder ? gcu_test::CylinderBody()
                            : id == kSheet  ? gcu_test::SheetBody()
                                            : vtp_fixtures::BlockBody();
            // A fatal assertion here ends SetUp, and the test body is then skipped, so tests may
            // rely on all four bodies and their datums being present.
            ASSERT_NE(body.body, nullptr);
            std::unique_ptr<gml_GeometricModel> model = vtp_fixtures::ModelOf(body, true);
            // The plain pointer is noted before release() gives the model away in the next
            // statement; afterwards the unique_ptr is empty. Slots are 0 for 1000, 1 for 3, 2 for
            // 9 and 3 for 11.
            models[id == 1000 ? 0 : id == kInst ? 1 : id == kCylinder ? 2 : 3] = model.get();
            list.GetEvaluatedRep().SetGeom(id, new brp_EvaluatedGeom(static_cast<int>(id), model.release()));
            list.GetEvaluatedRep().SetTransform(id, id == kInst ? placement : gsl_Matrix::Identity());
            // Every store receives the same datum ids at the same local coordinates. A datum id
            // alone therefore does not tell the bodies apart; the instance in the hit record does.
            brp_EvaluatedDatum* store = brp_InstallEvaluatedDatum(list.GetEvaluatedRep(), id);
            ASSERT_NE(store, nullptr);
            ASSERT_EQ(store->CreateDatumPoint(dtu_DatumPoint(kPoint, id, gsl_Point(1, 2, 3))), 0);
            ASSERT_EQ(store->CreateDatumAxis(dtu_DatumAxis(kAxis, id, gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1))), 0);
            ASSERT_EQ(store->CreateDatumCsys(dtu_DatumCsys(kCsys, id, gsl_Point(10, 20, 30), gsl_Vector(1, 0, 0),
                                                           gsl_Vector(0, 1, 0), gsl_Vector(0, 0, 1),
                                                           dtu_CSYS_CARTESIAN)),
                      0);
            ASSERT_EQ(store->CreateDatumPlane(dtu_DatumPlane(kPlane, id, gsl_Point(0, 0, 5), gsl_Vector(1, 0, 0))), 0);
        }
    }
    // The current database is let go before its file is removed. A test may already have cleared
    // it, as the one for ownerless objects does.
    void TearDown() override {
        bas_Basis::Instance().SetCurrent(nullptr);
        std::filesystem::remove(m_Path);
    }

    // The owner of an instance's objects: the part for 1000, the root assembly otherwise.
    const brp_Owner& OwnerOf(unsigned instance) const { return instance == 1000 ? part : root; }
    // Knows just slots 0 and 1: any id other than 1000 yields the placed block's model, so the
    // cylinder and the sheet must not be looked up here.
    const gml_GeometricModel& ModelOf(unsigned instance) const { return *models[instance == 1000 ? 0 : 1]; }
    // Takes the point by value, so the transform changes a copy and the caller's point stays in
    // the body's own frame.
    gsl_Point Placed(unsigned instance, gsl_Point p) const {
        if (instance == kInst) p.Transform(placement);
        return p;
    }
    gsl_Vector Turned(unsigned instance, const gsl_Vector& v) const {
        return instance == kInst ? v.RotateAndTransform(placement) : v;
    }
    // The axis number and the origin flag matter for coordinate systems: the tests pass origin =
    // true to name the system's origin as a point, and axis = 2 to name its second axis as a line.
    static dtf_HitRecord DatumHit(dtu_DatumType type, unsigned id, unsigned instance, int axis = 0, bool origin = false) {
        dtf_HitRecord r(type, id, instance, static_cast<gdy_CsysAxisType>(axis));
        r.SetOrigin(origin);
        return r;
    }
    // The index of the first face of the instance's model of the surface type (0 none found).
    int FaceOfType(unsigned instance, int type) const {
        // Looks at indices 0 to 15 and skips those with no face. When nothing matches, the failure
        // recorded below is not fatal, so the caller goes on with face 0 and the test still ends
        // as failed.
        for (int i = 0; i < 16; ++i) {
            const gml_FaceGI* face =
                brp_GetFaceGI(&list.ConstEvaluatedRep(), brp_MakeSeqHit(brp_HitRecord::FACE, static_cast<int>(instance), i, false));
            if (face && face->Type() == type) return i;
        }
        ADD_FAILURE() << "no face of type " << type;
        return 0;
    }

    std::string m_Path;
    // Declared before the primary objects that are given its address, so these members are
    // destroyed first and the list last.
    ftr_FeatureList list;
    std::shared_ptr<ftr_PrimaryObject> m_Part, m_Root;
    brp_Owner part, root;
    gsl_Matrix placement;
    // Borrowed pointers: the models were handed to the evaluated geometry in SetUp and must not be
    // deleted through this array.
    gml_GeometricModel* models[4] = {};
};

// Every object is tried by keyword and by position, each time with and without the primary object,
// which makes 16 calls for each instance. The dynamic type tells model points from datum points,
// and the location shows that the placement was applied.
TEST_F(GcuReferencesModel, PointsFromVerticesDatumsAndInterestingPointsLieWhereTheObjectsDo) {
    for (unsigned instance : {1000u, kInst}) {
        SCOPED_TRACE(instance);
        const brp_Owner& owner = OwnerOf(instance);
        const int inst = static_cast<int>(instance);
        const gml_VertexGI* vertex =
            brp_GetVertexGI(&list.ConstEvaluatedRep(), brp_MakeSeqHit(brp_HitRecord::VERTEX, inst, 2, false));
        ASSERT_NE(vertex, nullptr);
        gsl_Point corner;
        vertex->GetCoords(corner);
        const gml_Interesting_point* ip = ModelOf(instance).FindInterestingPoint(1);
        ASSERT_NE(ip, nullptr);
        struct Case {
            const char* what;
            omu_Primitive* object;
            std::uint32_t type;
            gsl_Point at;  // in the instance's own frame
        };
        // The table keeps one object per case and each round of arguments gets its own copy, so
        // the original stays usable until the delete at the end of the case.
        const Case cases[] = {
            {"vertex", new brp_VertexInterfaceObj(owner, brp_MakeSeqHit(brp_HitRecord::VERTEX, inst, 2, false)),
             gmu_Dot::TypeId(), corner},
            {"datum point", new brp_DatumPointIntObj(owner, DatumHit(dtu_DATUM_POINT, kPoint, instance)),
             dtmF_Dot::TypeId(), gsl_Point(1, 2, 3)},
            {"csys origin", new brp_DatumPointIntObj(owner, DatumHit(dtu_DATUM_CSYS, kCsys, instance, 0, true)),
             dtmF_Dot::TypeId(), gsl_Point(10, 20, 30)},
            {"interesting point", new ipe_IPIntObj(omu_Shortcut(), owner, ipe_HitRecord(instance, 1, 1, 0.f)),
             gmu_Dot::TypeId(), ip->point},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            for (const char* keyword : {"point", ""}) {
                omu_Arguments args;
                if (*keyword)
                    args.Add(keyword, c.object->Copy());
                else
                    args.Add(c.object->Copy());
                // With the primary object and, found through the object's owner, without it.
                for (const ftr_PrimaryObject* primary : {static_cast<const ftr_PrimaryObject*>(m_Part.get()),
                                                         static_cast<const ftr_PrimaryObject*>(nullptr)}) {
                    std::unique_ptr<gsl_Dot> dot(gcu_CreateGslDot(primary, args, keyword));
                    ASSERT_NE(dot, nullptr) << keyword;
                    EXPECT_EQ(dot->DynTypeId(), c.type);
                    EXPECT_TRUE(Near(dot->GetPoint(), Placed(instance, c.at)))
                        << dot->GetPoint().X() << " " << dot->GetPoint().Y() << " " << dot->GetPoint().Z();
                }
            }
            delete c.object;
        }
    }
}

TEST_F(GcuReferencesModel, GoneEntitiesUnknownPointsAndOwnerlessObjectsGiveNoPoint) {
    // Wraps one object under the keyword "point" and returns whatever reference comes back, with
    // the unique_ptr owning it. The object is created by the caller and passed on to the
    // arguments.
    const auto dotOf = [&](omu_Primitive* object, const ftr_PrimaryObject* primary) {
        omu_Arguments args;
        args.Add("point", object);
        return std::unique_ptr<gsl_Dot>(gcu_CreateGslDot(primary, args, "point"));
    };
    // Stays valid after the database is let go further down, because the fixture still holds its
    // own shared pointer to the part.
    const ftr_PrimaryObject* primary = m_Part.get();
    // A box has 8 vertices, so index 500 finds none; the interesting point number 5000 below is
    // unknown in the same way.
    EXPECT_EQ(dotOf(new brp_VertexInterfaceObj(part, brp_MakeSeqHit(brp_HitRecord::VERTEX, 1000, 500, false)), primary),
              nullptr);
    EXPECT_EQ(dotOf(new ipe_IPIntObj(omu_Shortcut(), part, ipe_HitRecord(1000, 1, 5000, 0.f)), primary), nullptr);
    // A datum point object whose datum is an axis names no point.
    EXPECT_EQ(dotOf(new brp_DatumPointIntObj(part, DatumHit(dtu_DATUM_AXIS, kAxis, 1000)), primary), nullptr);
    // Without a primary object and without a model database the owner names no part.
    bas_Basis::Instance().SetCurrent(nullptr);
    // Vertex 2 of instance 1000 is the one the preceding test resolves without a primary object
    // while the database is current, so the difference here is the missing database.
    EXPECT_EQ(dotOf(new brp_VertexInterfaceObj(part, brp_MakeSeqHit(brp_HitRecord::VERTEX, 1000, 2, false)), nullptr),
              nullptr);
    // An edge is none of the point kinds and no coordinates.
    EXPECT_EQ(dotOf(new brp_EdgeInterfaceObj(part, brp_MakeSeqHit(brp_HitRecord::EDGE, 1000, 0, false)), primary),
              nullptr);
}

TEST_F(GcuReferencesModel, AReferencePointIsTakenAfterTheOtherKindsFailedAndTheArgumentsStayReadable) {
    omu_Arguments args;
    args.Add("point", new brp_RefPtIntObj(root, brp_RefHitRecord(41, static_cast<int>(kInst), 0.f)));
    // A second, positional argument that the point lookup has no use for; it is read back below to
    // show that the lookup left it in place.
    args.Add(new omu_PrimInt(4));
    std::unique_ptr<gsl_Dot> dot(gcu_CreateGslDot(m_Part.get(), args, "point"));
    ASSERT_NE(dot, nullptr);
    ASSERT_EQ(dot->DynTypeId(), ref_Dot::TypeId());
    EXPECT_EQ(dot->GetEntityId(), 41u);
    // Picked in an instance: it depends on the instance feature.
    ASSERT_EQ(dot->NumParentIds(), 1);
    EXPECT_EQ(dot->GetParentId(0), kInst);
    // The command's own parse reads the same arguments whole.
    args.Begin();
    omu_InterfaceObj* again = nullptr;
    int count = 0;
    EXPECT_TRUE(args.Get("", count));
    EXPECT_TRUE(args.Get("point", "ReferencePoint", again));
    EXPECT_NO_THROW(args.End());
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(count, 4);
}

// The point given to the edge object sets its sense: near the start it is forward, near the end
// backward. A side argument replaces that sense, so a backward object with SIDE1 or FACE1 still
// gives the forward line, and a forward object with SIDE2 gives the reversed one.
TEST_F(GcuReferencesModel, AnEdgeLineFollowsTheEdgeObjectsSenseUnlessASideIsGiven) {
    cmdC_WIP::Get().SetSink(nullptr);
    for (unsigned instance : {1000u, kInst}) {
        SCOPED_TRACE(instance);
        const brp_HitRecord hit = brp_MakeSeqHit(brp_HitRecord::EDGE, static_cast<int>(instance), 0, false);
        const gml_CoedgeGI* coedge = brp_GetCoedgeGI(&list.ConstEvaluatedRep(), hit);
        ASSERT_NE(coedge, nullptr);
        // Points a quarter (forward) and three quarters (backward) along the edge, owner's frame.
        gsl_Point nearStart, nearEnd;
        double t = 0;
        // The normalized parameters 0.25 and 0.75 lie clearly in different halves of the edge.
        // They are evaluated in the body's own frame and placed afterwards, since the edge object
        // is given a point in its owner's frame.
        coedge->EvaluatePositionNormParam(nearStart, t, 0.25);
        coedge->EvaluatePositionNormParam(nearEnd, t, 0.75);
        nearStart = Placed(instance, nearStart);
        nearEnd = Placed(instance, nearEnd);
        ASSERT_FALSE(brp_EdgeInterfaceObj(OwnerOf(instance), hit, nearEnd).ForwardSense());
        // Filled by the first case, which has a forward point and no side, and compared with by
        // all later ones. That case must stay first in the list; the variable is renewed for each
        // instance because the placement changes the direction.
        std::unique_ptr<gsl_StLine> forward;
        struct Case {
            bool backwardPoint;
            const char* side;  // under "side"; null for none
            bool reversed;
        };
        for (const Case& c : {Case{false, nullptr, false}, Case{true, nullptr, true}, Case{true, "SIDE1", false},
                              Case{true, "FACE1", false}, Case{false, "SIDE2", true}}) {
            SCOPED_TRACE(std::string(c.backwardPoint ? "backward " : "forward ") + (c.side ? c.side : "none"));
            omu_Arguments args;
            args.Add("edge", new brp_EdgeInterfaceObj(OwnerOf(instance), hit, c.backwardPoint ? nearEnd : nearStart));
            if (c.side) args.Add("side", new omu_PrimString(c.side));
            cow_String path;
            // The primary object is null here, so the part has to be found through the edge
            // object's owner.
            std::unique_ptr<gsl_StLine> line(gcu_CreateGslLine(nullptr, args, "edge", "side", path, true));
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->DynTypeId(), gmu_StLine::TypeId());
            if (!forward) forward.reset(line->Copy());
            EXPECT_NEAR(Dot(line->Direction(), forward->Direction()), c.reversed ? -1.0 : 1.0, 1e-9);
            const std::string text = path.CStr();
            EXPECT_NE(text.find(".edges.findAt("), std::string::npos) << text;
            // The path ends with the side that was asked for, not with the resulting direction: a
            // backward object without a side still ends in NO_SURFACE. SIDE1 is written as FACE7
            // and SIDE2 as FACE8, while FACE1 keeps its name.
            const std::string suffix = !c.side ? ",NO_SURFACE"
                                       : std::string(c.side) == "SIDE2" ? ",FACE8"
                                       : std::string(c.side) == "SIDE1" ? ",FACE7"
                                                                        : ",FACE1";
            EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix) << text;
        }
    }
}

TEST_F(GcuReferencesModel, DatumAxesAndCoordinateSystemAxesMakeDatumLines) {
    for (unsigned instance : {1000u, kInst}) {
        SCOPED_TRACE(instance);
        struct Case {
            const char* what;
            omu_Primitive* object;
            gsl_Vector direction;
        };
        // The plain axis runs along z and is untouched by the placement, so the coordinate
        // system's second axis, y, is the case that shows whether the line was turned with the
        // instance.
        const Case cases[] = {
            {"axis", new brp_DatumAxisIntObj(OwnerOf(instance), DatumHit(dtu_DATUM_AXIS, kAxis, instance)), gsl_Vector(0, 0, 1)},
            {"csys axis 2", new brp_DatumAxisIntObj(OwnerOf(instance), DatumHit(dtu_DATUM_CSYS, kCsys, instance, 2)),
             gsl_Vector(0, 1, 0)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            for (bool flip : {false, true}) {
                omu_Arguments args;
                args.Add(c.object->Copy());
                // Without the flip no side argument exists although the call names the keyword
                // "side"; a missing side must be accepted and leave the datum's own direction.
                if (flip) args.Add("side", new omu_PrimString("SIDE2"));
                cow_String path;
                std::unique_ptr<gsl_StLine> line(gcu_CreateGslLine(m_Part.get(), args, "", "side", path, true));
                ASSERT_NE(line, nullptr);
                EXPECT_EQ(line->DynTypeId(), dtmF_StLine::TypeId());
                EXPECT_NEAR(Dot(line->Direction(), Turned(instance, c.direction)), flip ? -1.0 : 1.0, 1e-9);
                EXPECT_NE(std::string(path.CStr()).find(".datums["), std::string::npos) << path.CStr();
            }
            delete c.object;
        }
    }
    // A vertex is no line.
    omu_Arguments vertex;
    vertex.Add("edge", new brp_VertexInterfaceObj(part, brp_MakeSeqHit(brp_HitRecord::VERTEX, 1000, 0, false)));
    cow_String path;
    EXPECT_EQ(gcu_CreateGslLine(m_Part.get(), vertex, "edge", "", path, false), nullptr);
}

TEST_F(GcuReferencesModel, FacePlanesAreSidedAndPlanarOnlyRefusesACylinder) {
    // A face of a solid has one side: its object's side vector does not turn the plane. The
    // sheet's face has two: an object seeing it from the back turns the plane once more.
    for (unsigned instance : {1000u, kInst, kSheet}) {
        SCOPED_TRACE(instance);
        const int inst = static_cast<int>(instance);
        // Type 1 is the surface type the test expects to yield a plane even with planes only asked
        // for; type 2 is looked up later for the cylinder's curved side.
        const int index = FaceOfType(instance, 1);
        const brp_HitRecord hit = brp_MakeSeqHit(brp_HitRecord::FACE, inst, index, false);
        const gml_FaceGI* face = brp_GetFaceGI(&list.ConstEvaluatedRep(), hit);
        ASSERT_NE(face, nullptr);
        ASSERT_EQ(face->TwoSided(), instance == kSheet);
        gsl_Vector normal;
        // Point and normal are taken in the body's own frame. The normal is turned into the
        // owner's frame here, the point is placed when the face object is built.
        const gsl_Point inside = face->GetArbitraryPointIn();
        face->EvaluateNormal(normal, inside);
        const gsl_Vector outward = Turned(instance, normal);
        const bool twoSided = instance == kSheet;
        struct Case {
            double sideVector;  // the face object's side vector along the normal (+1 / -1)
            const char* side;   // positional side; null for none
            bool reversed;      // on a two-sided face
        };
        // On the sheet a side vector of -1 and SIDE2 each reverse the plane, so both together
        // cancel: -1 with SIDE2 gives +1 again. On the blocks the side vector has no effect, so -1
        // without a side gives +1 and -1 with SIDE2 gives -1.
        for (const Case& c : {Case{1, nullptr, false}, Case{1, "SIDE2", true}, Case{-1, nullptr, true},
                              Case{-1, "SIDE2", false}}) {
            SCOPED_TRACE(std::to_string(c.sideVector) + (c.side ? c.side : " none"));
            omu_Arguments args;
            args.Add(new brp_FaceInterfaceObj(OwnerOf(instance), hit, Placed(instance, inside),
                                              gsl_Vector(outward.GetX() * c.sideVector, outward.GetY() * c.sideVector,
                                                         outward.GetZ() * c.sideVector)));
            // Given by position as the second argument, after the face, to match a call that
            // passes no keywords for either.
            if (c.side) args.Add(new omu_PrimString(c.side));
            cow_String path;
            std::unique_ptr<gsl_Plane> plane(gcu_CreateGslPlane(m_Part.get(), args, "", "", path, true, true));
            ASSERT_NE(plane, nullptr);
            EXPECT_EQ(plane->DynTypeId(), gmu_Plane::TypeId());
            const bool reversed = twoSided ? c.reversed : c.side != nullptr;
            EXPECT_NEAR(Dot(plane->Normal(), outward), reversed ? -1.0 : 1.0, 1e-9);
            EXPECT_NE(std::string(path.CStr()).find(".faces.findAt("), std::string::npos) << path.CStr();
        }
    }
    // The cylinder's side: no plane when planes only are asked for; its plane otherwise.
    const brp_HitRecord side = brp_MakeSeqHit(brp_HitRecord::FACE, static_cast<int>(kCylinder), FaceOfType(kCylinder, 2), false);
    for (bool planarOnly : {true, false}) {
        omu_Arguments args;
        args.Add("face", new brp_FaceInterfaceObj(root, side));
        cow_String path;
        std::unique_ptr<gsl_Plane> plane(gcu_CreateGslPlane(m_Part.get(), args, "face", "", path, false, planarOnly));
        // One comparison covers both rounds: with planes only the result must be null, without
        // that limit it must not be.
        EXPECT_EQ(plane == nullptr, planarOnly);
    }
}

// The datum's normal (1, 0, 0) lies across the turning axis, so the placed instance gives a
// different expected normal from the part. SIDE2 reverses it, and the reference must also remember
// which instance it came from.
TEST_F(GcuReferencesModel, ADatumPlaneMakesADatumPlaneReferenceAndOtherDatumsNone) {
    for (unsigned instance : {1000u, kInst}) {
        SCOPED_TRACE(instance);
        for (const char* side : {"SIDE1", "SIDE2"}) {
            omu_Arguments args;
            args.Add("plane", new brp_DatumPlaneIntObj(OwnerOf(instance), DatumHit(dtu_DATUM_PLANE, kPlane, instance)));
            args.Add("side", new omu_PrimString(side));
            cow_String path;
            std::unique_ptr<gsl_Plane> plane(gcu_CreateGslPlane(nullptr, args, "plane", "side", path, true, true));
            ASSERT_NE(plane, nullptr) << side;
            EXPECT_EQ(plane->DynTypeId(), dtmF_Plane::TypeId());
            EXPECT_EQ(plane->GetInstanceId(), instance);
            EXPECT_NEAR(Dot(plane->Normal(), Turned(instance, gsl_Vector(1, 0, 0))), std::string(side) == "SIDE2" ? -1.0 : 1.0,
                        1e-9);
            const std::string text = path.CStr();
            // Both possible endings are 6 characters long, which is why a fixed length can be cut
            // from the end of the path.
            EXPECT_EQ(text.substr(text.size() - 6), std::string(side) == "SIDE2" ? ",FACE8" : ",FACE7") << text;
        }
    }
    // A datum point given where a plane is asked for.
    omu_Arguments point;
    point.Add("plane", new brp_DatumPointIntObj(part, DatumHit(dtu_DATUM_POINT, kPoint, 1000)));
    cow_String path;
    // Planes only is not asked for here, so the null result comes from the datum being a point and
    // not from that limit.
    EXPECT_EQ(gcu_CreateGslPlane(m_Part.get(), point, "plane", "", path, false, false), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
