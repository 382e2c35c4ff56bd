// The edge density: construction, attachment, counts, states, shared seed storage, the uniform,
// biased and given distributions, the inverse query, synchronisation and the debug print.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns_models.h"
#include "gml/impl/gml_CoedgeList.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

using dns_test::Model;

using dns_test::Reason;

const double kO[3] = {0, 0, 0};
const double kX10[3] = {10, 0, 0};

class EdgeDensity : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dns_test::Start(); }
};

double* Params(std::initializer_list<double> values) {
    double* p = static_cast<double*>(mem_Malloc(sizeof(double) * values.size()));
    int i = 0;
    for (double v : values) p[i++] = v;
    return p;
}

// Element lengths of a parameter array on a straight edge along x from the origin (parameter =
// arc length scaled by the curve's parametrisation, positions taken instead).
std::vector<double> ElementLengths(const double* posns, int n) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(dns_test::At(posns, i).GetDistance(dns_test::At(posns, i + 1)));
    return out;
}

TEST_F(EdgeDensity, DefaultsAttachmentAndPartners) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* c = m.CoedgeOfLength(10);
    ASSERT_NE(c, nullptr);
    gml_CoedgeGI* partner = c->NextOnEdge();
    ASSERT_NE(partner, nullptr);
    ASSERT_NE(partner, c);

    auto* d = new dns_EdgeDensity(c);
    EXPECT_EQ(d->NumElem(), 4);
    EXPECT_EQ(d->EDStatus(), SEED_FREE);
    EXPECT_EQ(d->SeedCreator(), SYSTEM_CREATOR);
    EXPECT_EQ(d->IntproNumElem(), 4);
    EXPECT_EQ(dns_EdgeDensity::TypeId(), 52625409u);
    EXPECT_EQ(d->DynTypeId(), 52625409u);
    EXPECT_EQ(dns_GetDensity(partner), nullptr);
    d->ApplyToEdge();
    EXPECT_EQ(dns_GetDensity(c), d);
    EXPECT_EQ(dns_GetDensity(partner), d);

    // A second density on either coedge of the edge is refused; the first stays.
    for (gml_CoedgeGI* on : {c, partner}) {
        std::unique_ptr<dns_EdgeDensity> second(new dns_EdgeDensity(on));
        EXPECT_EQ(Reason([&] { second->ApplyToEdge(); }), "ERROR: Edge Seed data is corrupted. ");
        EXPECT_EQ(dns_GetDensity(on), d);
    }

    // A side sums only while every coedge has a density.
    gml_CoedgeGI* other = m.OtherCoedgeOfLength(20, c);
    ASSERT_NE(other, nullptr);
    gml_CoedgeList side;
    side.Append(*c);
    EXPECT_EQ(dns_NumIntproElemsInSide(&side), 4);
    side.Append(*other);
    EXPECT_EQ(dns_NumIntproElemsInSide(&side), 0);
    EXPECT_EQ(dns_NumUserElemsInSide(&side), 0);
    (new dns_EdgeDensity(other, 7))->ApplyToEdge();
    EXPECT_EQ(dns_NumIntproElemsInSide(&side), 11);
}

TEST_F(EdgeDensity, CountsFromSizeRoundHalvesUpAndAtLeastOne) {
    Model m(dns_test::LineWire(kO, kX10));
    gml_CoedgeGI* c = m.CoedgeOfLength(10);
    ASSERT_NE(c, nullptr);
    struct Case {
        double size;
        int n;
    };
    for (const Case& k : {Case{4, 3}, Case{20, 1}, Case{30, 1}, Case{3, 3}, Case{2.5, 4}}) {
        ASSERT_EQ(dns_test::SetEdgeSeed(c->CaxRepresentation(), cax_SeedControls(k.size, SEED_FREE, USER_CREATOR, SEED_BY_SIZE)), 0);
        dns_EdgeDensity d(c);
        EXPECT_EQ(d.Type(), SEED_BY_SIZE);
        EXPECT_EQ(d.NumElem(), k.n) << "size " << k.size;
        EXPECT_EQ(d.IntproNumElem(), k.n);
    }
    // A size that is not positive is refused with a clear text instead of a division by zero.
    ASSERT_EQ(dns_test::SetEdgeSeed(c->CaxRepresentation(), cax_SeedControls(0.0, SEED_FREE, USER_CREATOR, SEED_BY_SIZE)), 0);
    EXPECT_EQ(Reason([&] { dns_EdgeDensity d(c); }), "dns_EdgeDensity*** - Seed size must be a positive number");
}

TEST_F(EdgeDensity, EdgeBelowToleranceHasNoSeeds) {
    Model m(dns_test::LineWire(kO, kX10));
    gml_CoedgeGI* c = m.CoedgeOfLength(10);
    ASSERT_NE(c, nullptr);
    const double old = gsl_Util::GetTolerance(0);
    gsl_Util::SetTolerance(0, 20.0);
    {
        dns_EdgeDensity d(c);
        EXPECT_EQ(d.NumElem(), 0);
        EXPECT_EQ(d.GetUserSeedPosns(), nullptr);
        EXPECT_EQ(d.GetUserSeedParams(), nullptr);
        EXPECT_EQ(Reason([&] { d.NumElemsParam(0.5); }),
                  "dns_EdgeDensity: Cannot find element length param on edge with no elements");
    }
    gsl_Util::SetTolerance(0, old);
}

TEST_F(EdgeDensity, EstimatedFromNeighbours) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* a = m.CoedgeOfLength(10);
    gml_CoedgeGI* b = m.CoedgeOfLength(20);
    gml_CoedgeGI* c20 = m.OtherCoedgeOfLength(20, b);
    gml_CoedgeGI* c10 = m.OtherCoedgeOfLength(10, a);
    ASSERT_TRUE(a && b && c20 && c10);
    // Neighbours without densities: the default 4 elements.
    {
        dns_EdgeDensity d(*c20, *a, *b);
        EXPECT_EQ(d.NumElem(), 4);
        EXPECT_EQ(d.Type(), SEED_BY_NUMBER);
    }
    // One by size (2) and one by number (5 on 20, size 4): a size seed of the mean size 3.
    ASSERT_EQ(dns_test::SetEdgeSeed(a->CaxRepresentation(), cax_SeedControls(2.0, SEED_FREE, USER_CREATOR, SEED_BY_SIZE)), 0);
    (new dns_EdgeDensity(a))->ApplyToEdge();
    (new dns_EdgeDensity(b, 5))->ApplyToEdge();
    {
        dns_EdgeDensity d(*c20, *a, *b);
        EXPECT_EQ(d.Type(), SEED_BY_SIZE);
        EXPECT_DOUBLE_EQ(d.UserDefinedSize(), 3.0);   // (2 + 20/5) / 2
        EXPECT_EQ(d.NumElem(), 7);                     // 20 / 3 = 6.67
    }
    // Two by number, sizes 2 (10/5) and 4 (20/5), on an edge of length 10: 10/3 = 3.33 gives 3.
    Model m2(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* a2 = m2.CoedgeOfLength(10);
    gml_CoedgeGI* b2 = m2.CoedgeOfLength(20);
    gml_CoedgeGI* c2 = m2.OtherCoedgeOfLength(10, a2);
    (new dns_EdgeDensity(a2, 5))->ApplyToEdge();
    (new dns_EdgeDensity(b2, 5))->ApplyToEdge();
    dns_EdgeDensity d(*c2, *a2, *b2);
    EXPECT_EQ(d.Type(), SEED_BY_NUMBER);
    EXPECT_EQ(d.NumElem(), 3);
    EXPECT_EQ(d.IntproNumElem(), 3);
}

TEST_F(EdgeDensity, StateOperations) {
    Model m(dns_test::LineWire(kO, kX10));
    gml_CoedgeGI* c = m.CoedgeOfLength(10);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(dns_test::SetEdgeSeed(c->CaxRepresentation(), cax_SeedControls(5, SEED_FREE, USER_CREATOR)), 0);

    {   // SetFixedSystemData on a fixed density only releases the parameters (the sanitizers
        // check the release); SetFinerSystemData afterwards changes nothing.
        dns_EdgeDensity d(c);
        d.SetFixedSystemData(2, Params({0, 5, 10}));
        EXPECT_EQ(d.EDStatus(), SEED_FIXED);
        EXPECT_EQ(d.NumElem(), 2);
        EXPECT_TRUE(d.SystemFixed());
        EXPECT_EQ(d.CachedControls().m_numElems, 5);
        EXPECT_EQ(d.UserParamsRaw(), d.IntproParamsRaw());
        ASSERT_NE(d.IntproPosnsRaw(), nullptr);
        EXPECT_NEAR(dns_test::At(d.IntproPosnsRaw(), 1).X(), 5.0, 1e-9);
        const double* before = d.IntproParamsRaw();
        d.SetFixedSystemData(3, Params({0, 1, 2, 10}));
        EXPECT_EQ(d.NumElem(), 2);
        EXPECT_EQ(d.IntproParamsRaw(), before);
        d.SetFinerSystemData(9);
        EXPECT_EQ(d.EDStatus(), SEED_FIXED);
        EXPECT_EQ(d.NumElem(), 2);
        EXPECT_EQ(d.IntproNumElem(), 2);
        // Reset returns to the controls on the model, not the cached ones.
        d.ResetUserDataFromCache();
        EXPECT_EQ(d.NumElem(), 5);
        EXPECT_EQ(d.EDStatus(), SEED_FREE);
        EXPECT_FALSE(d.CacheSaved());
        EXPECT_FALSE(d.SystemFixed());
        EXPECT_EQ(d.IntproNumElem(), 5);
        EXPECT_EQ(d.CachedControls().m_numElems, 4);
    }
    {   // SetFinerSystemData with the user count keeps the user seeds.
        dns_EdgeDensity d(c);
        const double* user = d.GetUserSeedPosns();
        d.SetFinerSystemData(5);
        EXPECT_EQ(d.EDStatus(), SEED_FINER);
        EXPECT_EQ(d.SeedCreator(), USER_CREATOR);
        EXPECT_EQ(d.UserPosnsRaw(), user);
        d.SetFinerSystemData(7);
        EXPECT_EQ(d.UserPosnsRaw(), nullptr);
        EXPECT_EQ(d.NumElem(), 7);
    }
    {   // Reset without a system change only drops the size samples.
        dns_EdgeDensity d(c);
        d.SetUserNumElem(3);
        EXPECT_EQ(d.SeedCreator(), SYSTEM_CREATOR);
        d.ResetUserDataFromCache();
        EXPECT_EQ(d.NumElem(), 3);
    }
    {   // CopyIntproToUser gives the user arrays copies of their own; conflicts are cleared.
        dns_EdgeDensity d(c);
        d.SetIntproNumElem(8);
        ASSERT_NE(d.GetIntproSeedPosns(), nullptr);
        d.SetInConflict(true);
        d.CopyIntproToUser();
        EXPECT_FALSE(d.InConflict());
        EXPECT_EQ(d.NumElem(), 8);
        EXPECT_EQ(d.SeedCreator(), USER_CREATOR);
        ASSERT_NE(d.UserPosnsRaw(), nullptr);
        EXPECT_NE(d.UserPosnsRaw(), d.IntproPosnsRaw());
        EXPECT_NE(d.UserParamsRaw(), d.IntproParamsRaw());
        for (int i = 0; i <= 8; ++i) EXPECT_DOUBLE_EQ(d.UserParamsRaw()[i], d.IntproParamsRaw()[i]);
        // Each operation that clears a conflict.
        for (const std::function<void()>& op : std::initializer_list<std::function<void()>>{
                 [&] { d.SetIntproNumElem(4); }, [&] { d.SetUserNumElem(6); }}) {
            d.SetInConflict(true);
            op();
            EXPECT_FALSE(d.InConflict());
        }
        d.SetInConflict(true);
        d.ConvertIntproToUser();
        EXPECT_EQ(d.NumElem(), 4);
        EXPECT_FALSE(d.InConflict());
    }
}

TEST_F(EdgeDensity, SharedSeedStorageIsReleasedOnce) {
    Model m(dns_test::LineWire(kO, kX10));
    gml_CoedgeGI* c = m.CoedgeOfLength(10);
    ASSERT_NE(c, nullptr);
    {   // Equal counts share the arrays; clearing the intpro seeds keeps the user seeds.
        dns_EdgeDensity d(c, 5);
        const double* p = d.GetIntproSeedPosns();
        EXPECT_EQ(p, d.UserPosnsRaw());
        d.ClearIntProSeeds();
        EXPECT_EQ(d.UserPosnsRaw(), p);
        EXPECT_NEAR(dns_test::At(p, 5).X(), 10.0, 1e-9);
        EXPECT_EQ(d.IntproNumElem(), 5);
    }
    {   // Shared, then a new user count, then shared again.
        dns_EdgeDensity d(c, 5);
        d.GetIntproSeedPosns();
        d.SetUserNumElem(3);
        EXPECT_EQ(d.UserPosnsRaw(), nullptr);
        ASSERT_NE(d.IntproPosnsRaw(), nullptr);
        const double* p = d.GetIntproSeedPosns();
        EXPECT_NEAR(dns_test::At(p, 1).X(), 2.0, 1e-9);
        d.SetIntproNumElem(3);
        d.GetIntproSeedPosns();
        EXPECT_EQ(d.IntproPosnsRaw(), d.UserPosnsRaw());
    }
    {   // Fixed by the system, cleared, destroyed.
        dns_EdgeDensity d(c, 5);
        d.GetUserSeedPosns();
        d.SetFixedSystemData(2, Params({0, 4, 10}));
        d.ClearIntProSeeds();
        EXPECT_NE(d.UserPosnsRaw(), nullptr);
        d.CopyIntproToUser();
        d.GetIntproSeedPosns();
    }
    {   // Fixed with the intpro count: the given parameters go, the intpro seeds stay shared.
        dns_EdgeDensity d(c, 5);
        d.GetIntproSeedPosns();
        d.SetFixedSystemData(5, Params({0, 1, 2, 3, 4, 10}));
        EXPECT_EQ(d.UserPosnsRaw(), d.IntproPosnsRaw());
        d.SetUserNumElem(2);
        d.ResetUserDataFromCache();
    }
}

TEST_F(EdgeDensity, UniformAndBiasedParametersRunFromTheLowEnd) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* up = m.CoedgeOfLength(30, 1);
    ASSERT_NE(up, nullptr);
    gml_CoedgeGI* down = nullptr;
    for (gml_CoedgeGI* p = up->NextOnEdge(); p && p != up; p = p->NextOnEdge())
        if (!p->IncreasingParameter()) down = p;
    ASSERT_NE(down, nullptr);

    dns_EdgeDensity du(up, 3), dd(down, 3);
    gsl_Point range;
    up->ParameterRange(range);
    double* one = du.UniformParams(1);
    EXPECT_DOUBLE_EQ(one[0], std::min(range.X(), range.Y()));
    EXPECT_DOUBLE_EQ(one[1], std::max(range.X(), range.Y()));
    mem_Free(one);
    for (int n : {1, 2, 5}) {
        double* a = du.UniformParams(n);
        double* b = dd.UniformParams(n);
        for (int i = 0; i <= n; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << n << " " << i;
        for (int i = 0; i < n; ++i) EXPECT_LT(a[i], a[i + 1]);
        mem_Free(a);
        mem_Free(b);
    }
    // LF ratio 4 on 3 elements (q = 2): L/7, 2L/7, 4L/7 from the low end, either direction.
    for (gml_CoedgeGI* c : {up, down}) {
        ASSERT_EQ(dns_test::SetEdgeSeed(c->CaxRepresentation(), cax_SeedControls(3, 4.0, SEED_FREE, USER_CREATOR)), 0);
        dns_EdgeDensity d(c);
        EXPECT_NEAR(d.GetUserQd(), 2.0, 1e-12);
        const double* p = d.GetUserSeedPosns();
        ASSERT_NE(p, nullptr);
        const std::vector<double> len = ElementLengths(p, 3);
        EXPECT_NEAR(len[0], 30.0 / 7, 1e-6);
        EXPECT_NEAR(len[1], 60.0 / 7, 1e-6);
        EXPECT_NEAR(len[2], 120.0 / 7, 1e-6);
        const double* t = d.GetUserSeedParams();
        EXPECT_LT(t[0], t[3]);
        EXPECT_EQ(&d.VertexAdjSmallestElem(), &d.FirstElemVertex());
        // Inverse query: 0 at the low end, n at the high end, 1 inside the first element.
        EXPECT_DOUBLE_EQ(d.NumElemsParam(t[0]), 0.0);
        EXPECT_NEAR(d.NumElemsParam(t[3]), 3.0, 1e-9);
        EXPECT_DOUBLE_EQ(d.NumElemsParam(0.5 * (t[0] + t[1])), 1.0);
        EXPECT_NEAR(d.NumElemsParam(t[2]), 2.0, 1e-9);
    }
    // LF ratio 1 is seeded uniformly.
    ASSERT_EQ(dns_test::SetEdgeSeed(up->CaxRepresentation(), cax_SeedControls(3, 1.0, SEED_FREE, USER_CREATOR)), 0);
    {
        dns_EdgeDensity d(up);
        const std::vector<double> len = ElementLengths(d.GetUserSeedPosns(), 3);
        for (double l : len) EXPECT_NEAR(l, 10.0, 1e-9);
        EXPECT_NEAR(d.NumElemsParam(d.GetUserSeedParams()[3]), 3.0, 1e-9);
    }
    // LF ratio 0 throws once the growth factor is computed.
    ASSERT_EQ(dns_test::SetEdgeSeed(up->CaxRepresentation(), cax_SeedControls(3, 0.0, SEED_FREE, USER_CREATOR)), 0);
    EXPECT_EQ(Reason([&] { dns_EdgeDensity d(up); }),
              "dns_EdgeDensity*** - Cannot create a geometric distribution with zero ratio");
}

TEST_F(EdgeDensity, WithoutReferenceCoedgeTheDistributionsThrow) {
    dns_EdgeDensity d(nullptr, 3);
    const std::string nul = "dns_EdgeDensity - connot generate nodes NULL coedge";
    const std::string geo = "dns_EdgeDensity*** - Geometric seeding needs reference coedge";
    EXPECT_EQ(Reason([&] { mem_Free(d.UniformParams(3)); }), nul);
    EXPECT_EQ(Reason([&] { mem_Free(d.BiasedParams(3, 2.0)); }), nul);
    EXPECT_EQ(Reason([&] { mem_Free(d.UniformUserPosns()); }), nul);
    EXPECT_EQ(Reason([&] { d.EnsureUniformIntproSeeds(); }), nul);
    EXPECT_EQ(Reason([&] { mem_Free(d.BiasedUserPosns()); }), geo);
    EXPECT_EQ(Reason([&] { d.EnsureBiasedIntproSeeds(); }), geo);
    EXPECT_EQ(Reason([&] { d.NumElemsParam(0.0); }), "dns_EdgeDensity*** reference coedge is NULL");
}

TEST_F(EdgeDensity, SolverSeedsAreStoredFromTheLowEnd) {
    Model m(dns_test::LineWire(kO, kX10));
    gml_CoedgeGI* c = m.CoedgeOfLength(10);
    ASSERT_NE(c, nullptr);
    dns_EdgeDensity d(c, 4);
    const double* before = d.GetIntproSeedPosns();
    ASSERT_NE(before, nullptr);
    // Counts below 1 are refused before anything is cleared.
    double dummy[3] = {0, 0, 0};
    for (int n : {0, -2}) {
        EXPECT_EQ(Reason([&] { d.SetIntproSeedPosns(dummy, n); }),
                  "dns_EdgeDensity*** - Cannot create an edge density with zero elements");
        EXPECT_EQ(d.IntproPosnsRaw(), before);
        EXPECT_EQ(d.IntproNumElem(), 4);
    }
    // Interior points from the high end are stored reversed; the end points are the vertices.
    double coords[] = {10, 0, 0, 9, 0, 0, 6, 0, 0, 2, 0, 0, 0, 0, 0};
    d.SetIntproSeedPosns(coords, 4);
    const double* p = d.GetIntproSeedPosns();
    const double* t = d.GetIntproSeedParams();
    const double expect[] = {0, 2, 6, 9, 10};
    for (int i = 0; i <= 4; ++i) EXPECT_NEAR(dns_test::At(p, i).X(), expect[i], 1e-9) << i;
    for (int i = 0; i < 4; ++i) EXPECT_LT(t[i], t[i + 1]);
    // Two elements: the one interior point as given.
    double two[] = {0, 0, 0, 3, 0, 0, 10, 0, 0};
    d.SetIntproSeedPosns(two, 2);
    EXPECT_NEAR(dns_test::At(d.GetIntproSeedPosns(), 1).X(), 3.0, 1e-9);
    EXPECT_EQ(d.IntproNumElem(), 2);
    // The user seeds stay: uniform 4 elements, NumElemsParam counts user elements.
    EXPECT_NEAR(d.NumElemsParam(d.GetUserSeedParams()[4]), 4.0, 1e-9);
    EXPECT_NEAR(d.NumElemsParam(d.GetUserSeedParams()[2]), 2.0, 1e-9);
}

TEST_F(EdgeDensity, SynchronizeSeedsAndDebug) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* a = m.CoedgeOfLength(10);
    gml_CoedgeGI* b = m.CoedgeOfLength(20);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(dns_test::SetEdgeSeed(a->CaxRepresentation(), cax_SeedControls(2, SEED_FREE, USER_CREATOR)), 0);
    ASSERT_EQ(dns_test::SetEdgeSeed(b->CaxRepresentation(), cax_SeedControls(3, SEED_FREE, USER_CREATOR)), 0);
    auto* existing = new dns_EdgeDensity(b, 9);
    existing->ApplyToEdge();
    dns_SynchronizeSeeds(&m.Get());
    int with = 0;
    for (gml_CoedgeGI* c : m.Coedges())
        if (dns_GetDensity(c)) ++with;
    EXPECT_EQ(with, 4);   // both coedges of the two seeded edges, nothing else
    dns_EdgeDensity* da = dns_GetDensity(a);
    ASSERT_NE(da, nullptr);
    EXPECT_EQ(da->NumElem(), 2);
    EXPECT_NE(da->UserPosnsRaw(), nullptr);
    EXPECT_EQ(dns_GetDensity(b), existing);
    EXPECT_EQ(existing->NumElem(), 9);

    da->GetIntproSeedPosns();
    dns_test::DebugCapture capture;
    da->Debug();
    const std::string text = capture.Text();
    const char* order[] = {"DEBUGGING EDGE DENSITY*******\n", "Edge length is: 10\n", "Coedge Start: ", "Coedge End: ",
                           "Number of user elements is: 2Number of IntPro elements is: 2\n",
                           "Intpro positions are: \n", "User positions are: \n"};
    std::size_t at = 0;
    for (const char* piece : order) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
        at = found;
    }
    // One line per seed after each heading: three intpro and three user lines.
    const std::size_t intpro = text.find("Intpro positions are: \n");
    const std::size_t user = text.find("User positions are: \n");
    auto lines = [&](std::size_t from, std::size_t to) {
        int n = 0;
        for (std::size_t i = from; i < to; ++i) n += text[i] == '\n';
        return n;
    };
    EXPECT_EQ(lines(intpro, user), 4);
    EXPECT_EQ(lines(user, text.size()), 4);
}

TEST_F(EdgeDensity, PropagatesToDerivedCoedges) {
    Model m(dns_test::LineWire(kO, kX10));
    gml_CoedgeGI* c = m.CoedgeOfLength(10);
    ASSERT_NE(c, nullptr);
    auto* d = new dns_EdgeDensity(c, 6);
    d->ApplyToEdge();
    d->SetFixedSystemData(6, nullptr);   // nullptr: no parameters given yet
    Model copy(m, true);
    gml_CoedgeGI* derived = copy.CoedgeOfLength(10);
    ASSERT_NE(derived, nullptr);
    ASSERT_EQ(derived->PtrOriginalGC(), c);
    dns_EdgeDensity* dd = dns_GetDensity(derived);
    ASSERT_NE(dd, nullptr);
    EXPECT_NE(dd, d);
    EXPECT_FALSE(dd->SystemFixed());
    EXPECT_FALSE(dd->CacheSaved());
    EXPECT_EQ(dd->CachedControls().m_numElems, 4);
    EXPECT_EQ(dd->CachedControls().m_seedCreator, SYSTEM_CREATOR);
}

}  // namespace

}  // namespace CAE_TEST_FILE
