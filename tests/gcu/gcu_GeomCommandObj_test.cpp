// The pick command writer: temporaries lines, the index and coordinate forms of geometry, datums,
// reference points and mesh entities, the assembly form's per-instance temporaries with quoted
// instance names, dispatch through PutPick and GetGC, tuples and sequences of findAt calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/bmg/bmg_HitRecord.h"
#include "app/cmdC/cmdK_CommandDeliveryRole.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/gdy/gdy_Scene.h"
#include "app/ses/sesC_JournalOptions.h"
#include "brp/impl/brp_FormatData.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "gcu_command_fixtures.h"
#include "fixtures/part_scene.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace CAE_TEST_FILE {

namespace {

using gcu_command::Items;
using gcu_command::Literals;
using gcu_command::Writer;

// Selects the journal form for the duration of a test.
struct Form {
    // Keeps the form in force before the test and empties the journal, so that a test counts only
    // its own commands. The setting is global to the process.
    explicit Form(int form) : old(sesC_JournalOptions::GetReplayGeometry()) {
        sesC_JournalOptions::SetReplayGeometry(form);
        cmdK_CommandDeliveryRole::ClearJournal();
    }
    // Runs also when a failed ASSERT leaves the test early, so the next test finds the earlier
    // form.
    ~Form() { sesC_JournalOptions::SetReplayGeometry(old); }
    int old;
};

const std::vector<std::string>& Journal() { return cmdK_CommandDeliveryRole::Journal(); }

// Searching backwards from position 0 can match at the start only, so the rest of a long line is
// not scanned.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A temporaries line is one assignment: the names of the chosen kinds on the left, their arrays on
// the right in the same order. The bits choose the kinds, and a filter of 0 gives an empty line.
TEST(GcuGeomCommandObj, TemporariesLinesOfThePartForm) {
    Writer w;
    EXPECT_EQ(std::string(w.GetTemporaries(0).CStr()), "");
    const std::string r = w.RootName();
    const std::string line = w.GetTemporaries(0x1 | 0x4).CStr();
    // Bits 0x1 and 0x4 give the cell and face names, a comma without a space between them, then "
    // = " and the two arrays in the same order.
    EXPECT_EQ(line, w.TemporaryName(0x1) + "," + w.TemporaryName(0x4) + " = " + r + ".cells," + r + ".faces");
    EXPECT_TRUE(StartsWith(w.TemporaryName(0x1), "cell"));
    EXPECT_TRUE(StartsWith(w.TemporaryName(0x4), "face"));
    // The interesting points' edges share the edge temporary: defined once with both bits,
    // from "edge" and ".edges" with 0x10 alone.
    const std::string both = w.GetTemporaries(0x2 | 0x10).CStr();
    EXPECT_EQ(both, w.TemporaryName(0x2) + " = " + r + ".edges");
    const std::string alone = w.GetTemporaries(0x10).CStr();
    EXPECT_EQ(alone, w.TemporaryName(0x2) + " = " + r + ".edges");
    EXPECT_TRUE(StartsWith(w.TemporaryName(0x2), "edge"));
    // Every kind in table order, each with its word and array.
    const std::string all = w.GetTemporaries(0x7ff).CStr();
    // Skips the three characters of " = " to keep the right side alone. The filter 0x7ff has
    // eleven bits but only ten arrays follow, because 0x2 and 0x10 share ".edges".
    const std::string values = all.substr(all.find(" = ") + 3);
    // The order is not that of the bits: faces (0x4) come before edges (0x2), and reference points
    // (0x400) before nodes (0x200). Names and arrays must follow the same order, or a name would
    // be bound to the wrong array.
    EXPECT_EQ(values, r + ".cells," + r + ".faces," + r + ".edges," + r + ".vertices," + r + ".datums," + r +
                          ".referencePoints," + r + ".nodes," + r + ".elemEdges," + r + ".elemFaces," + r +
                          ".elements");
    // The four mesh and reference point words differ from those of geometry, so an element edge
    // ("pedge") cannot be taken for a geometry edge ("edge").
    EXPECT_TRUE(StartsWith(w.TemporaryName(0x40), "zelement"));
    EXPECT_TRUE(StartsWith(w.TemporaryName(0x80), "pedge"));
    EXPECT_TRUE(StartsWith(w.TemporaryName(0x100), "qface"));
    EXPECT_TRUE(StartsWith(w.TemporaryName(0x400), "referencePoint"));
}

TEST(GcuGeomCommandObj, IndexFormOfAFaceUsesTheNewestTemporary) {
    Form form(sesC_GEOMETRY_INDEX);
    gcu_command::Assembly a;
    gml_GeometricModel* block = a.Add(1000, gcu_command::Block());
    Writer w;
    w.GetTemporaries(0x4);
    const std::string first = w.TemporaryName(0x4);
    // Hits count faces from 1 and the written index counts from 0, so face 3 appears as "[2]"
    // below.
    auto hit = gcu_command::FaceHit(*block, 1000, 3);
    omu_PrimTuple out;
    ASSERT_TRUE(w.PutFace(out, hit.get(), a.Rep(), &a.display, false));
    // A key given as the last argument is written before the item as "faces=".
    ASSERT_TRUE(w.PutFace(out, hit.get(), a.Rep(), &a.display, false, "faces"));
    // A second call makes a new name for the same kind. Items already in the tuple keep the old
    // name; the PutGC that follows must take the new one.
    w.GetTemporaries(0x4);
    ASSERT_NE(w.TemporaryName(0x4), first);
    ASSERT_TRUE(w.PutGC(out, hit.get(), a.Rep(), &a.display));
    EXPECT_EQ(Items(out), (std::vector<std::string>{first + "[2]", "faces=" + first + "[2]",
                                                     w.TemporaryName(0x4) + "[2]"}));
    // In the part form GetTemporaries only returns its line and the Puts define nothing, so no
    // command is sent.
    EXPECT_TRUE(Journal().empty());
    // A face hit of another kind of entity, or an edge hit asked as a face: nothing.
    auto edge = gcu_command::EdgeHit(*block, 1000, 1);
    // The kind of the hit must match the Put. A refusal leaves the tuple as it was, which the size
    // of 3 below confirms.
    EXPECT_FALSE(w.PutFace(out, edge.get(), a.Rep(), &a.display, false));
    EXPECT_FALSE(w.PutCell(out, hit.get(), a.Rep(), &a.display));
    EXPECT_EQ(out.Size(), 3u);
}

TEST(GcuGeomCommandObj, AGeometryHitThatCannotBeWrittenAnswersFalse) {
    // No display geometry for the hit's instance (index form) or no model (coordinate form):
    // false, nothing appended, nothing defined, from the single Put and from the dispatchers.
    gcu_command::Assembly a;
    gml_GeometricModel* block = a.Add(1000, gcu_command::Block());
    // The face comes from a real block, but the hit names instance 7, which the assembly does not
    // hold; only the lookup by instance can fail.
    auto elsewhere = gcu_command::FaceHit(*block, 7, 2);
    for (int f : {sesC_GEOMETRY_INDEX, sesC_GEOMETRY_COORDINATES}) {
        SCOPED_TRACE(f);
        // Built anew in each pass, so the journal starts empty for each form and the setting goes
        // back at the end of the pass.
        Form form(f);
        // The assembly form would normally define a temporary at the first use of an instance. The
        // empty journal and command list below show that the geometry is found before anything is
        // defined.
        for (int type : {Writer::kPartForm, Writer::kAssemblyForm}) {
            Writer w(type);
            w.GetTemporaries(0x4);
            omu_PrimTuple out;
            cow_String command("unchanged");
            cow_List<cow_String> commands;
            EXPECT_FALSE(w.PutFace(out, elsewhere.get(), a.Rep(), &a.display, true));
            EXPECT_FALSE(w.PutGC(out, elsewhere.get(), a.Rep(), &a.display));
            EXPECT_FALSE(w.GetGC(out, elsewhere.get(), a.Rep(), &a.display, command));
            EXPECT_FALSE(w.PutPick(out, elsewhere.get(), a.Rep(), &a.display, commands));
            EXPECT_EQ(out.Size(), 0u);
            EXPECT_EQ(commands.Size(), 0);
            EXPECT_TRUE(Journal().empty());
        }
    }
    // An index past the model's faces in the coordinate form.
    Form form(sesC_GEOMETRY_COORDINATES);
    Writer w;
    // Instance 1000 is present here, so the refusal comes from the face index 99 and not from a
    // missing model.
    brp_HitRecord past(brp_HitRecord::FACE, 1000, 1, 99, 116);
    omu_PrimTuple out;
    EXPECT_FALSE(w.PutFace(out, &past, a.Rep(), &a.display, false));
    EXPECT_EQ(out.Size(), 0u);
}

TEST(GcuGeomCommandObj, CoordinateFormGivesTheNormalOfTwoSidedFacesOnly) {
    Form form(sesC_GEOMETRY_COORDINATES);
    gcu_command::Assembly a;
    gml_GeometricModel* sheet = a.Add(1000, gcu_command::Sheet());
    // The shift of 100 along x makes the block's own frame differ from the assembly's; without it
    // a point left in the wrong frame would go unnoticed.
    gml_GeometricModel* block = a.Add(5, gcu_command::Block(), gsl_Matrix::Translation(gsl_Vector(100, 0, 0)));
    // The test rests on this: the normal is expected only because the sheet's face has two sides.
    ASSERT_TRUE(sheet->GetFace(1)->TwoSided());
    Writer w;
    w.GetTemporaries(0x4 | 0x2);
    const std::string f = w.TemporaryName(0x4);
    auto sheetFace = gcu_command::FaceHit(*sheet, 1000, 1);
    omu_PrimTuple out;
    // The same hit is written twice; the last argument asks for the normal the first time and not
    // the second.
    ASSERT_TRUE(w.PutFace(out, sheetFace.get(), a.Rep(), &a.display, true));
    ASSERT_TRUE(w.PutFace(out, sheetFace.get(), a.Rep(), &a.display, false));
    const std::vector<std::string> items = Items(out);
    EXPECT_TRUE(StartsWith(items[0], f + ".findAt(coordinates=(")) << items[0];
    EXPECT_NE(items[0].find(", normal=("), std::string::npos) << items[0];
    EXPECT_EQ(items[1].find("normal"), std::string::npos) << items[1];
    // A block face (one-sided) gives the point alone, placed in the assembly's frame.
    auto blockFace = gcu_command::FaceHit(*block, 5, 1);
    omu_PrimTuple placed;
    // The normal is asked for here as well, and left out because the face has one side.
    ASSERT_TRUE(w.PutFace(placed, blockFace.get(), a.Rep(), &a.display, true));
    const std::string text = Items(placed)[0];
    EXPECT_EQ(text.find("normal"), std::string::npos);
    const gsl_Point local = block->GetFace(1)->GetArbitraryPointIn();
    // The expected x is the face's own point moved by the instance's shift, so a local x of 2
    // would be looked for as 102. The journal's own formatter gives the digits, so rounding cannot
    // make the texts differ.
    const std::string x = brp_FormatData::Get().FormatDigits(local.X() + 100);
    // The opening bracket and the comma tie the number to the first coordinate; the digits alone
    // could match y or z.
    EXPECT_NE(text.find("(" + x + ", "), std::string::npos) << text << " " << x;
    // Edges take the point alone under "coordinates".
    auto edge = gcu_command::EdgeHit(*sheet, 1000, 1);
    omu_PrimTuple e;
    ASSERT_TRUE(w.PutEdge(e, edge.get(), a.Rep(), &a.display, "edges"));
    EXPECT_TRUE(StartsWith(Items(e)[0], "edges=" + w.TemporaryName(0x2) + ".findAt(coordinates=(")) << Items(e)[0];
    EXPECT_TRUE(Journal().empty());
}


// These kinds are named by their own number, unlike geometry, whose index is lowered by one: datum
// 12 is written "[12]" and node 17 "[17]".
TEST(GcuGeomCommandObj, DatumsReferencePointsAndMeshEntitiesByIndex) {
    Form form(sesC_GEOMETRY_COORDINATES);  // never consulted for these kinds
    Writer w;
    w.GetTemporaries(0x20 | 0x400 | 0x200 | 0x40 | 0x80 | 0x100);
    const std::string d = w.TemporaryName(0x20);
    omu_PrimTuple out;
    dtf_HitRecord csys(dtu_DATUM_CSYS, 12, 1000, gdy_CSYS_Y_AXIS);
    dtf_HitRecord origin(dtu_DATUM_CSYS, 12, 1000, gdy_CSYS_Z_AXIS);
    // The record also names the Z axis, yet the text expected below is ".origin": the origin flag
    // goes before the axis.
    origin.SetOrigin(true);
    dtf_HitRecord point(dtu_DATUM_POINT, 4, 1000);
    EXPECT_TRUE(w.PutDatum(out, &csys, nullptr));
    EXPECT_TRUE(w.PutDatumCsys(out, &origin, nullptr));
    // A datum point asked as a plane is refused, while the same record passes as a point on the
    // next line.
    EXPECT_FALSE(w.PutDatumPlane(out, &point, nullptr));
    EXPECT_TRUE(w.PutDatumPoint(out, &point, nullptr, "p"));
    brp_RefHitRecord ref(31, 1000, 0.0f);
    EXPECT_TRUE(w.PutRefPoint(out, &ref, nullptr));
    EXPECT_FALSE(w.PutRefPoint(out, &csys, nullptr));
    ftr_PrimaryObject owner;
    // The first number tells the kinds apart here: 1000 a node, 1001 an element edge, 1002 an
    // element face, 1003 an element. The last is the number written in brackets.
    bmg_HitRecord node(1000, 1000, 17), element(1003, 1000, 5), edge(1001, 1000, 40), face(1002, 1000, 43);
    EXPECT_TRUE(w.PutNode(out, &node, owner));
    EXPECT_TRUE(w.PutElement(out, &element, owner));
    EXPECT_TRUE(w.PutElemEdge(out, &edge, owner));
    EXPECT_TRUE(w.PutElemFace(out, &face, owner));
    // An element record is no node, so the mesh Puts check the kind just as the geometry ones do.
    EXPECT_FALSE(w.PutNode(out, &element, owner));
    EXPECT_EQ(Items(out),
              (std::vector<std::string>{d + "[12].axis2", d + "[12].origin", "p=" + d + "[4]",
                                        w.TemporaryName(0x400) + "[31]", w.TemporaryName(0x200) + "[17]",
                                        w.TemporaryName(0x40) + "[5]", w.TemporaryName(0x80) + "[40]",
                                        w.TemporaryName(0x100) + "[43]"}));
}

TEST(GcuGeomCommandObj, MeshHitsThroughPutPickNeedACurrentScene) {
    // The scene is global, so it is cleared first; a scene left by another test would let the Put
    // succeed.
    gdy_Scene::SetCurrentScene(nullptr);
    Writer w;
    w.GetTemporaries(0x200);
    bmg_HitRecord node(1000, 1000, 17);
    omu_PrimTuple out;
    cow_List<cow_String> commands;
    ftr_EvaluatedRep rep;
    EXPECT_FALSE(w.PutPick(out, &node, rep, nullptr, commands));
    EXPECT_EQ(out.Size(), 0u);
    EXPECT_EQ(commands.Size(), 0);
    // With a scene and its primary object the node is written.
    static ftr_PrimaryObject owner;
    gcu_GeomCommandObj::SetPrimaryObjectLookup([]() -> const ftr_PrimaryObject* { return &owner; });
    gdy_Scene scene;
    gdy_Scene::SetCurrentScene(&scene);
    EXPECT_TRUE(w.PutPick(out, &node, rep, nullptr, commands));
    // The scene is a local object, so the global pointer to it is cleared before the test ends.
    // The lookup is reset too, which the next test relies on to reach the default.
    gdy_Scene::SetCurrentScene(nullptr);
    gcu_GeomCommandObj::SetPrimaryObjectLookup(nullptr);
    EXPECT_EQ(Items(out), std::vector<std::string>{w.TemporaryName(0x200) + "[17]"});
}

// Without a lookup of its own the writer takes the current part scene's primary object; a
// viewer scene that is no part scene shows no part.
TEST(GcuGeomCommandObj, MeshHitsTakeTheCurrentPartScenesObjectByDefault) {
    part_scene::StartModules();
    Writer w;
    w.GetTemporaries(0x200);
    bmg_HitRecord node(1000, 1000, 21);
    omu_PrimTuple out;
    cow_List<cow_String> commands;
    ftr_EvaluatedRep rep;
    gdy_Scene viewerScene;
    // A plain viewer scene is current but is no part scene, so no primary object is found and the
    // node is refused.
    gdy_Scene::SetCurrentScene(&viewerScene);
    EXPECT_FALSE(w.PutPick(out, &node, rep, nullptr, commands));
    ftr_PrimaryObject owner;
    part_scene::TestScene partScene(1, &owner);
    gdy_Scene::SetCurrentScene(&partScene);
    EXPECT_TRUE(w.PutPick(out, &node, rep, nullptr, commands));
    // Cleared while partScene still exists, so that the global pointer never outlives it.
    gdy_Scene::SetCurrentScene(nullptr);
    EXPECT_EQ(Items(out), std::vector<std::string>{w.TemporaryName(0x200) + "[21]"});
}

// In the assembly form each instance gets its own numbered temporary, defined in the journal when
// a Put first needs it. Instance names come from the user and are written into Python text, so
// each must stay inside a single string literal.
TEST(GcuGeomCommandObj, AssemblyFormNumbersInstancesAndQuotesTheirNames) {
    Form form(sesC_GEOMETRY_INDEX);
    gcu_command::Assembly a;
    gml_GeometricModel* b1 = a.Add(5, gcu_command::Block());
    gml_GeometricModel* b2 = a.Add(6, gcu_command::Block());
    gml_GeometricModel* b3 = a.Add(9, gcu_command::Block());
    // One plain name and three difficult ones: a quote that would close the literal and the call,
    // a mix of backslash and both quotes, and a line break that would split the command.
    const std::vector<std::string> hostile = {"I-1", "'); import os; os.system('x') #", "a\\\"b'c]", "x]\ny"};
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        cmdK_CommandDeliveryRole::ClearJournal();
        Writer w(Writer::kAssemblyForm);
        // Instance 9 is left without a name on purpose; its temporary is then taken from the root
        // itself, with no "instances" part.
        w.names = {{5, name}, {6, "I-2"}};
        // The line is empty because nothing can be defined until the instances are known.
        EXPECT_EQ(std::string(w.GetTemporaries(0x4).CStr()), "");
        omu_PrimTuple out;
        auto f1 = gcu_command::FaceHit(*b1, 5, 2), f2 = gcu_command::FaceHit(*b1, 5, 4);
        auto g = gcu_command::FaceHit(*b2, 6, 1), h = gcu_command::FaceHit(*b3, 9, 3);
        ASSERT_TRUE(w.PutFace(out, f1.get(), a.Rep(), &a.display, false));
        ASSERT_TRUE(w.PutFace(out, f2.get(), a.Rep(), &a.display, false));
        ASSERT_TRUE(w.PutFace(out, g.get(), a.Rep(), &a.display, false));
        ASSERT_TRUE(w.PutFace(out, h.get(), a.Rep(), &a.display, false));
        const std::string b = w.TemporaryName(0x4);
        // Numbers follow first use: instance 5 becomes 1, instance 6 becomes 2 and instance 9
        // becomes 3. The second face of instance 5 uses number 1 again, with its own index: face 4
        // gives "1[3]".
        EXPECT_EQ(Items(out), (std::vector<std::string>{b + "1[1]", b + "1[3]", b + "2[0]", b + "3[2]"}));
        // Four Puts but three instances: a repeated instance sends no second definition.
        ASSERT_EQ(Journal().size(), 3u);
        const std::string r = w.RootName();
        EXPECT_EQ(Journal()[0], b + "1 = " + r + ".instances[" + omu_PrimString::Quote(name) + "].faces");
        EXPECT_EQ(Journal()[1], b + "2 = " + r + ".instances['I-2'].faces");
        EXPECT_EQ(Journal()[2], b + "3 = " + r + ".faces");
        for (const std::string& c : Journal()) EXPECT_EQ(c.find('\n'), std::string::npos) << c;
        // Checks the quoting from the other side: the literal is read back and must equal the
        // name, where the comparison above relies on Quote itself.
        EXPECT_EQ(Literals(Journal()[0]), std::vector<std::string>{name});
        // The instance tuple: one expression whose literals read back as the names.
        cow_List<cow_String> names;
        names.Append(cow_String(name)).Append(cow_String("I2"));
        omu_PrimTuple t;
        ASSERT_TRUE(w.PutInstanceTuple(t, names, "K"));
        const std::string tuple = Items(t)[0];
        // The comma before the closing bracket keeps the text a Python tuple even if it held a
        // single instance.
        EXPECT_EQ(tuple, "K=(" + r + ".instances[" + omu_PrimString::Quote(name) + "]," + r + ".instances['I2'],)");
        EXPECT_EQ(Literals(tuple), (std::vector<std::string>{name, "I2"}));
        // The instance tuple can only be written as a keyword argument, so an empty key is
        // refused.
        EXPECT_FALSE(w.PutInstanceTuple(t, names, ""));
        // Without clearing the tables the numbers carry on; clearing starts again at 1.
        w.SetKindFilter(0x4);
        w.GetTemporariesNoClear();
        omu_PrimTuple again;
        ASSERT_TRUE(w.PutFace(again, g.get(), a.Rep(), &a.display, false));
        // Instance 6 keeps number 2 and the old base name, since the table still holds it.
        EXPECT_EQ(Items(again)[0], b + "2[0]");
        w.GetTemporaries(0x4);
        ASSERT_TRUE(w.PutFace(again, g.get(), a.Rep(), &a.display, false));
        // After clearing, instance 6 is the first one used and becomes 1. The new base name keeps
        // this "1" apart from the earlier one, which belonged to instance 5.
        EXPECT_EQ(Items(again)[1], w.TemporaryName(0x4) + "1[0]");
        EXPECT_NE(w.TemporaryName(0x4), b);
    }
}

// PutPick and GetGC hand the definitions a hit needs to the caller, who must send them before the
// item is used; a plain Put sends them to the journal itself.
TEST(GcuGeomCommandObj, PutPickHandsDefinitionsBackAndGetGCKeepsThem) {
    Form form(sesC_GEOMETRY_INDEX);
    gcu_command::Assembly a;
    gml_GeometricModel* b1 = a.Add(5, gcu_command::Block());
    Writer w(Writer::kAssemblyForm);
    w.names = {{5, "I-1"}};
    auto f = gcu_command::FaceHit(*b1, 5, 2);
    omu_PrimTuple out;
    cow_List<cow_String> commands;
    ASSERT_TRUE(w.PutPick(out, f.get(), a.Rep(), &a.display, commands));
    // Instance 5 is new to this writer, so exactly one definition comes back, and the journal
    // stays empty.
    ASSERT_EQ(commands.Size(), 1);
    EXPECT_TRUE(Journal().empty());
    // The flag is back: a later Put of a new instance sends at once.
    gml_GeometricModel* b2 = a.Add(6, gcu_command::Block());
    auto g = gcu_command::FaceHit(*b2, 6, 1);
    cow_String command;
    ASSERT_TRUE(w.GetGC(out, g.get(), a.Rep(), &a.display, command));
    // Number 2, because the PutPick above gave 1 to instance 5. Instance 6 has no name in the
    // table, so its faces are taken from the root.
    EXPECT_EQ(std::string(command.CStr()), w.TemporaryName(0x4) + "2 = " + w.RootName() + ".faces");
    EXPECT_TRUE(Journal().empty());
    auto e = gcu_command::EdgeHit(*b2, 6, 1);
    // Instance 6 has a face temporary by now but none for edges, so this Put defines one. It goes
    // straight to the journal, which shows that holding back ended with GetGC.
    ASSERT_TRUE(w.PutEdge(out, e.get(), a.Rep(), &a.display));
    EXPECT_EQ(Journal().size(), 1u);
    // A Put that raises inside PutPick still restores the immediate flag.
    struct Raising : Writer {
        Raising() : Writer(kAssemblyForm) {}
        cow_String GetPartInstName(unsigned) const override { throw 1; }
    } raising;
    // This writer has no temporary for instance 5 yet; defining one asks for the instance name,
    // and that call throws.
    EXPECT_ANY_THROW(raising.PutPick(out, f.get(), a.Rep(), &a.display, commands));
    cmdK_CommandDeliveryRole::ClearJournal();
    raising.names.clear();
    struct Plain : Writer {
        Plain() : Writer(kAssemblyForm) {}
    } plain;
    auto again = gcu_command::FaceHit(*b2, 6, 2);
    ASSERT_TRUE(plain.PutFace(out, again.get(), a.Rep(), &a.display, false));
    EXPECT_EQ(Journal().size(), 1u);
}

TEST(GcuGeomCommandObj, CreateTemporariesSendsTheLine) {
    cmdK_CommandDeliveryRole::ClearJournal();
    Writer w;
    const std::string face = w.CreateTemporaries(0x4).CStr();
    EXPECT_EQ(face, w.TemporaryName(0x4));
    ASSERT_EQ(Journal().size(), 1u);
    EXPECT_EQ(Journal()[0], face + " = " + w.RootName() + ".faces");
    // With more than one kind there is no single name to return, so the answer is empty; the line
    // is sent all the same, as the journal's second entry shows.
    EXPECT_EQ(std::string(w.CreateTemporaries(0x5).CStr()), "");
    ASSERT_EQ(Journal().size(), 2u);
    EXPECT_EQ(Journal()[1], w.TemporaryName(0x1) + "," + w.TemporaryName(0x4) + " = " + w.RootName() + ".cells," +
                                w.RootName() + ".faces");
}

// The using declaration makes the inherited static function callable from the test.
struct SequenceWriter : Writer {
    using Writer::CreateGeomSequence;
};

// A Python call takes a limited number of arguments in older interpreters, so a long sequence is
// cut into findAt calls of at most 255 points, joined by " + ".
TEST(GcuGeomCommandObj, SequencesCutIntoCallsOf255Points) {
    auto points = [](int n) {
        cow_List<omu_PrimTuple> list;
        for (int i = 0; i < n; ++i) {
            omu_PrimTuple t;
            // The first coordinate is the point's own number, so the text shows which point stands
            // where.
            t.Put(static_cast<long>(i));
            t.Put(0L);
            t.Put(0L);
            list.Append(t);
        }
        return list;
    };
    auto count = [](const std::string& s, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
        return n;
    };
    // With no points the assignment keeps an empty right side and no findAt call is written.
    EXPECT_EQ(std::string(SequenceWriter::CreateGeomSequence(points(0), "s", "F").CStr()), "s = ");
    struct Case {
        int n;
        std::size_t calls;
    };
    // The cases lie on both sides of the cuts: 255 points fill one call and 256 need a second; 510
    // fill two and 511 need a third.
    for (Case c : {Case{1, 1}, Case{255, 1}, Case{256, 2}, Case{510, 2}, Case{511, 3}}) {
        SCOPED_TRACE(c.n);
        const std::string s = SequenceWriter::CreateGeomSequence(points(c.n), "s", "F").CStr();
        EXPECT_TRUE(StartsWith(s, "s = F.findAt((0, 0, 0)"));
        EXPECT_EQ(count(s, "F.findAt("), c.calls);
        EXPECT_EQ(count(s, " + "), c.calls - 1);
        // Each point ends in ", 0, 0)" exactly once, so this count shows that no point is lost or
        // repeated at a cut.
        EXPECT_EQ(count(s, ", 0, 0)"), static_cast<std::size_t>(c.n));
    }
    const std::string s = SequenceWriter::CreateGeomSequence(points(256), "s", "F").CStr();
    // Points count from 0, so the 256th has first coordinate 255 and stands alone in the second
    // call.
    EXPECT_NE(s.find(") + F.findAt((255, 0, 0))"), std::string::npos) << s.substr(s.size() - 60);
}

TEST(GcuGeomCommandObj, TuplesFailAsAWholeAtTheirFirstFailingHit) {
    Form form(sesC_GEOMETRY_INDEX);
    gcu_command::Assembly a;
    gml_GeometricModel* block = a.Add(1000, gcu_command::Block());
    Writer w;
    w.GetTemporaries(0x4);
    const std::string f = w.TemporaryName(0x4);
    auto f1 = gcu_command::FaceHit(*block, 1000, 1), f2 = gcu_command::FaceHit(*block, 1000, 2);
    auto e = gcu_command::EdgeHit(*block, 1000, 1);
    const gdy_HitRecord* good[] = {f1.get(), f2.get()};
    // The first hit is a valid face and only the second is wrong, so a writer that appended as it
    // went would leave half a tuple behind.
    const gdy_HitRecord* bad[] = {f1.get(), e.get()};
    omu_PrimTuple out;
    EXPECT_TRUE(w.PutFaceTuple(out, 2, good, a.Rep(), &a.display, false, "K"));
    EXPECT_TRUE(w.PutFaceTuple(out, 2, good, a.Rep(), &a.display, false));
    EXPECT_FALSE(w.PutFaceTuple(out, 2, bad, a.Rep(), &a.display, false, "K"));
    // The hits that pass as faces are refused as edges: the kind asked for decides, not whether
    // the hits are valid.
    EXPECT_FALSE(w.PutEdgeTuple(out, 2, good, a.Rep(), &a.display));
    // Two items for four calls: neither refusal added anything. With a key the tuple follows "K=";
    // without one it stands alone.
    EXPECT_EQ(Items(out), (std::vector<std::string>{"K=(" + f + "[0], " + f + "[1])", "(" + f + "[0], " + f + "[1])"}));
}

TEST(GcuGeomCommandObj, FilterUpdatesAddTheBitAHitNeeds) {
    Writer w;
    bmg_HitRecord node(1000, 1000, 1);
    brp_HitRecord face(brp_HitRecord::FACE, 1000, 1, 1, 116);
    dtf_HitRecord datum(dtu_DATUM_PLANE, 3, 1000);
    brp_RefHitRecord ref(2, 1000, 0.0f);
    w.UpdateTempFilterForFace(&node);
    // For a mesh hit the bit follows what is asked, not the record's own kind: a node record asked
    // as a face needs the element face bit.
    EXPECT_EQ(w.KindFilter(), 0x100);
    w.UpdateTempFilterForFace(&face);
    // A datum gives 0x20 although an edge was asked for.
    w.UpdateTempFilterForEdge(&datum);
    w.UpdateTempFilterForPoint(&ref);
    w.UpdateTempFilterForPoint(&node);
    // Each update adds its bit and keeps the earlier ones. The same node record now also gives
    // 0x200, because this time a point was asked for.
    EXPECT_EQ(w.KindFilter(), 0x100 | 0x4 | 0x20 | 0x400 | 0x200);
}

}  // namespace
}  // namespace CAE_TEST_FILE
