/*
 * Writes attributes through a write visitor and reads them back through a read visitor, with no
 * database file between them. The session collects the records, each is encoded and decoded again,
 * and a memory source serves the results to a read session. What the tests see has therefore
 * passed through the stored bytes. Besides round trips, they pin the refusals: values of the wrong
 * kind, writes outside a record, reserved names and nil ids.
 */
#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_WriteSession.h"
#include "app/cow/cow_String.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "persist_TestUtil.h"

namespace CAE_TEST_FILE {

namespace {

// Gives the tests a one-record round trip. The visitor returned is built on a shared read session,
// which in turn was given the shared record source, so neither has to be kept by the test.
class VisitorTest : public PersistTest {
protected:
    // Writes one record through `write` and returns a visitor over it as read back from its
    // stored bytes.
    template <class F>
    cls_ReadVisitor WriteAndRead(F write) {
        cls_WriteSession session;
        // A fresh id for each call; the same value finds the record again at the end.
        const cls_Uid uid;
        {
            // The inner scope ends the root visitor before the session's records are collected.
            cls_WriteVisitor v = session.RootVisitor("r");
            ASSERT_WRITE(v.StartWrite(tst_Point::TypeId(), uid));
            write(v);
        }
        auto source = std::make_shared<cls_MemoryRecordSource>();
        // All records of the session are carried over, not just the root, so anything `write`
        // stores as a record of its own can be found too.
        for (const cls_Record* r : session.Records()) {
            const std::string bytes = r->Encode();
            source->Put(std::make_shared<const cls_Record>(cls_Record::Decode(r->uid, r->typeId, r->version, bytes.data(), bytes.size())));
        }
        auto reader = std::make_shared<cls_ReadSession>(source);
        return cls_ReadVisitor(reader, reader->Stored(uid.Value()));
    }
    // ASSERT_NE returns from the function it stands in without a value, so it can't be used in
    // WriteAndRead, which returns a visitor. A failure here is recorded but leaves only this
    // helper, and the write goes on.
    static void ASSERT_WRITE(int started) { ASSERT_NE(started, 0); }
};

TEST_F(VisitorTest, EveryKindOfValueKeepsItsValueAndMissingOnesGiveTheDefault) {
    // The length is given because construction from the bare literal would stop at the NUL and
    // keep only "a".
    const std::string withNul("a\0b", 3);
    cls_ReadVisitor r = WriteAndRead([&](const cls_WriteVisitor& v) {
        v.Write(cls_FieldHandle(0, "i"), -5);
        // Above 2147483647, so it would turn negative if it passed through a signed 32-bit
        // integer.
        v.Write(cls_FieldHandle(1, "u"), 4000000000u);
        v.Write(cls_FieldHandle(2, "ll"), -(1LL << 40));
        // Too large for a signed 64-bit integer, and a double would lose the final 5.
        v.Write(cls_FieldHandle(3, "ull"), (1ULL << 63) + 5);
        // Far below the range of a float, where it would become 0.
        v.Write(cls_FieldHandle(4, "d"), 1e-300);
        v.Write(cls_FieldHandle(5, "f"), 1.1f);
        v.Write(cls_FieldHandle(6, "b"), true);
        v.Write(cls_FieldHandle(7, "s"), withNul);
        v.Write(cls_FieldHandle(8, "cow"), cow_String("cow text"));
        v.Write(cls_FieldHandle(9, "atr"), atr_String("user text\\@context"));
        v.WriteNull(cls_FieldHandle(10, "ref"), tst_Node::TypeId());
    });
    // The type of the default picks the type that is read. Each default differs from the stored
    // value, so a lost attribute can't pass for a good one.
    EXPECT_EQ(r.Read(cls_FieldHandle(0, "i"), 0), -5);
    EXPECT_EQ(r.Read(cls_FieldHandle(1, "u"), 0u), 4000000000u);
    EXPECT_EQ(r.Read(cls_FieldHandle(2, "ll"), 0LL), -(1LL << 40));
    EXPECT_EQ(r.Read(cls_FieldHandle(3, "ull"), 0ULL), (1ULL << 63) + 5);
    EXPECT_EQ(r.Read(cls_FieldHandle(4, "d"), 0.0), 1e-300);
    EXPECT_EQ(r.Read(cls_FieldHandle(5, "f"), 0.0f), 1.1f);
    EXPECT_TRUE(r.Read(cls_FieldHandle(6, "b"), false));
    EXPECT_EQ(r.Read(cls_FieldHandle(7, "s"), std::string()), withNul);
    EXPECT_EQ(r.Read(cls_FieldHandle(8, "cow"), cow_String()), cow_String("cow text"));
    EXPECT_EQ(r.Read(cls_FieldHandle(9, "atr"), atr_String()), atr_String("user text\\@context"));
    // The same attribute can be read as an atr_String or, with a literal as default, as plain
    // text.
    EXPECT_EQ(r.Read(cls_FieldHandle(9, "atr"), ""), "user text\\@context");
    EXPECT_TRUE(r.IsNull(cls_FieldHandle(10, "ref")));
    // A null reference is present in the record, yet it reads as a null pointer and does not
    // throw.
    EXPECT_EQ(r.ReadObject<tst_Node>(cls_FieldHandle(10, "ref")), nullptr);

    // Absent attributes.
    EXPECT_EQ(r.Read(cls_FieldHandle(20, "none"), 42), 42);
    EXPECT_EQ(r.Read(cls_FieldHandle(20, "none"), 7u), 7u);
    EXPECT_EQ(r.Read(cls_FieldHandle(20, "none"), 3.5), 3.5);
    EXPECT_TRUE(r.Read(cls_FieldHandle(20, "none"), true));
    EXPECT_EQ(r.Read(cls_FieldHandle(20, "none"), "dflt"), "dflt");
    EXPECT_TRUE(r.Read(cls_FieldHandle(20, "none"), atr_String()).IsEmpty());
    // A visitor can be made on an absent attribute without an error; HasRecord tells that there is
    // nothing under it.
    EXPECT_FALSE(cls_ReadVisitor(r, cls_FieldHandle(20, "none")).HasRecord());

    // An attribute of another kind is refused.
    EXPECT_THROW(r.Read(cls_FieldHandle(7, "s"), 0), dbm_DatabaseException);
    EXPECT_THROW(r.Read(cls_FieldHandle(0, "i"), std::string()), dbm_DatabaseException);
    EXPECT_THROW(r.ReadObject<tst_Node>(cls_FieldHandle(0, "i")), dbm_DatabaseException);
}

TEST_F(VisitorTest, WritingOutsideARecordOrUnderAReservedNameIsRefused) {
    cls_WriteSession session;
    cls_WriteVisitor v = session.RootVisitor("r");
    // A root visitor has no record to write to until StartWrite has succeeded.
    EXPECT_THROW(v.Write(cls_FieldHandle(0, "early"), 1), dbm_DatabaseException);
    ASSERT_NE(v.StartWrite(tst_Point::TypeId(), cls_Uid()), 0);
    // One visitor starts one record; a second start throws even with a fresh id.
    EXPECT_THROW(v.StartWrite(tst_Point::TypeId(), cls_Uid()), dbm_DatabaseException);
    // The record is open by now, so it is the name that is refused. Names such as "##BaseClass"
    // belong to the storage layer's own fields.
    EXPECT_THROW(v.Write(cls_FieldHandle(0, "##BaseClass"), 1), dbm_DatabaseException);
    EXPECT_THROW(v.Write(cls_FieldHandle(0, ""), 1), dbm_DatabaseException);
    cls_WriteVisitor nil = session.RootVisitor("nil");
    // Uses a visitor of its own, since v has already started and would throw for that reason
    // instead.
    EXPECT_THROW(nil.StartWrite(tst_Point::TypeId(), cls_Uid::Nil()), dbm_DatabaseException);
}

TEST_F(VisitorTest, PlainValueListsKeepTheirEntriesAndTheirId) {
    // The entries include the largest int, and the unsigned list the largest 32-bit value, so a
    // narrowing or a change of sign on the way would show.
    const cls_xp1DArrayListInt ints({-1, 0, 2147483647});
    const cls_xp1DArrayListUint uints({0u, 4294967295u});
    const cls_xp1DArrayListDouble doubles({0.1, -2.5e300});
    const cls_xp1DArrayListString texts({"a", "", "x y"});
    // Each list gets a visitor for its own attribute, in a block that ends it before the next one
    // is made.
    cls_ReadVisitor r = WriteAndRead([&](const cls_WriteVisitor& v) {
        { cls_WriteVisitor s(v, cls_FieldHandle(0, "ints")); ints.DBWrite(s); }
        { cls_WriteVisitor s(v, cls_FieldHandle(1, "uints")); uints.DBWrite(s); }
        { cls_WriteVisitor s(v, cls_FieldHandle(2, "doubles")); doubles.DBWrite(s); }
        { cls_WriteVisitor s(v, cls_FieldHandle(3, "texts")); texts.DBWrite(s); }
    });
    // Filled by the list constructor through its second argument. A list has an id of its own,
    // which must come back with the entries.
    cls_Uid intsUid;
    EXPECT_EQ(cls_xp1DArrayListInt(cls_ReadVisitor(r, cls_FieldHandle(0, "ints")), &intsUid).Items(), ints.Items());
    EXPECT_EQ(intsUid, ints.Uid());
    EXPECT_EQ(cls_xp1DArrayListUint(cls_ReadVisitor(r, cls_FieldHandle(1, "uints"))).Items(), uints.Items());
    EXPECT_EQ(cls_xp1DArrayListDouble(cls_ReadVisitor(r, cls_FieldHandle(2, "doubles"))).Items(), doubles.Items());
    EXPECT_EQ(cls_xp1DArrayListString(cls_ReadVisitor(r, cls_FieldHandle(3, "texts"))).Items(), texts.Items());
    // An absent list reads as empty, in line with the defaults of single values.
    EXPECT_TRUE(cls_xp1DArrayListInt(cls_ReadVisitor(r, cls_FieldHandle(9, "absent"))).Items().empty());
    // A list of texts read as numbers is refused.
    EXPECT_THROW(cls_xp1DArrayListInt(cls_ReadVisitor(r, cls_FieldHandle(3, "texts"))), dbm_DatabaseException);
}

}  // namespace

}  // namespace CAE_TEST_FILE
