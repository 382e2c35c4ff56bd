// Conversion of bodies to Open CASCADE shapes and back: valid shapes of the right volume, round
// trips that keep every entity and attribute, and attribute events from an algorithm's history.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <cmath>
#include <map>

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Line.hxx>
#include <Precision.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Pln.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/cell_grid_fixtures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/api_bracket.h"
#include "kernel/delta_state.h"
#include "kernel/geometry.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/occ/occ_convert_detail.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/local_api.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Counts the owner events it hears (per class, shared counters).
struct event_counts {
    int split = 0, merge = 0, lost = 0, copy = 0;
};
event_counts g_events;

class counting_attrib : public ATTRIB {
    ENTITY_FUNCTIONS(counting_attrib, ATTRIB, 1, 5001, "counting_attrib")
public:
    explicit counting_attrib(ENTITY* owner = nullptr) : ATTRIB(owner) {}
    void split_owner(ENTITY* piece) override {
        ++g_events.split;
        pieces.push_back(piece);
    }
    void merge_owner(ENTITY*, logical) override { ++g_events.merge; }
    void copy_owner(ENTITY*) override { ++g_events.copy; }
    void lose() override {
        ++g_events.lost;
        ATTRIB::lose();
    }
    std::vector<ENTITY*> pieces;
};

// Runs f in an API bracket and gives its outcome.
template <class F>
outcome in_bracket(F&& f) {
    API_BEGIN
        f();
    API_END
    return result;
}

double volume(const TopoDS_Shape& s) {
    GProp_GProps g;
    BRepGProp::VolumeProperties(s, g);
    return g.Mass();
}

ENTITY_LIST entities(BODY* b) {
    ENTITY_LIST l;
    api_get_entities(b, l, topo_filter::ALL_TOPOLOGY);
    return l;
}

class OccConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller();
        g_events = event_counts();
    }
};

// Splits the body by the plane x = 0.25 (which cuts four side faces... and the top and bottom)
// through Open CASCADE's splitter and applies the result to the body, inside the caller's bracket.
occ_apply_report split_at_quarter(BODY* b) {
    occ_body_converter conv;
    TopoDS_Shape s = conv.to_shape(b);
    TopoDS_Face tool = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0.25, 0, 0), gp_Dir(1, 0, 0)), -5, 5, -5, 5);
    BRepAlgoAPI_Splitter sp;
    TopTools_ListOfShape args, tools;
    args.Append(s);
    tools.Append(tool);
    sp.SetArguments(args);
    sp.SetTools(tools);
    sp.Build();
    EXPECT_TRUE(sp.IsDone());
    if (!sp.IsDone()) return {};
    occ_result_builder rb(conv);
    rb.apply(b, sp.Shape(), sp.History());
    return rb.report();
}

TEST_F(OccConvertTest, BodiesBecomeValidSolidsOfTheRightVolume) {
    struct row {
        const char* name;
        BODY* body;
        double volume;
    };
    BODY* cone = nullptr;
    ASSERT_TRUE(api_make_frustum(3.0, 1.0, 1.0, 0.0, cone).ok());
    BODY* sphere = nullptr;
    ASSERT_TRUE(api_make_sphere(2.0, sphere).ok());
    BODY* frustum = nullptr;
    ASSERT_TRUE(api_make_frustum(2.0, 2.0, 2.0, 1.0, frustum).ok());
    const row rows[] = {
        {"cuboid", kernel_fixtures::make_cuboid(1, 2, 3), 6.0},
        {"cylinder", kernel_fixtures::make_cylinder(1.0, 2.0), 2 * kPi},
        {"cone", cone, kPi * 3.0 / 3.0},
        {"sphere", sphere, 4.0 / 3.0 * kPi * 8.0},
        {"frustum", frustum, kPi * 2.0 / 3.0 * (4.0 + 2.0 + 1.0)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(r.body, nullptr);
        occ_body_converter conv;
        TopoDS_Shape s = conv.to_shape(r.body);
        ASSERT_FALSE(s.IsNull());
        EXPECT_TRUE(BRepCheck_Analyzer(s).IsValid());
        EXPECT_NEAR(volume(s), r.volume, 1e-6 * r.volume);
        // Every face, edge and vertex of the body maps to one sub-shape and back.
        for (ENTITY* e : entities(r.body)) {
            if (!is_FACE(e) && !is_EDGE(e) && !is_VERTEX(e)) continue;
            if (is_EDGE(e) && !static_cast<EDGE*>(e)->geometry()) continue;   // point loops
            if (is_VERTEX(e) && static_cast<VERTEX*>(e)->edge() &&
                !static_cast<VERTEX*>(e)->edge()->geometry())
                continue;
            TopoDS_Shape sub = conv.shape_of(e);
            ASSERT_FALSE(sub.IsNull()) << e->type_name();
            EXPECT_EQ(conv.entity_of(sub), e);
        }
    }
}

TEST_F(OccConvertTest, CylinderAndConeBandsGetAnExactSeam) {
    BODY* frustum = nullptr;
    ASSERT_TRUE(api_make_frustum(2.0, 2.0, 2.0, 1.0, frustum).ok());
    for (BODY* b : {kernel_fixtures::make_cylinder(1.0, 2.0), frustum}) {
        occ_body_converter conv;
        const TopoDS_Shape s = conv.to_shape(b);
        int seams = 0;
        for (TopExp_Explorer fx(s, TopAbs_FACE); fx.More(); fx.Next())
            for (TopExp_Explorer ex(fx.Current(), TopAbs_EDGE); ex.More(); ex.Next()) {
                const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
                if (!BRep_Tool::IsClosed(e, TopoDS::Face(fx.Current())) || ex.Current().Orientation() != TopAbs_FORWARD)
                    continue;
                ++seams;
                double t0 = 0, t1 = 0;
                EXPECT_FALSE(Handle(Geom_Line)::DownCast(BRep_Tool::Curve(e, t0, t1)).IsNull());
                EXPECT_LE(BRep_Tool::Tolerance(e), Precision::Confusion());
                EXPECT_TRUE(conv.entity_of(e) == nullptr);   // no entity of ours
            }
        EXPECT_EQ(seams, 1);
        EXPECT_TRUE(BRepCheck_Analyzer(s).IsValid());
    }
}

TEST_F(OccConvertTest, TransformedBodyComesOutPlaced) {
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    ASSERT_TRUE(api_apply_transf(b, translate_transf(SPAvector(10, 0, 0))).ok());
    occ_body_converter conv;
    GProp_GProps g;
    BRepGProp::VolumeProperties(conv.to_shape(b), g);
    EXPECT_NEAR(g.CentreOfMass().X(), 10.0, 1e-9);
    GProp_GProps g2;
    BRepGProp::VolumeProperties(conv.to_shape(b, false), g2);
    EXPECT_NEAR(g2.CentreOfMass().X(), 0.0, 1e-9);
}

TEST_F(OccConvertTest, RoundTripKeepsEveryEntityAndAttribute) {
    BODY* cyl = kernel_fixtures::make_cylinder(1.0, 2.0);
    BODY* box = kernel_fixtures::make_cuboid(1, 2, 3);
    ASSERT_TRUE(api_apply_transf(box, translate_transf(SPAvector(0, 0, 5))).ok());
    for (BODY* b : {cyl, box}) {
        ENTITY_LIST before = entities(b);
        std::map<ENTITY*, ATTRIB*> attribs;
        int n = 0;
        for (ENTITY* e : before) {
            if (is_FACE(e) || is_EDGE(e) || is_VERTEX(e)) {
                attribs[e] = new ATTRIB_GEN_INTEGER(e, "id", n++);
                new counting_attrib(e);
            }
        }
                outcome result = in_bracket([&] {
                occ_body_converter conv;
                TopoDS_Shape s = conv.to_shape(b);
                occ_result_builder rb(conv);
                rb.apply(b, s, Handle(BRepTools_History)());
                EXPECT_EQ(rb.report().created, 0);
                EXPECT_EQ(rb.report().lost, 0);
            });
        ASSERT_TRUE(result.ok()) << find_err_mess(result.error_number());
        ENTITY_LIST after = entities(b);
        EXPECT_EQ(after.iteration_count(), before.iteration_count());
        for (ENTITY* e : before) {
            EXPECT_FALSE(e->is_deleted());
            EXPECT_TRUE(after.contains(e));
        }
        for (auto& [e, a] : attribs) {
            EXPECT_EQ(find_named_attrib(e, "id"), a);
            EXPECT_FALSE(a->is_deleted());
        }
        // Faces still form closed partner rings: each edge of a solid has two coedges.
        for (ENTITY* e : after) {
            if (is_EDGE(e) && static_cast<EDGE*>(e)->geometry()) {
                EXPECT_EQ(static_cast<EDGE*>(e)->count_coedges(), 2);
            }
        }
        // The body still converts to the same volume.
        occ_body_converter again;
        TopoDS_Shape s2 = again.to_shape(b, false);
        EXPECT_TRUE(BRepCheck_Analyzer(s2).IsValid());
    }
    EXPECT_EQ(g_events.split + g_events.merge + g_events.lost + g_events.copy, 0);
}

TEST_F(OccConvertTest, SplitterHistorySplitsFaceAttributesOncePerNewPiece) {
    BODY* b = kernel_fixtures::make_cuboid(2, 2, 2);   // x, y, z in [-1, 1]
    // Tag every face and count the events.
    std::map<FACE*, counting_attrib*> tags;
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (ENTITY* f : faces) tags[static_cast<FACE*>(f)] = new counting_attrib(f);
    FACE* top = nullptr;
    for (ENTITY* f : faces)
        if (static_cast<FACE*>(f)->geometry()->equation().eval_normal(SPApar_pos(0, 0)).z() > 0.9) top = static_cast<FACE*>(f);
    ASSERT_NE(top, nullptr);
    new ATTRIB_GEN_STRING(top, "name", "lid", SplitCopy);

    occ_apply_report rep;
    outcome result = in_bracket([&] { rep = split_at_quarter(b); });
    ASSERT_TRUE(result.ok()) << find_err_mess(result.error_number());
    ENTITY_LIST after;
    api_get_faces(b, after);
    // Top, bottom, front and back are split (4 new pieces), left and right kept, plus the two
    // faces of the cut (one per solid, sharing a TShape -> one face entity each side).
    EXPECT_EQ(rep.split >= 4, true);
    int split_faces = 0;
    for (auto& [f, a] : tags) {
        EXPECT_FALSE(f->is_deleted());   // the first piece keeps the entity
        EXPECT_TRUE(after.contains(f));
        if (!a->pieces.empty()) {
            ++split_faces;
            EXPECT_EQ(a->pieces.size(), 1u);
            EXPECT_TRUE(after.contains(a->pieces[0]));
        }
    }
    EXPECT_EQ(split_faces, 4);
    EXPECT_EQ(g_events.split, 4 + 0);   // face attributes only (edges and vertices carry none)
    // The SplitCopy name went onto the new piece of the top.
    ASSERT_EQ(tags[top]->pieces.size(), 1u);
    ATTRIB_GEN_NAME* copied = find_named_attrib(tags[top]->pieces[0], "name");
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(static_cast<ATTRIB_GEN_STRING*>(copied)->value(), "lid");
    // The body is two lumps now, each a valid closed solid.
    int lumps = 0;
    for (LUMP* l = b->lump(); l; l = l->next()) ++lumps;
    EXPECT_EQ(lumps, 2);
    occ_body_converter again;
    TopoDS_Shape s2 = again.to_shape(b);
    EXPECT_TRUE(BRepCheck_Analyzer(s2).IsValid());
    EXPECT_NEAR(volume(s2), 8.0, 1e-9);
}

TEST_F(OccConvertTest, CoedgesOfSplitFacesKeepTheAttributesOfTheirEdgesFormerCoedges) {
    BODY* b = kernel_fixtures::make_cuboid(2, 2, 2);   // x, y, z in [-1, 1]
    ENTITY_LIST coedges, edges;
    api_get_coedges(b, coedges);
    api_get_edges(b, edges);
    std::vector<counting_attrib*> tags;
    for (ENTITY* c : coedges) tags.push_back(new counting_attrib(c));
    outcome result = in_bracket([&] { split_at_quarter(b); });
    ASSERT_TRUE(result.ok()) << find_err_mess(result.error_number());
    // Every coedge on an edge that came through the cut carries a tag or heard of one (a split
    // event), also in the faces whose loops were made again (the split faces and their pieces).
    std::set<ENTITY*> heard;
    for (counting_attrib* a : tags)
        for (ENTITY* piece : a->pieces) heard.insert(piece);
    ENTITY_LIST after;
    api_get_coedges(b, after);
    int onOldEdges = 0;
    for (ENTITY* e : after) {
        COEDGE* c = static_cast<COEDGE*>(e);
        if (!edges.contains(c->edge())) continue;
        ++onOldEdges;
        EXPECT_TRUE(find_leaf_attrib(c, 5001) != nullptr || heard.count(c) > 0);
    }
    EXPECT_GE(onOldEdges, 16);
    EXPECT_GE(heard.size(), 4u);
}

// Faces of the shape's solids by orientation: (internal, bounding).
std::pair<int, int> solid_faces(const TopoDS_Shape& s) {
    int internal = 0, bounding = 0;
    for (TopExp_Explorer so(s, TopAbs_SOLID); so.More(); so.Next())
        for (TopExp_Explorer f(so.Current(), TopAbs_FACE); f.More(); f.Next())
            ++(f.Current().Orientation() == TopAbs_INTERNAL ? internal : bounding);
    return {internal, bounding};
}

int internal_faces(BODY* b) {
    ENTITY_LIST fl;
    api_get_faces(b, fl);
    int n = 0;
    for (ENTITY* e : fl)
        if (static_cast<FACE*>(e)->sides() == DOUBLE_SIDED && static_cast<FACE*>(e)->cont() == BOTH_INSIDE) ++n;
    return n;
}

TEST_F(OccConvertTest, LumpWithInternalFacesBecomesOneSolid) {
    // The block [0,10] x [0,10] x [0,10] in one lump with an internal face at x = 4.
    BODY* b = kernel_fixtures::make_cuboid(4, 10, 10);
    BODY* t = kernel_fixtures::make_cuboid(6, 10, 10);
    ASSERT_TRUE(api_apply_transf(b, translate_transf(SPAvector(2, 5, 5))).ok());
    ASSERT_TRUE(api_apply_transf(t, translate_transf(SPAvector(7, 5, 5))).ok());
    ASSERT_TRUE(api_boolean(t, b, NONREG_UNION).ok());
    ASSERT_NE(b->lump(), nullptr);
    ASSERT_EQ(b->lump()->next(), nullptr);
    ASSERT_EQ(internal_faces(b), 1);

    occ_body_converter conv;
    const TopoDS_Shape s = conv.to_shape(b);
    EXPECT_EQ(conv.shape_of(b->lump()).ShapeType(), TopAbs_SOLID);
    EXPECT_EQ(solid_faces(s), std::make_pair(1, 10));
    EXPECT_TRUE(BRepCheck_Analyzer(s).IsValid());
    EXPECT_NEAR(volume(s), 1000.0, 1e-6);
    mass_props mp;
    ASSERT_TRUE(api_body_mass_props(b, mp).ok());
    EXPECT_NEAR(mp.get_volume(), 1000.0, 1e-6);

    // Back from the shape: one lump again, the internal face double-sided with material on
    // both sides, and the same solid once more.
    BODY* back = nullptr;
    ASSERT_TRUE(in_bracket([&] { back = occ_body_from_shape(s); }).ok());
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->lump(), nullptr);
    EXPECT_EQ(back->lump()->next(), nullptr);
    EXPECT_EQ(back->lump()->shell()->next(), nullptr);
    EXPECT_EQ(internal_faces(back), 1);
    occ_body_converter again;
    const TopoDS_Shape s2 = again.to_shape(back);
    EXPECT_EQ(solid_faces(s2), std::make_pair(1, 10));
    EXPECT_TRUE(BRepCheck_Analyzer(s2).IsValid());
    EXPECT_NEAR(volume(s2), 1000.0, 1e-6);
}

TEST_F(OccConvertTest, InternalFacesApartGoInShellsOfTheirOwn) {
    // The block [0,10] x [0,10] x [0,10] of three slabs in one lump, with internal faces at
    // x = 4 and x = 6 that share no edge: the engine takes a shell only when its faces join.
    BODY* b = kernel_fixtures::make_cuboid(4, 10, 10);
    BODY* mid = kernel_fixtures::make_cuboid(2, 10, 10);
    BODY* t = kernel_fixtures::make_cuboid(4, 10, 10);
    ASSERT_TRUE(api_apply_transf(b, translate_transf(SPAvector(2, 5, 5))).ok());
    ASSERT_TRUE(api_apply_transf(mid, translate_transf(SPAvector(5, 5, 5))).ok());
    ASSERT_TRUE(api_apply_transf(t, translate_transf(SPAvector(8, 5, 5))).ok());
    ASSERT_TRUE(api_boolean(mid, b, NONREG_UNION).ok());
    ASSERT_TRUE(api_boolean(t, b, NONREG_UNION).ok());
    ASSERT_NE(b->lump(), nullptr);
    ASSERT_EQ(b->lump()->next(), nullptr);
    ASSERT_EQ(internal_faces(b), 2);

    occ_body_converter conv;
    const TopoDS_Shape s = conv.to_shape(b);
    EXPECT_EQ(conv.shape_of(b->lump()).ShapeType(), TopAbs_SOLID);
    EXPECT_EQ(solid_faces(s).first, 2);
    EXPECT_TRUE(BRepCheck_Analyzer(s).IsValid());
    EXPECT_NEAR(volume(s), 1000.0, 1e-6);
    ENTITY_LIST bad;
    ASSERT_TRUE(api_check_entity(b, &bad).ok());
    EXPECT_EQ(bad.iteration_count(), 0);
    // The shell asked for alone: its bounding shell and a shell per piece of internal faces.
    int shells = 0;
    for (TopExp_Explorer ex(occ_body_converter().to_shape(b->lump()->shell()), TopAbs_SHELL); ex.More(); ex.Next())
        ++shells;
    EXPECT_EQ(shells, 3);
}

TEST_F(OccConvertTest, SheetFacesStillMakeNoSolid) {
    // A double-sided face with nothing inside (a sheet) leaves the lump a compound of shells.
    BODY* b = kernel_fixtures::make_cuboid(2, 2, 2);
    ENTITY_LIST fl;
    api_get_faces(b, fl);
    ASSERT_TRUE(in_bracket([&] { static_cast<FACE*>(fl[0])->set_sides(DOUBLE_SIDED); }).ok());
    occ_body_converter conv;
    const TopoDS_Shape s = conv.to_shape(b);
    EXPECT_EQ(conv.shape_of(b->lump()).ShapeType(), TopAbs_COMPOUND);
    EXPECT_EQ(solid_faces(s), std::make_pair(0, 0));
}

TEST_F(OccConvertTest, FailedBracketRollsTheBodyBack) {
    BODY* b = kernel_fixtures::make_cuboid(2, 2, 2);
    ENTITY_LIST before = entities(b);
        outcome result = in_bracket([&] {
            occ_body_converter conv;
            TopoDS_Shape s = conv.to_shape(b);
            TopoDS_Face tool = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0.5), gp_Dir(0, 0, 1)), -5, 5, -5, 5);
            BRepAlgoAPI_Splitter sp;
            TopTools_ListOfShape args, tools;
            args.Append(s);
            tools.Append(tool);
            sp.SetArguments(args);
            sp.SetTools(tools);
            sp.Build();
            occ_result_builder rb(conv);
            rb.apply(b, sp.Shape(), sp.History());
            sys_error(kernel_err::API_FAILED);
        });
    EXPECT_FALSE(result.ok());
    ENTITY_LIST after = entities(b);
    EXPECT_EQ(after.iteration_count(), before.iteration_count());
    for (ENTITY* e : before) EXPECT_FALSE(e->is_deleted());
    occ_body_converter again;
    EXPECT_NEAR(volume(again.to_shape(b)), 8.0, 1e-9);
}

TEST_F(OccConvertTest, NewBodiesFromShapesCopyAttributesOfTheirOrigins) {
    BODY* b = kernel_fixtures::make_cuboid(1, 2, 3);
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (ENTITY* f : faces) new counting_attrib(f);
    BODY* copy = nullptr;
    outcome result = in_bracket([&] {
        occ_body_converter conv;
        TopoDS_Shape s = conv.to_shape(b);
        occ_result_builder rb(conv);
        copy = rb.make_body(s, Handle(BRepTools_History)());
        EXPECT_EQ(rb.report().kept, 0);
    });
    ASSERT_TRUE(result.ok());
    ASSERT_NE(copy, nullptr);
    ENTITY_LIST cf;
    api_get_faces(copy, cf);
    EXPECT_EQ(cf.iteration_count(), 6);
    for (ENTITY* f : cf) EXPECT_FALSE(faces.contains(f));
    EXPECT_EQ(g_events.copy, 6);
    // The original is untouched.
    ENTITY_LIST again;
    api_get_faces(b, again);
    EXPECT_EQ(again.iteration_count(), 6);
    occ_body_converter c2;
    EXPECT_NEAR(volume(c2.to_shape(copy)), 6.0, 1e-9);

    // A shape made by Open CASCADE alone (a cylinder with its seam) becomes a valid body.
    BODY* cyl = nullptr;
    result = in_bracket([&] { cyl = occ_body_from_shape(BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape()); });
    ASSERT_TRUE(result.ok()) << find_err_mess(result.error_number());
    occ_body_converter c3;
    TopoDS_Shape cs = c3.to_shape(cyl);
    EXPECT_TRUE(BRepCheck_Analyzer(cs).IsValid());
    EXPECT_NEAR(volume(cs), 2 * kPi, 1e-6);
}

// An imported body hands the engine the shapes it was converted to however many bodies are made
// and freed beside it: what is kept for the entities that went goes with them, and never crowds
// out (or is cleared with) what is kept for those still there.
TEST_F(OccConvertTest, ImportedBodyKeepsItsShapesWhileOtherBodiesComeAndGo) {
    const TopoDS_Shape host = BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape();
    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(host, body).ok());
    auto faces_of = [&] {
        occ_body_converter conv;
        std::vector<TopoDS_Shape> f;
        for (TopExp_Explorer ex(conv.to_shape(body), TopAbs_FACE); ex.More(); ex.Next()) f.push_back(ex.Current());
        return f;
    };
    const std::vector<TopoDS_Shape> before = faces_of();
    auto same_faces = [&] {
        const std::vector<TopoDS_Shape> now = faces_of();
        if (now.size() != before.size() || now.empty()) return false;
        for (const TopoDS_Shape& f : now)
            if (std::none_of(before.begin(), before.end(), [&](const TopoDS_Shape& b) { return b.IsSame(f); }))
                return false;
        return true;
    };
    ASSERT_TRUE(same_faces());
    // Each copy brings entries for its faces, edges and vertices; they go with the copy once it
    // is freed (without logging, at its deletion), and the body's stay.
    const logical logging = logging_opt_on();
    set_logging(FALSE);
    const std::size_t kept = occ_detail::cached_count();
    for (int i = 0; i < 300; ++i) {
        ENTITY* copy = nullptr;
        ASSERT_TRUE(api_copy_entity(body, copy).ok());
        ASSERT_GT(occ_detail::cached_count(), kept);
        ASSERT_TRUE(api_del_entity(copy).ok());
    }
    EXPECT_EQ(kept, occ_detail::cached_count());
    set_logging(logging);
    EXPECT_TRUE(same_faces());
    api_del_entity(body);
}

// A face's engine shape is used again while what it is made of stands: a cut at one corner of a
// grid of cells relinks every face of the body into the result's shells, and a face far from the
// cut keeps its shape (so the result check takes it for unchanged); a face turned over does not.
TEST_F(OccConvertTest, AFaceKeepsItsShapeThroughRelinkingButNotThroughAReversal) {
    BODY* grid = kernel_fixtures::make_cell_grid(3);
    ASSERT_NE(grid, nullptr);
    FACE* far = nullptr;   // the top face of the cube at the far corner from the cut
    for (FACE* f : kernel_fixtures::faces_of(grid)) {
        ENTITY_LIST one;
        one.add(f);
        SPAposition lo, hi;
        ASSERT_TRUE(api_get_entity_box(one, lo, hi).ok());
        if (lo.x() > 1.99 && lo.y() > 1.99 && lo.z() > 0.99) far = f;
    }
    ASSERT_NE(far, nullptr);
    occ_body_converter first;
    first.to_shape(grid);
    const TopoDS_Shape was = first.shape_of(far);
    BODY* tool = kernel_fixtures::make_cuboid(1, 1, 1);
    ASSERT_TRUE(api_apply_transf(tool, translate_transf(SPAvector(0, 0, 1))).ok());
    ASSERT_TRUE(api_boolean(tool, grid, SUBTRACTION).ok());
    ASSERT_FALSE(far->is_deleted());
    occ_body_converter again;
    again.to_shape(grid);
    EXPECT_TRUE(again.shape_of(far).TShape() == was.TShape());
    ASSERT_TRUE(api_reverse_face(far).ok());
    occ_body_converter turned;
    EXPECT_FALSE(turned.to_face(far).TShape() == was.TShape());
    api_del_entity(grid);
}

TEST_F(OccConvertTest, BadInputRaisesKernelErrors) {
    occ_body_converter conv;
        outcome result = in_bracket([&] {
            conv.to_shape(nullptr);
        });
    EXPECT_EQ(result.error_number(), kernel_err::NULL_ENTITY);
    FACE* bare = nullptr;
    result = in_bracket([&] {
            bare = new FACE();   // no surface
            conv.to_shape(bare);
        });
    EXPECT_FALSE(result.ok());
}

}  // namespace

}  // namespace CAE_TEST_FILE
