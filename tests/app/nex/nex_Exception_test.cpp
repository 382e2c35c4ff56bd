/*
 * Checks how exceptions carry their text and source position, survive copying and rethrowing
 * through a base pointer, and answer type questions by numeric type id. An exception is thrown
 * through its own Throw, the static Throw or a macro, which record file and line before a handler
 * reads them. Type ids are also resolved through tables that a module registers. The last tests
 * turn allocation failure into nex_OutOfMemoryException, using a simulated exhaustion that is
 * global state and must be reset.
 */
#include "app/nex/nex_Exception.h"

#include <gtest/gtest.h>

#include <new>

#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_AssertException.h"
#include "app/nex/nex_DynamicCast.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/nex/nex_TextException.h"
#include "app/omu/omu_ValueErrorException.h"
#include "app/typ/typ_ArchCompTable.h"
#include "app/uti/uti_IOErrorException.h"
#include "app/uti/uti_InterruptedException.h"

namespace CAE_TEST_FILE {

TEST(NexException, ThrowRecordsSourceReferenceAndLine) {
    try {
        // The recorded reference drops the path up to and including "module/" as well as the file
        // extension, leaving "gml/impl/gml_GeometricModel".
        nex_TextException("Failed to copy model").Throw("/work/x/module/gml/impl/gml_GeometricModel.cpp", 42);
        FAIL();
    } catch (const nex_TextException& e) {
        EXPECT_EQ(e.File(), "gml/impl/gml_GeometricModel");
        EXPECT_EQ(e.Line(), 42);
        EXPECT_EQ(e.AsString(), "Failed to copy model");
        // The developer's report appends the reference and line in brackets, while the user's
        // report is the text alone.
        EXPECT_EQ(e.DeveloperReport(), "Failed to copy model [gml/impl/gml_GeometricModel:42]");
        EXPECT_EQ(e.UserReport(), "Failed to copy model");
    }
    // A reference given as the module path stays as it is.
    try {
        NEX_THROW(nex_AssertException("0"));
    } catch (const nex_Exception& e) {
        EXPECT_FALSE(e.File().IsEmpty());
        EXPECT_GT(e.Line(), 0);
    }
    try {
        nex_Exception::Throw(uti_IOErrorException("cannot write"), "mut/impl/mut_Rmatrix", 7);
    } catch (const uti_IOErrorException& e) {
        EXPECT_EQ(e.File(), "mut/impl/mut_Rmatrix");
        EXPECT_EQ(e.Line(), 7);
    }
}

TEST(NexException, PropagateThroughBaseKeepsDynamicType) {
    std::unique_ptr<nex_Exception> held;
    try {
        omu_ValueErrorException("bad value").Throw(__FILE__, __LINE__);
    } catch (const nex_Exception& e) {
        // Copy returns a new object that the caller owns, so it outlives the handler, where the
        // caught exception itself ends.
        held.reset(e.Copy());
    }
    ASSERT_TRUE(held);
    EXPECT_EQ(held->DynTypeId(), omu_ValueErrorException::TypeId());
    // Propagate throws the dynamic type although it is called through a base pointer. The held
    // object stays usable, which is why it can be propagated again below.
    EXPECT_THROW(held->Propagate(), omu_ValueErrorException);
    try {
        held->Propagate();
    } catch (const nex_CommandException& e) {
        EXPECT_EQ(e.AsString(), "bad value");
        EXPECT_GT(e.Line(), 0);  // the copy keeps the source
    }
}

TEST(NexException, InterruptKindAndTypeIds) {
    uti_InterruptedException e;
    EXPECT_EQ(e.Kind(), 2);
    EXPECT_EQ(nex_Exception::TypeId(), 0x001F0001u);
    // The first argument is the wanted type and the second the actual one; the answer is true when
    // the wanted type is a base of the actual one.
    EXPECT_TRUE(nex_canDynamicCastPtr(nex_Exception::TypeId(), omu_ValueErrorException::TypeId()));
    EXPECT_TRUE(nex_canDynamicCastPtr(nex_CommandException::TypeId(), omu_ValueErrorException::TypeId()));
    EXPECT_FALSE(nex_canDynamicCastPtr(nex_TextException::TypeId(), omu_ValueErrorException::TypeId()));
    EXPECT_FALSE(nex_canDynamicCastPtr(nex_Exception::TypeId(), 0));
    const nex_Exception* p = &e;
    EXPECT_TRUE(nex_canDynamicCastPtr<nex_Exception>(p));
    EXPECT_FALSE(nex_canDynamicCastPtr<nex_TextException>(p));
    EXPECT_TRUE(nex_canDynamicCastRef(nex_Exception::TypeId(), e.DynTypeId(), "x", 1));
    // The reference form throws on a mismatch, where the pointer form returns false.
    EXPECT_THROW(nex_canDynamicCastRef(nex_TextException::TypeId(), e.DynTypeId(), "psl/impl/psl_Utils", 983),
                 nex_AssertException);
}

TEST(NexException, ModuleTypeTableGivesInheritance) {
    // The middle value of a row is the type id of its base. The upper 16 bits of an id select the
    // module and the lower ones the row, so 0x7FF00002 is row 2, zzz_Sub, whose base is row 1,
    // zzz_Failure, whose base in turn is nex_Exception.
    static const typ_Entry table[] = {{0, 1, nullptr}, {4, 0x001F0001, "zzz_Failure"}, {7, 0x7FF00001, "zzz_Sub"}};
    typ_ArchCompTable::InsertEntry(0x7FF0, typ_ArchCompEntry(table, 3));
    EXPECT_STREQ(typ_ArchCompTable::ClassName(0x7FF00002), "zzz_Sub");
    EXPECT_EQ(typ_ArchCompTable::TypeIdOfName("zzz_Failure"), 0x7FF00001u);
    EXPECT_TRUE(nex_canDynamicCastPtr(nex_Exception::TypeId(), 0x7FF00002));
    EXPECT_FALSE(nex_canDynamicCastPtr(0x7FF00002, 0x7FF00001));
    EXPECT_FALSE(nex_canDynamicCastPtr(0x7FF00001, 0x7FF00009));  // unknown row
    // The table registry is shared, so the entry is removed again to keep it from other tests.
    typ_ArchCompTable::RemoveEntry(0x7FF0);
    EXPECT_EQ(typ_ArchCompTable::ClassName(0x7FF00002), nullptr);
}

TEST(NexException, BadAllocBecomesOutOfMemory) {
    auto f = [] () -> int { throw std::bad_alloc(); };
    try {
        nex_TranslateBadAlloc(f, "gme/impl/gme_Mesh", 12);
        FAIL();
    } catch (const nex_OutOfMemoryException& e) {
        EXPECT_EQ(e.File(), "gme/impl/gme_Mesh");
        EXPECT_EQ(e.Line(), 12);
    }
    try {
        try {
            throw std::bad_alloc();
        }
        // The macro supplies the handler for the inner try. What it throws leaves that try and is
        // caught by the outer one.
        NEX_CATCH_BAD_ALLOC
    } catch (const nex_OutOfMemoryException& e) {
        EXPECT_GT(e.Line(), 0);
    }
    // When nothing is thrown, the result of the call is passed through.
    EXPECT_EQ(nex_TranslateBadAlloc([] { return 5; }, "x", 1), 5);
}

TEST(NexException, AllocatorExhaustionThrowsOutOfMemory) {
    // Makes the next allocation fail, once.
    mem_SimulateExhaustion(1);
    EXPECT_THROW(mem_OperatorNewThrow(16), nex_OutOfMemoryException);
    void* p = mem_OperatorNewThrow(16);  // the simulation is used up
    EXPECT_NE(p, nullptr);
    mem_Free(p);
    mem_SimulateExhaustion(1);
    EXPECT_THROW(new nex_TextException("x"), nex_OutOfMemoryException);  // class operator new
    // Clears the simulation so that no pending failure reaches a later test.
    mem_SimulateExhaustion(0);
}

}  // namespace CAE_TEST_FILE
