/*
 * Checks the vtp module's message texts, its outcome flags, and its start and stop. The message
 * and flag tests need no module start. The last test works on process-wide state, the type table
 * and the single outcome object, so its order matters: two starts, then two stops before the
 * outcome is gone, then removal of the instance the test itself brings into being.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/nex/nex_TextException.h"
#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "vtp/impl/vtp_Messages.h"
#include "vtp/impl/vtp_Outcome.h"

namespace CAE_TEST_FILE {

namespace {

// Serves new and cleared outcomes alike, so both are held to the same state.
void ExpectNoFlag(const vtp_Outcome& o) {
    EXPECT_FALSE(o.InconsistentNormalFailure());
    EXPECT_FALSE(o.UnsupportedVtpFtnFailure());
    EXPECT_FALSE(o.UnknownFailure());
}

TEST(VtpMessages, EachKeyGivesItsOwnTextAndOtherKeysNothing) {
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"vtp_FailedSanityCheckInVtpBuild",
         "Error: Failed to create virtual topology feature.\nThe source of the problem could not be traced."},
        // The build key begins with this one: only a whole-string match may answer.
        {"vtp_FailedSanityCheck",
         "Error: A virtual component failed a consistency check.\nThe source of the problem could not be traced."},
        {"vtp_InvalidLoops",
         "Error: Attempted to create an edge without vertices.\nHint: soften edges first, then soften vertices "
         "separately."},
        {"vtp_UnsupportedFunctionCalled", "Error: An operation could not be performed on a virtual component."},
        {"vtp_FailedSanity", ""},
        {"vtp_FailedSanityCheckX", ""},
        {"VTP_INVALIDLOOPS", ""},
        {"", ""},
        {"gme_UnknownElemType", ""},
    };
    // The near misses are a key cut short, one with an extra letter and one in capitals; each must
    // give an empty text.
    for (const Case& c : cases) EXPECT_EQ(vtp_MessageText(c.key).AsStdString(), c.text) << c.key;
    EXPECT_TRUE(vtp_MessageText(nullptr).IsEmpty());
}

TEST(VtpMessages, FailureIsATextExceptionWithSourceAndLine) {
    try {
        vtp_ThrowFailure(vtp_kUnsupportedFunctionCalled, "module/vtp/impl/vtp_Face", 123);
        // Without this, a call that returned normally would let the test pass with nothing
        // checked.
        FAIL() << "no exception";
    } catch (const nex_TextException& e) {
        EXPECT_EQ(e.Text().AsStdString(), "Error: An operation could not be performed on a virtual component.");
        // The exception keeps its source reference below module/.
        EXPECT_EQ(std::string(e.File().c_str()), "vtp/impl/vtp_Face");
        EXPECT_EQ(e.Line(), 123);
    }
}

TEST(VtpOutcome, FlagsSetOneEachAndClearTogether) {
    vtp_Outcome o;
    ExpectNoFlag(o);

    // One flag is set alone first, to show that its neighbours stay down.
    o.SetUnsupportedVtpFtnFailure();
    EXPECT_FALSE(o.InconsistentNormalFailure());
    EXPECT_TRUE(o.UnsupportedVtpFtnFailure());
    EXPECT_FALSE(o.UnknownFailure());
    o.SetInconsistentNormalFailure();
    o.SetUnknownFailure();
    EXPECT_TRUE(o.InconsistentNormalFailure());
    EXPECT_TRUE(o.UnknownFailure());

    o.ClearOutcomeFlags();
    ExpectNoFlag(o);
}

TEST(VtpModule, StartRegistersTheTypeTableAndTheOutcomeLivesUntilTheLastStop) {
    int counter = 0;
    vtp_initialize(counter);
    vtp_initialize(counter);
    // The first start takes the counter from 0 to 1, and the second leaves it at 1.
    EXPECT_EQ(counter, 1) << "a second start leaves the caller's counter alone";

    struct Row {
        std::uint32_t typeId;
        const char* name;
        std::uint32_t base;
    };
    const Row rows[] = {
        {0x032A0001u, "vtp_Vertex", 0x032E000Bu},
        {0x032A0002u, "vtp_Coedge", 0x032E0009u},
        {0x032A0003u, "vtp_Face", 0x032E000Au},
        {0x032A0004u, "vtp_Cell", 0x032E0008u},
    };
    for (const Row& r : rows) {
        const typ_Entry* e = typ_ArchCompTable::FindEntry(r.typeId);
        // Stops the test here on a missing entry, since the next lines dereference it.
        ASSERT_NE(e, nullptr) << r.name;
        EXPECT_EQ(e->kind, 7) << r.name;
        EXPECT_EQ(e->baseTypeId, r.base) << r.name;
        ASSERT_NE(e->className, nullptr);
        EXPECT_STREQ(e->className, r.name);
        EXPECT_EQ(typ_ArchCompTable::TypeIdOfName(r.name), r.typeId);
    }
    // No entry and an entry without a name are both accepted for the id just below the first type.
    const typ_Entry* empty = typ_ArchCompTable::FindEntry(0x032A0000u);
    EXPECT_TRUE(empty == nullptr || empty->className == nullptr);
    EXPECT_EQ(typ_ArchCompTable::FindEntry(0x032A0005u), nullptr);

    ASSERT_NE(omi_SingletonBase<vtp_Outcome>::Instance(), nullptr) << "start creates the outcome";
    // The raised flag marks this instance: if the first stop replaced the object, the flag would
    // be lost.
    omi_Singleton<vtp_Outcome>::Instance().SetUnknownFailure();

    vtp_finalize(counter);
    EXPECT_EQ(counter, 1);
    ASSERT_NE(omi_SingletonBase<vtp_Outcome>::Instance(), nullptr) << "one stop is not enough";
    EXPECT_TRUE(omi_SingletonBase<vtp_Outcome>::Instance()->UnknownFailure());

    vtp_finalize(counter);
    EXPECT_EQ(counter, 0);
    // The base accessor only looks and may give null, so it can show that the outcome is gone.
    EXPECT_EQ(omi_SingletonBase<vtp_Outcome>::Instance(), nullptr);

    // This accessor creates the outcome when there is none; the flag raised earlier must not come
    // back with it.
    const vtp_Outcome& fresh = omi_Singleton<vtp_Outcome>::Instance();
    ExpectNoFlag(fresh);
    // Made after the last stop, this instance has no stop to remove it and would otherwise remain
    // for later tests.
    vtp_Outcome::Destroy();
}

}  // namespace

}  // namespace CAE_TEST_FILE
