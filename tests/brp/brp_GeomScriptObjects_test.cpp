// Geometry scripting objects, the cases round the main paths: reference points and their
// repository over a moved instance, vertices' edges, a live array after the part gained faces,
// the refusals of ignored entities, the sense of an edge point at the middle, a face's normal
// off the face, the zero side vector, the side NONE, the tie of getClosest and the kernel-file
// object with a held file.
#include <sys/stat.h>

#include "aci/impl/aci_Handles.h"
#include "app/uti/uti_IOErrorException.h"
#include "brp/impl/brp_ImportHolder.h"
#include "brp/impl/brp_RefPtIntObj.h"
#include "brp_geom_script_fixture.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_SatFile.h"

namespace CAE_TEST_FILE {

namespace {

using namespace brp_geom_script;

class BrpGeomScriptObjects : public GeomScriptBase {};

TEST_F(BrpGeomScriptObjects, ReferencePointsOfAMovedInstance) {
    gml_GeometricModel* model = Put(kInst, brp_display::Box(), placement);
    ASSERT_TRUE(model->AppendRefPoint(gsl_Point(1, 2, 3), 41, 0, cow_String("RP-1"), cow_String()));
    brp_RefPtDictIntObj repository(omu_Shortcut(), root, kInst);
    EXPECT_EQ(repository.EntryCount(), 1);
    // The repository finds the point by its global coordinates (placed by the instance).
    gsl_Point global(1, 2, 3);
    global.Transform(placement);
    auto found = Call(repository, "findAt", {Tup({global.X(), global.Y(), global.Z()})});
    ASSERT_TRUE(found && found->TypeString() == "ReferencePoint") << Text(found.get());
    const std::string path = found->AsString().AsStdString();
    EXPECT_EQ(path.rfind(kModel + ".rootAssembly.instances[", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 20), ".referencePoints[41]") << path;
    EXPECT_EQ(Literals(path), (std::vector<std::string>{"M", kHostile}));
    // The part's own coordinates are not where the moved point lies; neither is empty space.
    EXPECT_EQ(Text(Call(repository, "findAt", {Tup({1, 2, 3})}).get()), "None");
    EXPECT_EQ(Text(Call(repository, "findAt", {Tup({500, 500, 500})}).get()), "None");
    // Keys: the feature id gives the point, anything else nothing; storing and deleting refused.
    std::unique_ptr<omu_Primitive> item(repository.GetItem(41));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->AsString().AsStdString(), path);
    EXPECT_EQ(repository.GetItem(42), nullptr);
    EXPECT_EQ(repository.SetItem(41, omu_PrimInt(1)), 0);
    EXPECT_EQ(repository.DeleteItem(41), 0);
    EXPECT_EQ(repository.EntryCount(), 1);
}

TEST_F(BrpGeomScriptObjects, VertexEdgesAndTheLiveIndexAfterTheModelChanged) {
    Put(1000, brp_display::Box());
    brp_VertexArrayIntObj vertices(omu_Shortcut(), part, 1000, false);
    auto v = Element(vertices, 0);
    auto edges = Call(Obj(v), "getEdges");
    const auto& e = dynamic_cast<const omu_PrimTuple&>(*edges);
    ASSERT_EQ(e.Size(), 3u) << Text(edges.get());  // a box corner: three edges, ascending
    EXPECT_LT(Num(e.Get(0)), Num(e.Get(1)));
    EXPECT_LT(Num(e.Get(1)), Num(e.Get(2)));
    // The live face array follows the part: the L-block has more faces, and "index" of each of
    // its faces is its position.
    brp_FaceArrayIntObj faces(omu_Shortcut(), part, 1000);
    ASSERT_EQ(faces.Length(), 6);
    gml_GeometricModel* grown = Put(1000, brp_display::LBlock());
    ASSERT_GT(grown->NumberOfFaces(), 6);
    EXPECT_EQ(faces.Length(), grown->NumberOfFaces());
    for (int i : {0, 6, grown->NumberOfFaces() - 1}) {
        auto face = Element(faces, i);
        EXPECT_EQ(Num(Obj(face).GetMember("index").get()), i);
        EXPECT_EQ(Num(Call(faces, "index", {face->Copy()}).get()), i);
    }
}

TEST_F(BrpGeomScriptObjects, IgnoredEntitiesRefuseTheirTopologyQueries) {
    Put(1000, brp_display::Box());
    struct Case {
        brp_HitRecord::brp_CType kind;
        const char* method;
        const char* text;
    };
    for (const Case& c : {Case{brp_HitRecord::EDGE, "getVertices", "getVertices method is not supported for IgnoredEdge"},
                          Case{brp_HitRecord::EDGE, "getFaces", "getFaces method is not supported for IgnoredEdge type"},
                          Case{brp_HitRecord::VERTEX, "getEdges", "getEdges method is not supported for IgnoredVertex type"}}) {
        std::unique_ptr<omu_Primitive> object(
            brp_MakeGeomObj(part, brp_MakeSeqHit(c.kind, 1000, 0, true), gsl_Point(0, 0, 0), gsl_Vector(0, 0, 0)));
        ASSERT_TRUE(object);
        EXPECT_EQ(object->TypeString(), c.kind == brp_HitRecord::EDGE ? "IgnoredEdge" : "IgnoredVertex");
        try {
            Call(Obj(object), c.method);
            ADD_FAILURE() << c.method;
        } catch (const nex_TextException& e) {
            EXPECT_EQ(e.Text().AsStdString(), c.text);
        }
    }
}

TEST_F(BrpGeomScriptObjects, EdgeSenseAtTheMiddleIsAmbiguous) {
    gml_GeometricModel* model = Put(1000, brp_display::Box());
    const gml_CoedgeGI& coedge = *model->GetCoedge(model->EdgeToCoedge(1u));
    for (const auto& [s, warned] : std::vector<std::pair<double, bool>>{{0.5, true}, {0.5000005, true}, {0.25, false}}) {
        gsl_Point at;
        double t = 0;
        coedge.EvaluatePositionNormParam(at, t, s);
        m_Sink.events.clear();
        brp_EdgeInterfaceObj edge(part, brp_MakeSeqHit(brp_HitRecord::EDGE, 1000, 0, false), at);
        const bool forward = edge.ForwardSense();
        if (warned) {
            EXPECT_TRUE(forward) << s;
            EXPECT_EQ(m_Sink.Of(cmdC_WIPEvent::kWarning),
                      (std::vector<std::string>{"The given edge indicative point is at the center of the edge.\n"
                                                "The implied edge sense will be ambiguous for some feature operations."}))
                << s;
        } else {
            EXPECT_TRUE(m_Sink.Of(cmdC_WIPEvent::kWarning).empty()) << s;
        }
    }
}

TEST_F(BrpGeomScriptObjects, FaceNormalSideVectorAndSides) {
    Put(1000, brp_display::Box());
    brp_FaceArrayIntObj faces(omu_Shortcut(), part, 1000);
    auto top = Call(faces, "findAt", {Tup({5, 5, 10})});
    ASSERT_TRUE(top && top->TypeString() == "Face");
    // On the face: the normal; a point whose projection misses the face: the raise.
    auto n = Call(Obj(top), "getNormal", {}, {{"point", Tup({5, 5, 12})}});
    EXPECT_NEAR(Len3(n.get()), 1.0, 1e-9);
    try {
        Call(Obj(top), "getNormal", {}, {{"point", Tup({50, 50, 10})}});
        ADD_FAILURE() << "a point off the face";
    } catch (const nex_TextException& e) {
        EXPECT_EQ(e.Text().AsStdString(), "Given point cannot be projected to lie on the face.");
    }
    // A zero side vector: the coordinate form writes the point only, the sense is forward.
    const int index = static_cast<int>(Num(Obj(top).GetMember("index").get()));
    brp_FaceInterfaceObj zero(part, brp_MakeSeqHit(brp_HitRecord::FACE, 1000, index, false), gsl_Point(5, 5, 10),
                              gsl_Vector(0, 0, 0));
    EXPECT_EQ(zero.FullRepr().AsStdString(), kPart + ".faces.findAt((5.0, 5.0, 10.0),)");
    EXPECT_TRUE(zero.ForwardSense());
    // The side NONE asks the mesh layer for both sides, as BOTH_SIDES does.
    static std::vector<std::pair<int, bool>> asked;
    asked.clear();
    const brp_FaceMeshQuery old = brp_GetFaceMeshQuery();
    brp_SetFaceMeshQuery([](const brp_Owner&, unsigned, int, int side, bool nodes) -> omu_Primitive* {
        asked.emplace_back(side, nodes);
        return nullptr;
    });
    Call(Obj(top), "getElementFaces", {}, {{"faceSide", new omu_PrimString("NONE")}});
    Call(Obj(top), "getElementFaces", {}, {{"faceSide", new omu_PrimString("BOTH_SIDES")}});
    Call(Obj(top), "getNodes", {}, {{"faceSide", new omu_PrimString("SIDE1")}});
    Call(Obj(top), "getNodes");
    brp_SetFaceMeshQuery(old);
    EXPECT_EQ(asked, (std::vector<std::pair<int, bool>>{{116, false}, {116, false}, {106, true}, {116, true}}));
}

TEST_F(BrpGeomScriptObjects, ClosestOfTwoAtEqualDistanceIsTheOneEnteredFirst) {
    Put(1000, brp_display::Box());
    brp_FaceArrayIntObj faces(omu_Shortcut(), part, 1000);
    auto top = Call(faces, "findAt", {Tup({5, 5, 10})});
    auto front = Call(faces, "findAt", {Tup({5, 0, 5})});
    const int t = static_cast<int>(Num(Obj(top).GetMember("index").get()));
    const int f = static_cast<int>(Num(Obj(front).GetMember("index").get()));
    ASSERT_NE(t, f);
    // (5, -1, 11) lies sqrt(2) from both faces, at their common edge.
    for (const auto& order : {std::vector<int>{t, f}, std::vector<int>{f, t}}) {
        brp_FaceArrayIntObj two(part, Ids(1000, order));
        auto* points = new omu_PrimTuple(0);
        points->Append(Tup({5, -1, 11}));
        auto closest = Call(two, "getClosest", {points}, {{"searchTolerance", new omu_PrimFloat(3.0)}});
        const auto& d = dynamic_cast<const omu_PrimDictionary&>(*closest);
        ASSERT_NE(d.Get("0"), nullptr);
        const auto& pair = dynamic_cast<const omu_PrimTuple&>(*d.Get("0"));
        EXPECT_EQ(Num(dynamic_cast<const omu_InterfaceObj&>(*pair.Get(0)).GetMember("index").get()), order[0]);
        EXPECT_EQ(Text(pair.Get(1)), "(5.0, 0.0, 10.0)");
    }
}

TEST_F(BrpGeomScriptObjects, KernelFileWithAHeldFile) {
    vtp_fixtures::Start();
    const std::string dir = ::testing::TempDir() + "cae_brp_acis_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A kernel file of one body, held as the file being imported.
    const std::string source = dir + "/cube.sat";
    {
        std::unique_ptr<gml_GeometricModel> cube = vtp_fixtures::ModelOf(brp_script::UnitCube(true), true);
        ASSERT_TRUE(cube);
        gml_SatFile out(cow_String(source), cow_String("export"));
        cax_ENTITY_LIST bodies = cax_CreateEntityList(1);
        bodies.items[0] = CaxEntity(cube->GetCaxBody()).entity;
        out.SetBodies(bodies);
        ASSERT_TRUE(out.WriteBodies(omu_Varray<gsl_Matrix*>()));
        cax_ClearEntityList(&bodies);
    }
    brp_ImportHolder& holder = omi_Singleton<brp_ImportHolder>::Instance();
    holder.SetFile(cow_String(source), cow_String("sat"));
    ASSERT_TRUE(holder.ReadBodies(false));
    brp_AcisIntObj acis(cow_String("mdb.acis"));
    EXPECT_EQ(Num(acis.GetMember("numberOfParts").get()), 1);
    // Written whole, at the version asked for.
    const std::string target = dir + "/out.sat";
    Call(acis, "writeAcisFile", {new omu_PrimString(target), new omu_PrimFloat(7.5)});
    EXPECT_TRUE(std::filesystem::exists(target));
    gml_SatFile back(cow_String(target), cow_String("import"));
    EXPECT_TRUE(back.ReadBodies(false));
    EXPECT_EQ(back.NumBodies(), 1);
    // A write that fails (a folder named as the file) raises and leaves nothing beside it.
    const std::string folder = dir + "/folder.sat";
    std::filesystem::create_directories(folder);
    EXPECT_THROW(Call(acis, "writeAcisFile", {new omu_PrimString(folder)}), uti_IOErrorException);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) entries += entry.path().filename().string().find(".part") == std::string::npos;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    EXPECT_EQ(entries, 3u);  // the source, the written file and the folder
    holder.Clear();
    EXPECT_EQ(Num(acis.GetMember("numberOfParts").get()), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace CAE_TEST_FILE
