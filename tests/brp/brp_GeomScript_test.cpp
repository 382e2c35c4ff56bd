// Geometry scripting objects driven through their described tables: script paths in each journal
// form (hostile instance names read back unchanged), sequences, the element objects' queries and
// the searches, over a part and an assembly instance placed by a translation and a rotation.
#include "app/gdy/gdy_CompositeHit.h"
#include "brp_geom_script_fixture.h"

namespace CAE_TEST_FILE {

namespace {

using namespace brp_geom_script;

// Adds no state of its own, so the shared tools the tests lean on, such as Put, part, root and
// m_Sink, come from the base fixture and the brp_geom_script namespace. The separate name gives
// these cases their own suite.
class BrpGeomScript : public GeomScriptBase {};

// --- paths -----------------------------------------------------------------------------------

TEST_F(BrpGeomScript, SinglePathsInEveryFormKeepHostileNamesOneLiteral) {
    Put(1000, brp_display::Box());
    Put(kInst, brp_display::Box(), placement);
    // One hit record is written twice below: without a point the object can only name its index,
    // with a point it writes the coordinates. That second result holds for form 0, the one
    // expected to be in force when the test begins.
    const brp_HitRecord v3 = brp_MakeSeqHit(brp_HitRecord::VERTEX, 1000, 3, false);
    EXPECT_EQ(brp_VertexInterfaceObj(part, v3).FullRepr().AsStdString(), kPart + ".vertices[3]");  // no point: index
    EXPECT_EQ(brp_VertexInterfaceObj(part, v3, gsl_Point(1, 2, 3)).FullRepr().AsStdString(),
              kPart + ".vertices.findAt((1.0, 2.0, 3.0),)");
    sesC_JournalOptions::SetRecoverGeometry(1);
    EXPECT_EQ(brp_VertexInterfaceObj(part, v3, gsl_Point(1, 2, 3)).FullRepr().AsStdString(), kPart + ".vertices[3]");
    // The hits in this loop carry no point, so even form 0, which prefers coordinates, has to fall
    // back to the index. The expected endings are therefore the same for all three forms.
    for (int form : {0, 1, 2}) {
        sesC_JournalOptions::SetRecoverGeometry(form);
        const brp_HitRecord hit = brp_MakeSeqHit(brp_HitRecord::VERTEX, kInst, 2, false);
        const std::string vertex = brp_VertexInterfaceObj(root, hit).FullRepr().AsStdString();
        EXPECT_EQ(vertex.rfind(kModel + ".rootAssembly.instances[", 0), 0u) << vertex;
        EXPECT_EQ(vertex.substr(vertex.size() - 12), ".vertices[2]");
        // Exactly two literals may come out of the path, the model name and the instance name. A
        // quote or line break in the name that was written unescaped would end its literal early
        // and change this list.
        EXPECT_EQ(Literals(vertex), (std::vector<std::string>{"M", kHostile}));
        const std::string cell = brp_CellInterfaceObj(root, brp_MakeSeqHit(brp_HitRecord::CELL, kInst, 0, false)).FullRepr().AsStdString();
        EXPECT_EQ(cell.substr(cell.size() - 9), ".cells[0]");
        brp_FaceArrayIntObj faces(omu_Shortcut(), root, static_cast<int>(kInst));
        const std::string path = faces.FullRepr().AsStdString();
        EXPECT_EQ(Literals(path), (std::vector<std::string>{"M", kHostile})) << path;
        EXPECT_EQ(path.substr(path.size() - 6), ".faces");
        brp_EdgeArrayIntObj partEdges(omu_Shortcut(), part, 1000, false);
        EXPECT_EQ(partEdges.FullRepr().AsStdString(), kPart + ".edges");
        std::unique_ptr<omu_Primitive> some(faces.Slice(0, 2));
        const std::string text = some->AsString().AsStdString();
        // The text of a slice may hold further string literals, as the mask form does, so the
        // instance name is searched for here instead of comparing the whole list as above.
        const std::vector<std::string> names = Literals(text);
        EXPECT_NE(std::find(names.begin(), names.end(), kHostile), names.end()) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos);  // the line break stays escaped
    }
}

TEST_F(BrpGeomScript, SequenceTextsByForm) {
    // 22 by 22 squares have 23 * 23 = 529 corners, enough to cross the limit of 254 elements per
    // findAt call twice.
    Put(1000, brp_display::Sheet(22, 22));  // 529 vertices
    brp_VertexArrayIntObj all(omu_Shortcut(), part, 1000, false);
    ASSERT_EQ(all.Length(), 529);
    const auto calls = [](const std::string& t, const std::string& what) {
        int n = 0;
        for (std::size_t p = t.find(what); p != std::string::npos; p = t.find(what, p + 1)) ++n;
        return n;
    };
    // A findAt call takes at most 254 elements and further calls are joined by "+". So 254 gives
    // one call, 255 spills a single element into a second, and 508 = 2 * 254 still fits in two. No
    // form is set before this, so the loop relies on the coordinate form being in force.
    for (const auto& [count, chunks] : std::vector<std::pair<int, int>>{{254, 1}, {255, 2}, {508, 2}}) {
        std::unique_ptr<omu_Primitive> s(all.Slice(0, count));
        const std::string t = s->AsString().AsStdString();
        EXPECT_EQ(calls(t, ".findAt("), chunks) << count;
        EXPECT_EQ(calls(t, "+"), chunks - 1) << count;
        // The searched text includes the comma after the element, so the last element of each call
        // must be followed by one too; otherwise the count would fall short by one per call.
        EXPECT_EQ(calls(t, "),),"), count) << count;  // one ((x, y, z),) per element
    }
    sesC_JournalOptions::SetRecoverGeometry(1);
    // Index slices are half-open: the run 0, 1, 2 becomes [0:3] and the lone 5 becomes [5:6].
    EXPECT_EQ(brp_VertexArrayIntObj(part, Ids(1000, {0, 1, 2, 5}), false).FullRepr().AsStdString(),
              kPart + ".vertices[0:3]+" + kPart + ".vertices[5:6]");
    // Order matters more than compactness: 2 followed by 1 is not an ascending run, so it stays
    // two slices in the order given and is not merged into [1:3].
    EXPECT_EQ(brp_VertexArrayIntObj(part, Ids(1000, {2, 1}), false).FullRepr().AsStdString(),
              kPart + ".vertices[2:3]+" + kPart + ".vertices[1:2]");
    sesC_JournalOptions::SetRecoverGeometry(2);
    EXPECT_EQ(brp_VertexArrayIntObj(part, Ids(1000, {}), false).FullRepr().AsStdString(), kPart + ".vertices[0:0]");
    // An array that stands for all vertices of the part prints its bare path in every form. The
    // loop also leaves form 2 set, and the mask checks after it depend on that, so keep 2 as the
    // last value.
    for (int form : {0, 1, 2}) {
        sesC_JournalOptions::SetRecoverGeometry(form);
        EXPECT_EQ(all.FullRepr().AsStdString(), kPart + ".vertices");
    }
    // The mask read back gives the same vertices.
    brp_VertexArrayIntObj picked(part, Ids(1000, {0, 3, 40, 300}), false);
    const std::string mask = picked.FullRepr().AsStdString();
    const std::size_t at = mask.find("mask=");
    ASSERT_NE(at, std::string::npos) << mask;
    // Cutting the text at "mask=" first keeps the model and part names, which are literals as
    // well, out of the strings handed back to getSequenceFromMask.
    std::vector<std::string> strings = Literals(mask.substr(at));
    auto* tuple = new omu_PrimTuple(0);
    for (const auto& s : strings) tuple->Append(new omu_PrimString(s));
    auto back = Call(all, "getSequenceFromMask", {tuple});
    const auto& seq = dynamic_cast<const brp_GeomSeqIntObj&>(*back);
    ASSERT_EQ(seq.Length(), 4);
    // All ids belong to one instance, hence entry 0. The third id is 40 as in the list 0, 3, 40,
    // 300, so the round trip keeps zero-based indices and their ascending order.
    EXPECT_EQ(seq.Ids().Entry(0).Ids()[2], 40);
    EXPECT_NE(seq.FullRepr().AsStdString().find(".getSequenceFromMask("), std::string::npos);
    // No bit set: empty, printing its array path + the call text.
    auto none = Call(all, "getSequenceFromMask", {[] { auto* t = new omu_PrimTuple(0); t->Append(new omu_PrimString("#0")); return t; }()});
    EXPECT_EQ(dynamic_cast<const brp_GeomSeqIntObj&>(*none).Length(), 0);
    EXPECT_EQ(none->AsString().AsStdString().rfind(kPart + ".vertices.getSequenceFromMask(", 0), 0u) << Text(none.get());
}

TEST_F(BrpGeomScript, FindAtTextAndLiveIndex) {
    gml_GeometricModel* model = Put(1000, brp_display::Box());
    brp_FaceArrayIntObj faces(omu_Shortcut(), part, 1000);
    // The point is wrapped in a further tuple, which makes findAt answer with a sequence even for
    // a single hit. A bare point, as used further down, gives the element object itself.
    auto found = Call(faces, "findAt", {[&] { auto* t = new omu_PrimTuple(0); t->Append(Tup({5, 5, 10})); return t; }()});
    const auto& seq = dynamic_cast<const brp_GeomSeqIntObj&>(*found);
    ASSERT_EQ(seq.Length(), 1);
    EXPECT_EQ(seq.FullRepr().AsStdString(), kPart + ".faces.findAt(((5.0, 5.0, 10.0),))");
    sesC_JournalOptions::SetRecoverGeometry(1);
    const int top = seq.Ids().Entry(0).Ids()[0];
    // The same sequence object printed coordinates a moment ago, so the form is looked up when the
    // text is made and not when the object is created. One face is still written as a slice: index
    // 2 would give [2:3].
    EXPECT_EQ(seq.FullRepr().AsStdString(), kPart + ".faces[" + std::to_string(top) + ":" + std::to_string(top + 1) + "]");
    // The single form gives an object; "index" finds it in the live array.
    sesC_JournalOptions::SetRecoverGeometry(0);
    auto face = Call(faces, "findAt", {Tup({5, 5, 10})});
    ASSERT_TRUE(face && face->TypeString() == "Face") << Text(face.get());
    // A copy is passed because face is read again below for pointOn.
    auto position = Call(faces, "index", {face->Copy()});
    EXPECT_EQ(Num(position.get()), top);
    auto pointOn = Obj(face).GetMember("pointOn");
    EXPECT_EQ(dynamic_cast<const omu_PrimTuple&>(*pointOn).Size(), 1u);
    EXPECT_EQ(model->NumberOfFaces(), faces.Length());
}

// --- members, indexing and errors ---------------------------------------------------------------

TEST_F(BrpGeomScript, MembersIndexingAndReportedErrors) {
    Put(1000, brp_display::Box());
    Put(kInst, brp_display::Box(), placement);
    brp_VertexArrayIntObj partVertices(omu_Shortcut(), part, 1000, false);
    brp_VertexArrayIntObj instVertices(omu_Shortcut(), root, static_cast<int>(kInst), false);
    auto v = Element(partVertices, 2);
    EXPECT_EQ(Text(Obj(v).GetMember("instanceName").get()), "None");
    EXPECT_EQ(Num(Obj(v).GetMember("index").get()), 2);
    auto w = Element(instVertices, 1);
    const auto* name = dynamic_cast<const omu_PrimString*>(Obj(w).GetMember("instanceName").get());
    auto nameValue = Obj(w).GetMember("instanceName");
    EXPECT_EQ(dynamic_cast<const omu_PrimString&>(*nameValue).Value(), kHostile);
    (void)name;
    // pointOn in the assembly's frame: every vertex of the moved box lies at x >= 90.
    auto p = Obj(w).GetMember("pointOn");
    const auto& xyz = dynamic_cast<const omu_PrimTuple&>(*dynamic_cast<const omu_PrimTuple&>(*p).Get(0));
    // The small allowance absorbs rounding from the placement for a vertex that lies right on the
    // bound.
    EXPECT_GE(Num(xyz.Get(0)), 90 - 1e-9);

    // With this variable set, fetching a single element posts the warning "skip" while taking a
    // slice posts none, so two fetches and one slice give two warnings. The environment belongs to
    // the whole process, so the variable has to be unset again or later tests would collect these
    // warnings too.
    setenv("CONVERT_ID", "1", 1);
    m_Sink.events.clear();
    Element(partVertices, 0);
    Element(partVertices, 1);
    std::unique_ptr<omu_Primitive>(partVertices.Slice(0, 3));
    EXPECT_EQ(m_Sink.Of(cmdC_WIPEvent::kWarning), (std::vector<std::string>{"skip", "skip"}));
    unsetenv("CONVERT_ID");

    // Concatenation: kinds, owners, ignored flags.
    brp_EdgeArrayIntObj edges(omu_Shortcut(), part, 1000, false);
    brp_EdgeArrayIntObj ignoredEdges(part, Ids(1000, {}), true);
    brp_FaceArrayIntObj faces(omu_Shortcut(), part, 1000);
    brp_EdgeArrayIntObj rootEdges(omu_Shortcut(), root, static_cast<int>(kInst), false);
    m_Sink.events.clear();
    // Concat does not throw on a mismatch. It returns null and reports an error, with one text for
    // different kinds and another for different parents, so a caller has to check the result.
    EXPECT_EQ(edges.Concat(faces), nullptr);
    EXPECT_EQ(edges.Concat(rootEdges), nullptr);
    EXPECT_EQ(m_Sink.Of(cmdC_WIPEvent::kError),
              (std::vector<std::string>{"Geometry sequences of different types cannot be concatenated",
                                        "Geometry sequences with different parents cannot be concatenated"}));
    // Joining a normal sequence with an ignored one is allowed, and the result counts as not
    // ignored.
    std::unique_ptr<omu_Primitive> joined(edges.Concat(ignoredEdges));
    ASSERT_TRUE(joined);
    EXPECT_FALSE(dynamic_cast<const brp_GeomSeqIntObj&>(*joined).Ignored());
    // "index": a missing argument and an entity not in the sequence report and give nothing.
    brp_VertexArrayIntObj few(part, Ids(1000, {0, 1}), false);
    m_Sink.events.clear();
    // Both calls return null, so only the reported texts tell the two cases apart. Vertex 5 exists
    // in the part but lies outside the sequence, which holds just 0 and 1.
    EXPECT_EQ(Call(few, "index"), nullptr);
    EXPECT_EQ(Call(few, "index", {Element(partVertices, 5).release()}), nullptr);
    EXPECT_EQ(m_Sink.Of(cmdC_WIPEvent::kError),
              (std::vector<std::string>{"Argument should be a vertex, edge, face or cell", "Index does not exist"}));
    // A deleted instance feature: the array path is refused.
    m_List.Delete(kInst);
    // The array was created while the instance feature still existed. The refusal shows that the
    // path is worked out at the time of the call and not stored at construction.
    EXPECT_THROW(instVertices.ArrayPath(static_cast<int>(kInst)), omu_AccessErrorException);
    brp_VertexArrayIntObj twoInstances(root, [] {
        omu_ListArrayInt ids;
        ids.Append(omu_IntAndArrayInt(1000, cow_List<int>()));
        ids.Append(omu_IntAndArrayInt(8, cow_List<int>()));
        return ids;
    }(), false);
    // A sequence over two instances has no single array path, so asking for one without naming an
    // instance raises.
    EXPECT_THROW(twoInstances.ArrayPath(-1), omu_AccessErrorException);
}

// One hit per instance, of the sequence's kind and the given side, holding entity numbers.
TEST_F(BrpGeomScript, SequenceAsAHitSet) {
    Put(1000, brp_display::Box());
    omu_ListArrayInt ids = Ids(1000, {0, 4});
    ids.Append(omu_IntAndArrayInt(static_cast<int>(kInst), cow_List<int>{2}));
    brp_FaceArrayIntObj faces(root, ids);
    gdy_CompositeHitSet hits;
    faces.GetCompositeHits(hits, gdy_SURF_SIDE2);
    ASSERT_EQ(hits.NumCompositeHits(), 2);
    struct Want { unsigned instance; std::vector<int> numbers; };
    // Sequences count entities from zero and hits from one: indices 0 and 4 become numbers 1 and
    // 5, and index 2 becomes 3. The hits follow the order of the sequence's entries.
    const Want want[] = {{1000, {1, 5}}, {kInst, {3}}};
    for (int h = 0; h < 2; ++h) {
        const gdy_CompositeHit& hit = *hits.GetNthHit(h);
        EXPECT_EQ(hit.InstanceId(), want[h].instance) << h;
        EXPECT_EQ(hit.SurfType(), gdy_SURF_SIDE2) << h;
        EXPECT_EQ(hit.Context().compHitCode, brp_HitRecord::CodeOfType(brp_HitRecord::FACE)) << h;
        cow_List<int> got;
        hit.GetIndices(got);
        std::vector<int> numbers;
        for (int i = 0; i < got.Size(); ++i) numbers.push_back(got[i]);
        EXPECT_EQ(numbers, want[h].numbers) << h;
    }
    gdy_CompositeHitSet none;
    // An empty entry list yields no hit at all, not a hit without indices.
    brp_EdgeArrayIntObj(part, Ids(1000, {}), false).GetCompositeHits(none, gdy_SURF_NONE);
    EXPECT_EQ(none.NumCompositeHits(), 0);
}

TEST_F(BrpGeomScript, GoneEntitiesRaiseWithTheirNumber) {
    Put(1000, brp_display::Box());
    // Explicit ids stay fixed when the model is replaced, unlike a live array, which would simply
    // shrink. The face object has to be taken before the swap, because afterwards fetching it
    // raises.
    brp_FaceArrayIntObj explicitFaces(part, Ids(1000, {0, 5}));
    auto face = Element(explicitFaces, 1);
    Put(1000, brp_display::Sheet(1, 1));  // one face now: face 6 is gone
    for (const char* member : {"pointOn"}) {
        try {
            Obj(face).GetMember(member);
            ADD_FAILURE() << member;
        } catch (const omu_IndexErrorException& e) {
            // The message counts from one, so the missing index 5 is reported as 6.
            EXPECT_EQ(e.AsString().AsStdString().find("6") != std::string::npos, true) << e.AsString().AsStdString();
        }
    }
    EXPECT_THROW(Call(Obj(face), "getEdges"), omu_IndexErrorException);
    EXPECT_THROW(Call(Obj(face), "getSize"), omu_IndexErrorException);
    EXPECT_THROW(Element(explicitFaces, 1), omu_IndexErrorException);
    // Index 0 still exists in the sheet, but one missing face is enough to make the whole call
    // raise; no partial list comes back.
    EXPECT_THROW(std::unique_ptr<omu_Primitive>(explicitFaces.PointsOn()), omu_IndexErrorException);
    // pointsOn of an empty sequence: an empty tuple.
    std::unique_ptr<omu_Primitive> none(brp_FaceArrayIntObj(part, Ids(1000, {})).PointsOn());
    EXPECT_EQ(Text(none.get()), "()");
}

// --- queries -------------------------------------------------------------------------------------

TEST_F(BrpGeomScript, EdgeAndFaceQueriesOnACylinder) {
    vtp_fixtures::Start();
    gml_GeometricModel* model = Put(1000, vtp_fixtures::ModelOf(brp_script::Cylinder(), true));
    Put(kInst, vtp_fixtures::ModelOf(brp_script::Cylinder(), true), placement);
    ASSERT_TRUE(model);
    brp_EdgeArrayIntObj edges(omu_Shortcut(), part, 1000, false);
    brp_EdgeArrayIntObj instEdges(omu_Shortcut(), root, static_cast<int>(kInst), false);
    int circles = 0, lines = 0;
    for (int i = 0; i < edges.Length(); ++i) {
        auto e = Element(edges, i);
        m_Sink.events.clear();
        // A null radius is the test for a straight edge in this loop. Clearing the sink just
        // before ties the error checked in the else branch to this edge, and shows that getFaces
        // reports none of its own.
        auto r = Call(Obj(e), "getRadius");
        auto faces = Call(Obj(e), "getFaces");
        if (r) {
            ++circles;
            EXPECT_NEAR(Num(r.get()), 2.0, 1e-9);
            auto c = Call(Obj(e), "getCurvature", {new omu_PrimFloat(0.3)});
            const auto& d = dynamic_cast<const omu_PrimDictionary&>(*c);
            EXPECT_NEAR(Num(d.Get("radius")), 2.0, 1e-6);
            // The length of the curvature vector is one over the radius, 1 / 2 = 0.5. Placing the
            // instance moves the evaluation point but leaves that length alone, as the instance
            // check below confirms.
            EXPECT_NEAR(Len3(d.Get("curvature")), 0.5, 1e-6);
            auto ci = Call(Obj(Element(instEdges, i)), "getCurvature", {new omu_PrimFloat(0.3)});
            const auto& di = dynamic_cast<const omu_PrimDictionary&>(*ci);
            const auto& at = dynamic_cast<const omu_PrimTuple&>(*di.Get("evaluationPoint"));
            EXPECT_GT(Num(at.Get(0)), 90.0);  // in the assembly's frame
            EXPECT_NEAR(Len3(di.Get("curvature")), 0.5, 1e-6);
            auto size = Call(Obj(e), "getSize", {}, {{"printResults", new omu_PrimBool(false)}});
            // The edge is a full circle of radius 2, so its length is 2 * pi * 2 = 4 * pi. With
            // printResults false the value is still returned and only the message is left out; by
            // default one message is posted, as checked at the end of the loop.
            EXPECT_NEAR(Num(size.get()), 4 * M_PI, 1e-6);
            EXPECT_TRUE(m_Sink.Of(cmdC_WIPEvent::kVerbose).empty());
            // Each circular edge bounds two faces, and their indices come back in ascending order.
            const auto& f = dynamic_cast<const omu_PrimTuple&>(*faces);
            ASSERT_EQ(f.Size(), 2u);
            EXPECT_LT(Num(f.Get(0)), Num(f.Get(1)));
        } else {
            EXPECT_EQ(m_Sink.Of(cmdC_WIPEvent::kError), (std::vector<std::string>{"Edge is not circular"}));
            ++lines;
            try {
                Call(Obj(e), "getCurvature", {new omu_PrimFloat(0.5)});
                ADD_FAILURE() << "straight edge";
            } catch (const nex_TextException& ex) {
                EXPECT_EQ(ex.Text().AsStdString(), "Radius of curvature is not defined for a straight edge");
            }
        }
        m_Sink.events.clear();
        auto shown = Call(Obj(e), "getSize");
        ASSERT_EQ(m_Sink.Of(cmdC_WIPEvent::kVerbose).size(), 1u);
        EXPECT_EQ(m_Sink.Of(cmdC_WIPEvent::kVerbose)[0].rfind("Length of edge = ", 0), 0u);
    }
    EXPECT_EQ(circles, 2);
    // A straight edge (of a box) has no radius of curvature, by parameter or by point.
    Put(8, brp_display::Box());
    // The cylinder loop does not require that a straight edge turned up. This box edge makes sure
    // the refusal is exercised in any case, both by parameter and by point.
    brp_EdgeArrayIntObj boxEdges(omu_Shortcut(), part, 8, false);
    auto straight = Element(boxEdges, 0);
    EXPECT_THROW(Call(Obj(straight), "getCurvature", {new omu_PrimFloat(0.5)}), nex_TextException);
    EXPECT_THROW(Call(Obj(straight), "getCurvature", {}, {{"point", Tup({0, 0, 0})}}), nex_TextException);
    (void)lines;

    brp_FaceArrayIntObj faces(omu_Shortcut(), part, 1000);
    int cylinders = 0, planes = 0;
    for (int i = 0; i < faces.Length(); ++i) {
        auto f = Element(faces, i);
        m_Sink.events.clear();
        auto r = Call(Obj(f), "getRadius");
        // Surface parameters are normalised to 0 through 1. Both ends are valid, as the call with
        // 0 and 1 below shows, and values just outside raise. The cylindrical face is the telling
        // case, since a planar one raises the same exception type for valid parameters too.
        EXPECT_THROW(Call(Obj(f), "getCurvature", {}, {{"uParam", new omu_PrimFloat(-0.1)}, {"vParam", new omu_PrimFloat(0.5)}}),
                     nex_TextException);
        EXPECT_THROW(Call(Obj(f), "getCurvature", {}, {{"uParam", new omu_PrimFloat(1.1)}, {"vParam", new omu_PrimFloat(0.5)}}),
                     nex_TextException);
        auto centroid = Call(Obj(f), "getCentroid");
        EXPECT_EQ(dynamic_cast<const omu_PrimTuple&>(*centroid).Size(), 1u);
        if (r) {
            ++cylinders;
            EXPECT_NEAR(Num(r.get()), 2.0, 1e-9);
            auto c = Call(Obj(f), "getCurvature", {}, {{"uParam", new omu_PrimFloat(0)}, {"vParam", new omu_PrimFloat(1)}});
            const auto& d = dynamic_cast<const omu_PrimDictionary&>(*c);
            // Which of the two principal curvatures comes first, and with what sign, is left open,
            // so magnitudes are sorted. Around a cylinder of radius 2 it is 1 / 2 = 0.5 and along
            // the axis 0, which makes their product, the Gaussian curvature, 0.
            const double k1 = std::fabs(Num(d.Get("curvature1"))), k2 = std::fabs(Num(d.Get("curvature2")));
            EXPECT_NEAR(std::max(k1, k2), 0.5, 1e-6);
            EXPECT_NEAR(std::min(k1, k2), 0.0, 1e-9);
            EXPECT_NEAR(Num(d.Get("gaussianCurvature")), 0.0, 1e-9);
            auto n = Call(Obj(f), "getNormal", {}, {{"point", Tup({2, 0, 2.5})}});
            EXPECT_NEAR(Len3(n.get()), 1.0, 1e-6);
        } else {
            ++planes;
            EXPECT_EQ(m_Sink.Of(cmdC_WIPEvent::kError), (std::vector<std::string>{"Face is not cylindrical"}));
            try {
                Call(Obj(f), "getCurvature", {}, {{"uParam", new omu_PrimFloat(0.5)}, {"vParam", new omu_PrimFloat(0.5)}});
                ADD_FAILURE();
            } catch (const nex_TextException& ex) {
                EXPECT_EQ(ex.Text().AsStdString(), "Given face is planar.");
            }
        }
    }
    EXPECT_EQ(cylinders, 1);
    EXPECT_EQ(planes, 2);
}

TEST_F(BrpGeomScript, CellSizeFacesAndVertexEdges) {
    vtp_fixtures::Start();
    Put(1000, vtp_fixtures::ModelOf(brp_script::UnitCube(true), true));
    Put(kInst, vtp_fixtures::ModelOf(brp_script::UnitCube(false), true), placement);
    brp_GeomSeqIntObj cells(omu_Shortcut(), part, 1000, brp_HitRecord::CELL, false);
    ASSERT_EQ(cells.Length(), 1);
    auto cell = Element(cells, 0);
    m_Sink.events.clear();
    auto size = Call(Obj(cell), "getSize");
    EXPECT_NEAR(Num(size.get()), 1.0, 0.01);
    ASSERT_EQ(m_Sink.Of(cmdC_WIPEvent::kVerbose).size(), 1u);
    EXPECT_EQ(m_Sink.Of(cmdC_WIPEvent::kVerbose)[0].rfind("Volume of cell = ", 0), 0u);
    double volume = 0, x = 0, y = 0, z = 0;
    // The scan returns 4 only when the wording matches and all four numbers are read, so it checks
    // the layout of the message along with its values. White space in the pattern matches any run
    // of white space.
    ASSERT_EQ(std::sscanf(m_Sink.Of(cmdC_WIPEvent::kVerbose)[0].c_str(), "Volume of cell = %lf\nCentroid: %lf, %lf, %lf",
                          &volume, &x, &y, &z), 4)
        << m_Sink.Of(cmdC_WIPEvent::kVerbose)[0];
    EXPECT_NEAR(x, 0.5, 1e-6);
    EXPECT_NEAR(y, 0.5, 1e-6);
    EXPECT_NEAR(z, 0.5, 1e-6);
    EXPECT_EQ(Text(Call(Obj(cell), "getFaces").get()), "(0, 1, 2, 3, 4, 5)");
    // The moved instance's centroid stays in its part's frame.
    brp_GeomSeqIntObj instCells(omu_Shortcut(), root, static_cast<int>(kInst), brp_HitRecord::CELL, false);
    m_Sink.events.clear();
    Call(Obj(Element(instCells, 0)), "getSize");
    ASSERT_EQ(std::sscanf(m_Sink.Of(cmdC_WIPEvent::kVerbose).at(0).c_str(), "Volume of cell = %lf\nCentroid: %lf, %lf, %lf",
                          &volume, &x, &y, &z), 4);
    // The two cubes differ in position: the first has its centroid at 0.5 on each axis, the one
    // used for the instance at its own origin. A result near 0 thus shows that the placement was
    // not applied.
    EXPECT_NEAR(x, 0.0, 1e-6);  // the part's frame, not the assembly's (x near 100 there)
    // getClosest on cells: None.
    auto* points = new omu_PrimTuple(0);
    points->Append(Tup({0.5, 0.5, 0.5}));
    // The arguments are put together by hand because the method is absent from the described
    // table, so the operation is called directly in C++.
    omu_Arguments args;
    args.Add(points);
    EXPECT_FALSE(cells.HasMethod("getClosest"));  // a script cannot ask; the operation answers None
    EXPECT_EQ(Text(std::unique_ptr<omu_Primitive>(cells.GetClosest(args)).get()), "None");
}

TEST_F(BrpGeomScript, SearchesFindAtAndClosest) {
    Put(1000, brp_display::Box());
    Put(kInst, brp_display::Box(), placement);
    brp_FaceArrayIntObj faces(omu_Shortcut(), part, 1000);
    // All points miss: an empty sequence and one warning per point (none with printWarning false).
    auto spec = [](std::initializer_list<double> p) { auto* t = new omu_PrimTuple(0); t->Append(Tup(p)); return t; };
    m_Sink.events.clear();
    // When every point misses, findAt with wrapped points still returns a sequence, of length
    // zero, and the warnings follow the order of the points.
    auto missed = Call(faces, "findAt", {spec({50, 50, 50}), spec({60, 60, 60})});
    EXPECT_EQ(dynamic_cast<const brp_GeomSeqIntObj&>(*missed).Length(), 0);
    EXPECT_EQ(m_Sink.Of(cmdC_WIPEvent::kWarning),
              (std::vector<std::string>{"findAt could not find a geometric entity at (50.0, 50.0, 50.0)",
                                        "findAt could not find a geometric entity at (60.0, 60.0, 60.0)"}));
    m_Sink.events.clear();
    Call(faces, "findAt", {spec({50, 50, 50})}, {{"printWarning", new omu_PrimBool(false)}});
    EXPECT_TRUE(m_Sink.Of(cmdC_WIPEvent::kWarning).empty());
    // The moved instance: global coordinates find its face.
    brp_FaceArrayIntObj instFaces(omu_Shortcut(), root, static_cast<int>(kInst));
    gsl_Point top(5, 5, 10);
    top.Transform(placement);
    auto face = Call(instFaces, "findAt", {Tup({top.X(), top.Y(), top.Z()})});
    ASSERT_TRUE(face && face->TypeString() == "Face") << Text(face.get());
    // Several instances: reported, nothing searched.
    brp_FaceArrayIntObj both(root, [] {
        omu_ListArrayInt ids;
        ids.Append(omu_IntAndArrayInt(kInst, cow_List<int>()));
        ids.Append(omu_IntAndArrayInt(8, cow_List<int>()));
        return ids;
    }());
    m_Sink.events.clear();
    // Spanning several instances is reported as an error and gives a null result, which differs
    // from both the empty sequence and the None that a failed search can return.
    EXPECT_EQ(Call(both, "findAt", {Tup({1, 1, 1})}), nullptr);
    auto pts = [](std::initializer_list<std::initializer_list<double>> ps) {
        auto* t = new omu_PrimTuple(0);
        for (auto p : ps) t->Append(Tup(p));
        return t;
    };
    EXPECT_EQ(Call(both, "getClosest", {pts({{1, 1, 1}})}), nullptr);
    EXPECT_EQ(m_Sink.Of(cmdC_WIPEvent::kError),
              (std::vector<std::string>{"findAt cannot be used for sequences that span multiple instances",
                                        "closest point cannot be used for sequences that span multiple instances"}));
    // getClosest: a point exactly at the tolerance gets no key; within it, the nearest face.
    auto closest = Call(faces, "getClosest", {pts({{5, 5, 12}, {5, 5, 11.5}})}, {{"searchTolerance", new omu_PrimFloat(2.0)}});
    const auto& d = dynamic_cast<const omu_PrimDictionary&>(*closest);
    // The comparison with the tolerance is strict. The point at z = 12 is exactly 2.0 above the
    // top face and gets no entry, while the one at 11.5 is 1.5 away and does. Keys are the
    // positions of the points as strings, so a miss leaves a gap and does not shift later keys.
    EXPECT_EQ(d.Get("0"), nullptr);
    ASSERT_NE(d.Get("1"), nullptr);
    const auto& pair = dynamic_cast<const omu_PrimTuple&>(*d.Get("1"));
    EXPECT_EQ(pair.Get(0)->TypeString(), "Face");
    EXPECT_EQ(Text(pair.Get(1)), "(5.0, 5.0, 10.0)");
}

// --- the side enumeration and the kernel-file object --------------------------------------------

TEST_F(BrpGeomScript, SideEnumerationAndKernelFile) {
    // Side names are case sensitive, and a number cast to the enumeration is checked as well, so
    // neither route lets an unknown side in.
    EXPECT_THROW(brp_SideEnum(cow_String("both_sides")), omu_ValueErrorException);
    EXPECT_THROW(brp_SideEnum(static_cast<brp_Side>(1004)), omu_ValueErrorException);
    EXPECT_EQ(brp_SideEnum(cow_String("NONE")).Get(), brp_NO_SIDE);
    // The minor version is the first decimal digit, cut off and not rounded: 7.59 gives 7 and 5,
    // not 6. Starting both outputs at -1 exposes one that was left unwritten, even where 0 is
    // expected.
    for (const auto& [version, major, minor] : std::vector<std::tuple<double, int, int>>{{7.5, 7, 5}, {7.59, 7, 5}, {7.0, 7, 0}, {0.0, 0, 0}}) {
        int a = -1, b = -1;
        brp_AcisIntObj::SplitVersion(version, a, b);
        EXPECT_EQ(a, major) << version;
        EXPECT_EQ(b, minor) << version;
    }
    brp_AcisIntObj acis(cow_String("mdb.acis"));
    EXPECT_EQ(acis.FullRepr().AsStdString(), "mdb.acis");
    // The count depends on the import holder, a singleton shared by the whole process, so a test
    // that gives it a file has to clear it again for this to be 0.
    EXPECT_EQ(Num(acis.GetMember("numberOfParts").get()), 0);
    const std::string target = ::testing::TempDir() + "cae_brp_none.sat";
    // A file left over from an earlier run would make the final check fail, so it is removed
    // first.
    std::filesystem::remove(target);
    EXPECT_EQ(Call(acis, "writeAcisFile", {new omu_PrimString(target)}), nullptr);
    EXPECT_FALSE(std::filesystem::exists(target));  // nothing held: nothing written
}

}  // namespace
}  // namespace CAE_TEST_FILE
