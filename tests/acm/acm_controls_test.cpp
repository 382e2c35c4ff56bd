// Element types, mesh styles, part seeds, map and sweep regions, virtual-child back pointers and
// the queries over them, with their kernel-file round trips.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "acm/impl/acm_ElemTypeProp.h"
#include "acm/impl/acm_MapRegionProp.h"
#include "acm/impl/acm_MeshPropUtils.h"
#include "acm/impl/acm_MeshStyleProp.h"
#include "acm/impl/acm_PartSeedProp.h"
#include "acm/impl/acm_SweepRevRegionProp.h"
#include "acm/impl/acm_VirtualChildBPA.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "acm_test_util.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/kernel_api.h"

namespace CAE_TEST_FILE {

namespace {

// Attaches mesh controls to the faces, edges, coedges and body of a cuboid through the flat
// creation functions, then reads them back through the property classes or the query functions.
// The tests cover which of two competing controls stays, how controls merge, where a seed is
// looked up, and what survives saving and restoring. The fixture makes a fresh cuboid for each
// test and lists its topology once; those lists point into the body and are valid only while it
// lives. Handles and id arrays are thin wrappers over the caller's data, so that data must outlive
// the call.
class MeshControls : public testing::Test {
protected:
    void SetUp() override {
        acm_test::Start();
        ASSERT_TRUE(api_make_cuboid(10, 10, 10, body).ok());
        api_get_faces(body, faces);
        api_get_edges(body, edges);
        api_get_coedges(body, coedges);
        api_get_vertices(body, vertices);
    }
    void TearDown() override { api_del_entity(body); }

    // Returns the creation status, which the tests read as 0 for attached and 1 for discarded. The
    // first slot holds the line, quad or hex element and the third the tetrahedral one; the second
    // keeps its default. The ids come by value because the array wrapper needs a writable pointer
    // to them.
    static int ElemType(ENTITY* e, std::vector<int> ids, const char* lqh, int layer) {
        cax_ElemCtrlParams g[3];
        g[0].SetElemType(lqh);
        g[2].SetElemType("C3D4");
        cax_ENTITY h = CaxEntity(e);
        cax_IntArray a{static_cast<int>(ids.size()), ids.data()};
        return cax_ElemTypePropFirstCreation(&h, &a, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_ELEMENT, 0, g, layer);
    }

    BODY* body = nullptr;
    ENTITY_LIST faces, edges, coedges, vertices;
};

TEST_F(MeshControls, ElementTypeAttachRuleKeepsOnePerLayer) {
    ENTITY* e = edges[0];
    // The last id of the list decides, not the first or the largest: against {3, 8} this list
    // would win on 9 but loses on 5.
    EXPECT_EQ(ElemType(e, {9, 5}, "T3D2", 0), 0);
    EXPECT_EQ(ElemType(e, {3, 8}, "T3D3", 0), 0);   // 8 > 5: the new one wins
    EXPECT_STREQ(acm_ElemTypeProp::FindLayer(e, 0)->Controls().GetLineQuadHexElem(), "T3D3");
    EXPECT_EQ(ElemType(e, {3, 8}, "B21", 0), 1);    // same list: discarded
    EXPECT_EQ(ElemType(e, {1, 2}, "B21", 0), 1);    // smaller last id: discarded
    EXPECT_EQ(ElemType(e, {1, 2}, "B22", 2), 0);    // another layer never competes
    EXPECT_STREQ(acm_ElemTypeProp::FindLayer(e, 0)->Controls().GetLineQuadHexElem(), "T3D3");
    EXPECT_STREQ(acm_ElemTypeProp::FindLayer(e, 2)->Controls().GetLineQuadHexElem(), "B22");

    // Copy of layer 0 replaces only the target's layer-0 control.
    ENTITY* f = edges[1];
    // The target's ids 20 and 21 are higher than the source's 8, so the copy below could not
    // succeed under the attach rule; copying replaces the control regardless.
    ElemType(f, {20}, "OLD0", 0);
    ElemType(f, {21}, "KEEP2", 2);
    cax_ENTITY from = CaxEntity(e), to = CaxEntity(f);
    EXPECT_EQ(cax_MeshPropUtils_CopyPropFromTo(&from, &to, PROPERTY_ELEMENT), 1);
    EXPECT_STREQ(acm_ElemTypeProp::FindLayer(f, 0)->Controls().GetLineQuadHexElem(), "T3D3");
    EXPECT_STREQ(acm_ElemTypeProp::FindLayer(f, 2)->Controls().GetLineQuadHexElem(), "KEEP2");
    // Neither edge has a load property, so there is nothing to copy and the result is 0.
    EXPECT_EQ(cax_MeshPropUtils_CopyPropFromTo(&from, &to, PROPERTY_LOAD), 0);

    char name[16];
    // The buffer is filled without a terminator, so the comparison below passes only if the call
    // writes the whole string and its ending zero. The expected text needs 15 of the 16 bytes.
    std::memset(name, 'x', sizeof name);
    int order = -1;
    // The edge has controls on layers 0 and 2, so asking for 5 finds none. The call returns 0 but
    // still fills in the name, and it accepts null for outputs that are not wanted.
    EXPECT_EQ(cax_MeshPropUtils_ElemCtrlParams_GetData(&from, 5, name, &order, nullptr, nullptr, nullptr, nullptr,
                                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       nullptr, nullptr, nullptr, nullptr, nullptr, 0),
              0);
    EXPECT_STREQ(name, "NOT_APPLICABLE");
    // Deletion works on one layer; the control on layer 2 has to remain.
    EXPECT_EQ(cax_MeshPropUtils_DeleteElemTypeProp(&from, 0), 1);
    EXPECT_EQ(acm_ElemTypeProp::FindLayer(e, 0), nullptr);
    EXPECT_NE(acm_ElemTypeProp::FindLayer(e, 2), nullptr);
}

TEST(ElemTypeNames, OldNamesConvert) {
    // A converted name swaps the prefix and lowers the number by 2, keeping the suffix: CGPE10RH
    // becomes CPEG, 10 - 2 = 8, RH. A bare prefix, a number such as 7 and lower-case names pass
    // through unchanged.
    const char* table[][2] = {{"CGPE5H", "CPEG3H"}, {"CGPE6MH", "CPEG4MH"}, {"CGPE10RH", "CPEG8RH"},
                              {"CGPE10", "CPEG8"},  {"CGPE", "CGPE"},       {"CGPE7", "CGPE7"},
                              {"C3D4", "C3D4"},     {"cgpe5h", "cgpe5h"}};
    for (auto& row : table) EXPECT_STREQ(acm_ConvertCGPEName(cax_String(row[0])).ConstGetString(), row[1]) << row[0];
}

TEST(ElemTypeFlags, FlagDataChanges) {
    int o[6];
    // The outputs follow the order of the inputs. The values here are the unchanged state, 0 for
    // the three reals and 1 for the three integers, so no flag is set.
    cax_ElemCtrlParams_FlagDataChanges(0, 0, 0, 1, 1, 1, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5]);
    EXPECT_EQ(std::vector<int>(o, o + 6), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    // The first real and the second integer differ from that state, which raises flags 0 and 4
    // alone.
    cax_ElemCtrlParams_FlagDataChanges(0.5, 0, 0, 1, 2, 1, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5]);
    EXPECT_EQ(std::vector<int>(o, o + 6), (std::vector<int>{1, 0, 0, 0, 1, 0}));
    // A real this close to zero counts as unchanged, so rounding noise does not raise a flag.
    cax_ElemCtrlParams_FlagDataChanges(1e-11, 0, 0, 1, 1, 1, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5]);
    EXPECT_EQ(o[0], 0);
}

TEST(MeshStyleMerge, CombinationRules) {
    cax_MeshControls s(TRI_TOPO, MAP, MINIMUM_TRANS, ALLOW_STRUCT_ALG, 1.5);
    cax_MeshControls t(QUAD_TOPO, MAP, MINIMUM_TRANS, ALLOW_STRUCT_ALG, 2.0);
    // The result is written into the second argument. Two mapped techniques merge to free,
    // although they are equal, because the topologies differ.
    acm_MeshStyleProp::MergeControls(s, t);
    EXPECT_EQ(t.m_meshTopology, QUAD_TOPO);
    EXPECT_EQ(t.m_meshTechnique, FREE);
    EXPECT_DOUBLE_EQ(t.m_growthRatio, 2.0);
    cax_MeshControls s2(HEX_TOPO, SWEEP_REV, DEFAULT_TRANS, ALLOW_STRUCT_ALG, 0.0);
    cax_MeshControls t2(HEX_TOPO, SWEEP_REV, MINIMUM_TRANS, DISALLOW_STRUCT_ALG, 0.0);
    // Equal topologies are kept, but two sweep techniques still merge to unknown. Transition and
    // structured-algorithm settings differ here, and the minimum transition and the disallowing
    // value stand.
    acm_MeshStyleProp::MergeControls(s2, t2);
    EXPECT_EQ(t2.m_meshTopology, HEX_TOPO);
    EXPECT_EQ(t2.m_meshTechnique, MTECH_UNKNOWN);
    EXPECT_EQ(t2.m_meshTransition, MINIMUM_TRANS);
    EXPECT_EQ(t2.m_allowStructAlg, DISALLOW_STRUCT_ALG);
}

// The lookup goes from the coedge's own seed to the part seed on the body and then to fixed
// fallback values. Each deletion below uncovers the next level.
TEST_F(MeshControls, SeedPrecedenceAndNoInheritance) {
    cax_BODY b = CaxBody(body);
    cax_PartSeedPropFirstCreation(&b, 3, 2.0, 0.1, 0.5, SEED_FREE);
    cax_PartSeedPropFirstCreation(&b, 4, 5.0, 0.2, 0.25, SEED_FINER);   // replaces the first
    cax_ENTITY coedge = CaxEntity(coedges[0]);
    std::vector<int> ids{11};
    cax_IntArray a{1, ids.data()};
    const cax_SeedControls seed(6, SEED_FIXED, USER_CREATOR);
    ASSERT_EQ(cax_EdgeSeedPropFirstCreation(&coedge, &a, SPLIT_CUSTOM, MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1, &seed),
              0);
    int st, type, cr, n;
    double sz, ratio, sag, minSz, factor;
    // The seed on the coedge hides the part seed even though both are present.
    cax_MeshPropUtils_GetSeedControlData(&coedge, &b, &st, &type, &cr, &n, &sz, &ratio, &sag, &minSz, &factor);
    EXPECT_EQ(type, SEED_BY_NUMBER);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(cax_MeshPropUtils_DeleteEdgeSeedProp(&coedge), 1);
    cax_MeshPropUtils_GetSeedControlData(&coedge, &b, &st, &type, &cr, &n, &sz, &ratio, &sag, &minSz, &factor);
    EXPECT_EQ(type, SEED_PART);
    // The part seed was created without naming a creator, and the query reports it as the user's.
    EXPECT_EQ(cr, USER_CREATOR);
    EXPECT_EQ(st, SEED_FINER);
    EXPECT_DOUBLE_EQ(sz, 5.0);
    EXPECT_DOUBLE_EQ(sag, 0.2);
    EXPECT_DOUBLE_EQ(factor, 0.25);
    // The minimum size is derived from size and factor: 5.0 * 0.25 = 1.25. The replaced seed would
    // have given 2.0 * 0.5 = 1.0.
    EXPECT_DOUBLE_EQ(minSz, 1.25);
    EXPECT_EQ(cax_MeshPropUtils_DeletePartSeedProp(&b), 1);
    cax_MeshPropUtils_GetSeedControlData(&coedge, &b, &st, &type, &cr, &n, &sz, &ratio, &sag, &minSz, &factor);
    // With no seed left the outputs are still written, with a ratio of 1.0 and a minimum size of
    // -1.0, so values from the previous query do not linger.
    EXPECT_EQ(type, SDTYPE_UNKNOWN);
    EXPECT_DOUBLE_EQ(ratio, 1.0);
    EXPECT_DOUBLE_EQ(minSz, -1.0);

    // A mesh style on a face is not inherited by its edges.
    cax_ENTITY face = CaxEntity(faces[0]);
    const cax_MeshControls mc(QUAD_TOPO, MAP, MINIMUM_TRANS, ALLOW_STRUCT_ALG, 1.2);
    ASSERT_EQ(cax_MeshStylePropFirstCreation(&face, &a, SPLIT_CUSTOM, MERGE_CUSTOM, PROPERTY_MESH, 1, &mc), 0);
    int topo, tech, alg, trans, allow;
    double growth;
    cax_MeshPropUtils_GetMeshControlData(&face, &topo, &tech, &alg, &trans, &allow, &growth);
    EXPECT_EQ(topo, QUAD_TOPO);
    EXPECT_EQ(tech, MAP);
    // This edge bounds the very face that carries the style, so it is the place where inheritance
    // would show.
    cax_ENTITY edge = CaxEntity(static_cast<FACE*>(faces[0])->loop()->start()->edge());
    cax_MeshPropUtils_GetMeshControlData(&edge, &topo, &tech, &alg, &trans, &allow, &growth);
    EXPECT_EQ(topo, MTOPO_UNKNOWN);
    EXPECT_EQ(cax_MeshPropUtils_ResetMeshControlsMeshTech(&face), 1);
    // The reset clears the technique only; the property stays on the face and can still be found.
    EXPECT_EQ(acm_MeshStyleProp::Find(faces[0])->Controls().m_meshTechnique, MTECH_UNKNOWN);
}

TEST_F(MeshControls, EveryControlRoundTripsThroughKernelFiles) {
    FACE* face = static_cast<FACE*>(faces[0]);
    // The first coedge of the face's loop is used because the same steps lead to its counterpart
    // in the restored body.
    COEDGE* path = face->loop()->start();
    std::vector<int> ids{5, 6};
    cax_IntArray a{2, ids.data()};
    cax_ENTITY hf = CaxEntity(face);
    const cax_MeshControls mc(TET_TOPO, FREE, DEFAULT_TRANS, ALLOW_STRUCT_ALG, 1.7);
    ASSERT_EQ(cax_MeshStylePropFirstCreation(&hf, &a, SPLIT_CUSTOM, MERGE_CUSTOM, PROPERTY_MESH, 2, &mc), 0);
    ENTITY* corners[2] = {path->start(), path->end()};
    cax_ENTITY_LIST cl{corners, 2};
    cax_MapRegionPropFirstCreation(&hf, &a, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MAPRGN, 0, &cl);
    cax_COEDGE hp = CaxCoedge(path);
    ASSERT_EQ(cax_SweepRevRegionPropFirstCreation(&hf, &a, SPLIT_COPY, MERGE_EXPAND, PROPERTY_SWPRGN, 0, &hp, 1), 0);
    // The old-style name is chosen on purpose, to show that restoring a current record does not
    // rewrite it.
    ElemType(face, {5}, "CGPE5H", 3);
    cax_BODY b = CaxBody(body);
    cax_PartSeedPropFirstCreation(&b, 8, 4.0, 0.3, 0.1, SEED_FIXED);
    // The address of a local means nothing outside this run, so the attribute is expected back
    // with a null pointer instead of this value.
    int marker = 0;
    acm_VirtualChildBPA::Change(path, &marker);

    ENTITY_LIST list;
    list.add(body);
    // The original body is left alone, so both formats save the same controls and each pass checks
    // its own restored copy.
    for (bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "binary");
        const std::string data = kernel_fixtures::save_entities(list, text);
        ASSERT_FALSE(data.empty());
        ENTITY_LIST back;
        ASSERT_TRUE(kernel_fixtures::restore_entities(data, text, back).ok());
        BODY* rb = acm_test::FirstBody(back);
        ASSERT_NE(rb, nullptr);
        ENTITY_LIST rf;
        api_get_faces(rb, rf);
        // Faces come back in the order they were saved, so index 0 is the counterpart of the face
        // that was given the controls.
        FACE* f = static_cast<FACE*>(rf[0]);
        acm_MeshStyleProp* ms = acm_MeshStyleProp::Find(f);
        ASSERT_NE(ms, nullptr);
        EXPECT_EQ(ms->Controls(), mc);
        EXPECT_EQ(ms->DominanceLevel(), 2u);
        EXPECT_EQ(ms->GetFeatureIdCount(), 2);
        acm_MapRegionProp* mr = acm_MapRegionProp::Find(f);
        ASSERT_NE(mr, nullptr);
        ASSERT_EQ(mr->CornerCount(), 2);
        COEDGE* rpath = f->loop()->start();
        // Corners and path are compared with the restored topology: the references must lead into
        // the new body, not back to the original.
        EXPECT_EQ(mr->Corner(0), rpath->start());
        EXPECT_EQ(mr->Corner(1), rpath->end());
        acm_SweepRevRegionProp* sw = acm_SweepRevRegionProp::Find(f);
        ASSERT_NE(sw, nullptr);
        EXPECT_EQ(sw->PathCoedge(), rpath);
        EXPECT_TRUE(sw->EdgeAligned());
        acm_ElemTypeProp* et = acm_ElemTypeProp::FindLayer(f, 3);
        ASSERT_NE(et, nullptr);
        EXPECT_STREQ(et->Controls().GetLineQuadHexElem(), "CGPE5H");   // version 5: no conversion
        EXPECT_STREQ(et->Controls().GetTetElem(), "C3D4");
        cax_BODY hb = CaxBody(rb);
        int has = 0;
        cax_MeshPropUtils_GcHasPartSeedProp(&hb, &has);
        EXPECT_EQ(has, 1);
        double size = 0, sag = 0, factor = 0, minSz = 0, ratio = 0;
        int st, type, cr, n;
        cax_MeshPropUtils_GetPartSeedControlData(&hb, &st, &type, &cr, &n, &size, &ratio, &sag, &minSz, &factor);
        EXPECT_DOUBLE_EQ(size, 4.0);
        EXPECT_DOUBLE_EQ(sag, 0.3);
        EXPECT_EQ(st, SEED_FIXED);
        // The back pointer comes back empty.
        EXPECT_NE(acm_VirtualChildBPA::Find(rpath), nullptr);
        EXPECT_EQ(acm_VirtualChildBPA::GetBP(rpath), nullptr);
        cax_ENTITY hrf = CaxEntity(f);
        int count = -1;
        void** arr = nullptr;
        EXPECT_EQ(cax_MeshPropUtils_GetMapRgnCorners(&hrf, &count, &arr), 1);
        EXPECT_EQ(count, 2);
        // The corner array is allocated by the query and belongs to the caller, who frees it with
        // mem_Free.
        mem_Free(arr);
        cax_MeshPropUtils_GcHasASweepRegionProp(&hrf, &has);
        EXPECT_EQ(has, 1);
        // The fixture deletes only its own cuboid, so each restored body has to go here.
        api_del_entity(rb);
    }
}

TEST_F(MeshControls, StaleSweepRegionIsRemovedAndMapCornersCleared) {
    FACE* face = static_cast<FACE*>(faces[0]);
    FACE* other = static_cast<FACE*>(faces[1]);
    std::vector<int> ids{5};
    cax_IntArray a{1, ids.data()};
    cax_ENTITY hf = CaxEntity(face);
    // A path coedge of another face: not on this face's loops.
    COEDGE* foreign = nullptr;
    // The coedges of a loop form a ring, so the inner walk stops when the next one is the start
    // again. The outer condition ends the search once a coedge is found.
    for (LOOP* l = other->loop(); l && !foreign; l = l->next())
        for (COEDGE* c = l->start(); c; c = c->next()) {
            // The partner must not lie on the first face either, or the edge itself would still
            // border it. Two faces of a cuboid share at most one edge, so a suitable coedge
            // exists.
            if (c->partner() && c->partner()->loop()->face() != face) {
                foreign = c;
                break;
            }
            if (c->next() == l->start()) break;
        }
    ASSERT_NE(foreign, nullptr);
    cax_COEDGE hp = CaxCoedge(foreign);
    // Creation does not check that the path lies on the face; the property is attached all the
    // same.
    cax_SweepRevRegionPropFirstCreation(&hf, &a, SPLIT_COPY, MERGE_EXPAND, PROPERTY_SWPRGN, 0, &hp, 0);
    ASSERT_NE(acm_SweepRevRegionProp::Find(face), nullptr);
    int has = 7;
    // This query changes the model: it removes a region whose path is not on the face. It returns
    // 1 even then, so callers must read the output to learn whether a region exists.
    EXPECT_EQ(cax_MeshPropUtils_GcHasASweepRegionProp(&hf, &has), 1);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(acm_SweepRevRegionProp::Find(face), nullptr);

    // The array has one null entry because C++ has no zero-length arrays; the list's count of 0 is
    // what makes it empty.
    ENTITY* none[1] = {nullptr};
    cax_ENTITY_LIST cl{none, 0};
    cax_MapRegionPropFirstCreation(&hf, &a, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MAPRGN, 0, &cl);
    // A region without corners still counts as a map region until it is cleared. Here the return
    // value carries the answer, unlike in the sweep query above.
    EXPECT_EQ(cax_MeshPropUtils_GcHasAMapRegionProp(&hf, &has), 1);
    EXPECT_EQ(cax_MeshPropUtils_ClearMapCornersProp(&hf), 1);
    EXPECT_EQ(cax_MeshPropUtils_GcHasAMapRegionProp(&hf, &has), 0);
    int count = 5;
    // Both outputs start with non-empty values, which shows that the failed lookup resets them to
    // 0 and null.
    void** arr = reinterpret_cast<void**>(&count);
    EXPECT_EQ(cax_MeshPropUtils_GetMapRgnCorners(&hf, &count, &arr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(arr, nullptr);
}

TEST_F(MeshControls, VirtualChildPointers) {
    COEDGE* c = static_cast<COEDGE*>(coedges[0]);
    cax_ENTITY hc = CaxEntity(c), he = CaxEntity(c->edge());
    int a = 0, b = 0;
    cax_VirtualChildBPA_Change(&hc, &a);
    // The second call replaces the first pointer. The locals serve only as distinct addresses to
    // compare.
    cax_VirtualChildBPA_Change(&hc, &b);
    void* out = nullptr;
    cax_VirtualChildBPA_GetBP(&hc, &out);
    EXPECT_EQ(out, &b);
    // Asking the coedge's edge gives null and overwrites the earlier result, so the pointer
    // belongs to the coedge alone.
    cax_VirtualChildBPA_GetBP(&he, &out);
    EXPECT_EQ(out, nullptr);
    // The partner's pointer is what the coedge's partner query gives.
    cax_ENTITY hpartner = CaxEntity(c->partner());
    void* partnerOut = &a;
    // The question is put to the partner, whose own partner is the original coedge, so the pointer
    // set there is returned. Starting from the other address rules out a value left untouched.
    EXPECT_EQ(cax_MeshPropUtils_GetPartnerChildCoed(&hpartner, &partnerOut), 1);
    EXPECT_EQ(partnerOut, &b);
    cax_VirtualChildBPA_Delete(&hc);
    EXPECT_EQ(acm_VirtualChildBPA::Find(c), nullptr);
}

}  // namespace

namespace {

// Records of the first layout (version 0: topology, technique, transition) restore with the
// algorithm the version implied: free tetrahedra take the new tetrahedral algorithm, everything
// else the medial axis.
TEST_F(MeshControls, VersionZeroMeshStyleRecordsRestoreTheirAlgorithm) {
    struct Case {
        cax_MeshTopology topology;
        cax_MeshTechnique technique;
        cax_MeshAlgorithm expected;
    } cases[] = {{TET_TOPO, FREE, NEW_TET_ALGORITHM}, {HEX_TOPO, FREE, MEDIAL_AXIS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topology);
        // Each case has its own body and restored copy and deletes both, leaving the fixture's
        // cuboid out of it.
        BODY* b = nullptr;
        ASSERT_TRUE(api_make_cuboid(10, 10, 10, b).ok());
        ENTITY_LIST fs;
        api_get_faces(b, fs);
        int id = 5;
        cax_IntArray a{1, &id};
        cax_ENTITY hf = CaxEntity(fs[0]);
        const cax_MeshControls mc(c.topology, c.technique, DEFAULT_TRANS, ALLOW_STRUCT_ALG, 1.7);
        ASSERT_EQ(cax_MeshStylePropFirstCreation(&hf, &a, SPLIT_CUSTOM, MERGE_CUSTOM, PROPERTY_MESH, 2, &mc), 0);
        ENTITY_LIST list;
        list.add(b);
        // The text form is needed because the record is found and rewritten as a string below.
        std::string data = kernel_fixtures::save_entities(list, true);

        // Rewrite the current record's own part as a version-0 one.
        const std::string current = " 4 " + std::to_string(c.topology) + " " + std::to_string(c.technique) + " " +
                                    std::to_string(acm_MeshStyleProp::Find(fs[0])->Controls().m_meshAlgorithm) +
                                    " 2 1.7 1 #";
        const std::size_t at = data.find(current);
        // Stopping here matters, since replace throws when given npos as its position. The saved
        // text is printed to show how the record differs from the expected one.
        ASSERT_NE(at, std::string::npos) << data;
        // Seven values shrink to four: version, topology, technique and transition stay, while the
        // algorithm, the growth ratio 1.7 and the structured-algorithm flag are dropped. What
        // comes before the version number is left as it was saved.
        data.replace(at, current.size(),
                     " 0 " + std::to_string(c.topology) + " " + std::to_string(c.technique) + " 2 #");

        ENTITY_LIST back;
        ASSERT_TRUE(kernel_fixtures::restore_entities(data, true, back).ok());
        BODY* rb = acm_test::FirstBody(back);
        ASSERT_NE(rb, nullptr);
        ENTITY_LIST rf;
        api_get_faces(rb, rf);
        const acm_MeshStyleProp* ms = acm_MeshStyleProp::Find(rf[0]);
        ASSERT_NE(ms, nullptr);
        EXPECT_EQ(ms->Controls().m_meshTopology, c.topology);
        EXPECT_EQ(ms->Controls().m_meshTechnique, c.technique);
        EXPECT_EQ(ms->Controls().m_meshTransition, DEFAULT_TRANS);
        // The text no longer holds an algorithm, so this value is worked out while restoring. Both
        // cases use the free technique, so the topology alone makes the difference.
        EXPECT_EQ(ms->Controls().m_meshAlgorithm, c.expected);
        api_del_entity(rb);
        api_del_entity(b);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
