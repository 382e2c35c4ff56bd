// The radial density: creation on coedges and face sides, groups (merge, release), the lookups
// and the pieces of a split owner.
#include <gtest/gtest.h>

#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_RadialDensity.h"
#include "dns_models.h"
#include "gml/impl/gml_CellGI.h"

namespace CAE_TEST_FILE {

namespace {

using dns_test::Model;
using dns_test::Reason;

// Merge gives this text for each kind of bad member tested below, including a coedge without a
// density and a face side with another master, not only for components of a wrong kind.
const char* const kBadMember = "Error: Geometric component should be a gml_CoedgeGI or a gml_FaceGI";

// Start runs once, before the first test of the suite. The tests build their own models, so no
// density is carried over from one to the next.
class RadialDensity : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dns_test::Start(); }
};

// The face of the model with a cell on each side.
gml_FaceGI* Wall(gml_GeometricModel& model) {
    // Faces are numbered from 1 and GetFace answers null past the last one. A model without an
    // inner wall gives null, which the callers check before they use the result.
    for (int i = 1; gml_FaceGI* f = model.GetFace(i); ++i)
        if (f->HasBothCells()) return f;
    return nullptr;
}

TEST_F(RadialDensity, NewDensityIsItsOwnGroup) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* c = m.CoedgeOfLength(10);
    ASSERT_NE(c, nullptr);
    auto* ed = new dns_EdgeDensity(c, 3);
    // Applied before the radial density is made, so the edge density is the head of the coedge's
    // attribute chain. The checks on the chain below rely on this order.
    ed->ApplyToEdge();
    auto* rd = new dns_RadialDensity(c, dns_RD_COEDGE_OWNER, 0, nullptr);
    EXPECT_TRUE(rd->IsMaster());
    EXPECT_EQ(rd->Master(), rd);
    EXPECT_EQ(rd->RDUseCount(), 1);
    EXPECT_EQ(rd->Components()[0], c);
    EXPECT_EQ(rd->VariableIndex(), -1);
    EXPECT_EQ(rd->GetDivNo(), 0) << "no divisions until the creator sets them";
    EXPECT_TRUE(rd->OnFrontCell());
    // This is the type id of the base class att_Attrib, so the id alone does not tell a radial
    // density from other attributes of that type.
    EXPECT_EQ(rd->DynTypeId(), 823u * 65536u + 1u);
    // Appended after the edge density; each lookup finds its own kind.
    EXPECT_EQ(c->GetAttrib(), ed);
    EXPECT_EQ(ed->Next(), rd);
    EXPECT_EQ(dns_GetRadialDensity(c), rd);
    EXPECT_EQ(dns_GetDensity(c), ed);
    EXPECT_EQ(dns_GetRadialDensity(m.OtherCoedgeOfLength(10, c)), nullptr) << "other edges have none";
    // Deleting the head keeps the rest of the chain reachable.
    delete ed;
    EXPECT_EQ(c->GetAttrib(), rd);
    EXPECT_EQ(dns_GetRadialDensity(c), rd);
    delete rd;
    EXPECT_EQ(c->GetAttrib(), nullptr);
    EXPECT_EQ(dns_GetRadialDensity(c), nullptr);

    // Without an owner: no component, nothing attached.
    dns_RadialDensity loose(nullptr, dns_RD_FACE_OWNER, 1, nullptr);
    EXPECT_EQ(loose.RDUseCount(), 0);
    EXPECT_TRUE(loose.IsMaster());
}

TEST_F(RadialDensity, FaceSidesAndCellLookup) {
    Model m(dns_test::PartitionedBlock());
    gml_FaceGI* wall = Wall(m.Get());
    ASSERT_NE(wall, nullptr);
    gml_CellGI* front = wall->PtrFrontCell();
    gml_CellGI* back = wall->PtrBackCell();
    ASSERT_TRUE(front && back);
    // The back side is made first, so it comes before the front one on the wall. A lookup that
    // took the first radial density it met would give the wrong answer for the front.
    auto* rdBack = new dns_RadialDensity(wall, dns_RD_FACE_OWNER, 0, back);
    auto* rdFront = new dns_RadialDensity(wall, dns_RD_FACE_OWNER, 0, front);
    EXPECT_FALSE(rdBack->OnFrontCell());
    EXPECT_TRUE(rdFront->OnFrontCell());
    EXPECT_EQ(dns_GetRadialDensity(wall, true), rdFront);
    EXPECT_EQ(dns_GetRadialDensity(wall, false), rdBack);
    EXPECT_EQ(dns_GetRadialDensity(wall, front), rdFront);
    EXPECT_EQ(dns_GetRadialDensity(wall, back), rdBack);
    // A face beside only one of the cells: the other cell is on neither side of it.
    gml_FaceGI* outer = nullptr;
    for (int i = 1; gml_FaceGI* f = m.Get().GetFace(i); ++i)
        if (!f->HasBothCells() && (f->PtrFrontCell() == front || f->PtrBackCell() == front)) outer = f;
    ASSERT_NE(outer, nullptr);
    auto* rdOuter = new dns_RadialDensity(outer, dns_RD_FACE_OWNER, 0, front);
    EXPECT_EQ(dns_GetRadialDensity(outer, front), rdOuter);
    EXPECT_EQ(dns_GetRadialDensity(outer, back), nullptr);
    // The cast selects the lookup by cell, since a bare null could also mean the one by master.
    EXPECT_EQ(dns_GetRadialDensity(wall, static_cast<const gml_CellGI*>(nullptr)), nullptr);
    // By master: the side whose master is the given one.
    EXPECT_EQ(dns_GetRadialDensity(static_cast<gml_GeometricComponent*>(wall), rdBack), rdBack);
    EXPECT_EQ(dns_GetRadialDensity(static_cast<gml_GeometricComponent*>(wall), rdOuter), nullptr);
    // A cell is no owner a lookup answers for.
    EXPECT_EQ(dns_GetRadialDensity(static_cast<gml_GeometricComponent*>(front), rdFront), nullptr);
}

TEST_F(RadialDensity, MergeSharesTheMastersValuesAndFreeSlavesHandsThemOut) {
    Model m(dns_test::PartitionedBlock());
    gml_FaceGI* wall = Wall(m.Get());
    ASSERT_NE(wall, nullptr);
    std::vector<gml_CoedgeGI*> coedges = m.Coedges();
    ASSERT_GE(coedges.size(), 3u);
    auto* a = new dns_RadialDensity(coedges[0], dns_RD_COEDGE_OWNER, 0, nullptr);
    auto* b = new dns_RadialDensity(coedges[1], dns_RD_COEDGE_OWNER, 1, nullptr);
    auto* c = new dns_RadialDensity(wall, dns_RD_FACE_OWNER, 0, wall->PtrBackCell());
    auto* front = new dns_RadialDensity(wall, dns_RD_FACE_OWNER, 0, wall->PtrFrontCell());
    b->SetDivNo(9);
    b->SetVariableIndex(4);
    // B gathers the back side of the wall; the front side stays out of the group.
    b->Merge(*c);
    EXPECT_EQ(b->RDUseCount(), 2);
    EXPECT_EQ(c->Master(), b);
    EXPECT_EQ(front->Master(), front);
    EXPECT_EQ(b->GetRDOwner(), dns_RD_MIXED_OWNER);
    EXPECT_EQ(c->RDUseCount(), 1) << "the merged density keeps its own list";

    a->SetDivNo(5);
    a->SetVariableIndex(2);
    a->Merge(*b);
    // Takes over the whole group of b: one component of its own and two of b make three.
    EXPECT_EQ(a->RDUseCount(), 3);
    EXPECT_EQ(a->GetRDType(), 1) << "type 1 carries over";
    EXPECT_EQ(a->GetRDOwner(), dns_RD_MIXED_OWNER) << "a different owner kind carries over";
    for (dns_RadialDensity* member : {b, c}) {
        EXPECT_FALSE(member->IsMaster());
        // c answered to b before. It now points straight at a, so a master is one step away
        // however the group was built.
        EXPECT_EQ(member->Master(), a);
        // Members read these values through the master: b gives 5 and 2 instead of the 9 and 4 it
        // was set to.
        EXPECT_EQ(member->GetDivNo(), 5);
        EXPECT_EQ(member->VariableIndex(), 2);
    }
    // A member's own values wait until it is released.
    c->SetDivNo(11);
    EXPECT_EQ(c->GetDivNo(), 5);
    EXPECT_EQ(dns_GetRadialDensity(static_cast<gml_GeometricComponent*>(wall), a), c);

    // Each density becomes its own group again, with only its own component in the list. Variable
    // indices go back to -1, for the former master too.
    a->FreeSlaves();
    for (dns_RadialDensity* d : {a, b, c}) {
        EXPECT_TRUE(d->IsMaster());
        EXPECT_EQ(d->RDUseCount(), 1);
        EXPECT_EQ(d->VariableIndex(), -1);
        // The release hands the master's 5 to each member, so neither the 9 set on b nor the 11
        // set on c comes back.
        EXPECT_EQ(d->GetDivNo(), 5);
    }
    EXPECT_EQ(b->Components()[0], coedges[1]);
    EXPECT_EQ(c->Components()[0], wall);
    EXPECT_EQ(front->GetDivNo(), 0) << "outside the group";
}

TEST_F(RadialDensity, OwnerKindAndTypeOnlyGrow) {
    Model m(dns_test::Cuboid(10, 20, 30));
    std::vector<gml_CoedgeGI*> coedges = m.Coedges();
    auto* a = new dns_RadialDensity(coedges[0], dns_RD_COEDGE_OWNER, 1, nullptr);
    auto* b = new dns_RadialDensity(coedges[1], dns_RD_COEDGE_OWNER, 0, nullptr);
    a->Merge(*b);
    EXPECT_EQ(a->GetRDType(), 1) << "a type 1 master stays 1";
    EXPECT_EQ(a->GetRDOwner(), dns_RD_COEDGE_OWNER) << "same owner kinds stay";
    auto* c = new dns_RadialDensity(coedges[2], dns_RD_COEDGE_OWNER, 3, nullptr);
    auto* d = new dns_RadialDensity(coedges[3], dns_RD_COEDGE_OWNER, 2, nullptr);
    // Type 3 meets type 2. Neither is 1, so the master keeps its own 3.
    c->Merge(*d);
    EXPECT_EQ(c->GetRDType(), 3) << "only type 1 carries over";
}

TEST_F(RadialDensity, MergeOfABadGroupThrowsAndChangesNothing) {
    Model m(dns_test::PartitionedBlock());
    gml_FaceGI* wall = Wall(m.Get());
    ASSERT_NE(wall, nullptr);
    std::vector<gml_CoedgeGI*> coedges = m.Coedges();
    gml_CellGI* cell = m.Get().GetCell(1);
    ASSERT_NE(cell, nullptr);

    // A density on a cell: its own list names the cell.
    {
        // No lookup answers for a cell, so Merge cannot get from the component in the list back to
        // a density.
        auto* a = new dns_RadialDensity(coedges[0], dns_RD_COEDGE_OWNER, 0, nullptr);
        auto* onCell = new dns_RadialDensity(cell, dns_RD_FACE_OWNER, 1, nullptr);
        EXPECT_EQ(Reason([&] { a->Merge(*onCell); }), kBadMember);
        EXPECT_EQ(a->RDUseCount(), 1);
        EXPECT_EQ(a->GetRDType(), 0);
        EXPECT_EQ(a->GetRDOwner(), dns_RD_COEDGE_OWNER);
        EXPECT_TRUE(onCell->IsMaster());
        // Both are deleted so that coedges[0] is without a radial density again when the next
        // cases put a new one on it.
        delete onCell;
        delete a;
    }
    // A group whose second member went bad after it was merged: the coedge lost its density, or
    // the face side answers to another master. The first member keeps its master.
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        auto* a = new dns_RadialDensity(coedges[0], dns_RD_COEDGE_OWNER, 0, nullptr);
        auto* b = new dns_RadialDensity(coedges[1], dns_RD_COEDGE_OWNER, 0, nullptr);
        dns_RadialDensity* member = kind == 0 ? new dns_RadialDensity(coedges[2], dns_RD_COEDGE_OWNER, 1, nullptr)
                                              : new dns_RadialDensity(wall, dns_RD_FACE_OWNER, 1, nullptr);
        // This merge is still sound. The member is spoilt only afterwards, so that the list of b
        // names something that no longer fits.
        b->Merge(*member);
        ASSERT_EQ(b->RDUseCount(), 2);
        if (kind == 0) {
            // The list of b still names coedges[2], but a lookup on that coedge now finds nothing.
            delete member;
            member = nullptr;
            ASSERT_EQ(dns_GetRadialDensity(coedges[2]), nullptr);
        } else {
            // The wall keeps its density, but it answers to a while b still lists it, so a lookup
            // with b as master fails.
            member->SetMaster(a);
        }
        EXPECT_EQ(Reason([&] { a->Merge(*b); }), kBadMember);
        EXPECT_EQ(a->RDUseCount(), 1);
        EXPECT_EQ(a->GetRDType(), 0);
        EXPECT_EQ(a->GetRDOwner(), dns_RD_COEDGE_OWNER);
        // The coedge of b comes first in the list and is sound. It would already answer to a if
        // Merge changed members as it went, so all members have to be checked before the first
        // change.
        EXPECT_TRUE(b->IsMaster()) << "the member checked before the bad one keeps its master";
        delete member;
        delete b;
        delete a;
    }
}

TEST_F(RadialDensity, PiecesOfACopiedOwnerGetNone) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* c = m.CoedgeOfLength(10);
    ASSERT_NE(c, nullptr);
    auto* rd = new dns_RadialDensity(c, dns_RD_COEDGE_OWNER, 1, nullptr);
    rd->SetDivNo(4);
    auto* ed = new dns_EdgeDensity(c, 3);
    ed->ApplyToEdge();
    // Coedges of the copy point back to those they came from, which is how the loop finds the one
    // made from c. The source is declared first and so outlives the copy.
    Model copy(m, true);
    int derived = 0;
    for (gml_CoedgeGI* x : copy.Coedges()) {
        if (x->PtrOriginalGC() != c) continue;
        ++derived;
        EXPECT_EQ(dns_GetRadialDensity(x), nullptr);
        EXPECT_NE(dns_GetDensity(x), nullptr) << "the edge density follows";
    }
    // Makes sure that the loop met the copied coedge. Without it the test would also pass if no
    // coedge matched.
    EXPECT_EQ(derived, 1);
}

}  // namespace

}  // namespace CAE_TEST_FILE
