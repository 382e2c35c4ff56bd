/*
 * Runs an object through an in-memory write session and rebuilds it from the records with a read
 * session, the first root's reference leading from one to the other.
 */
#include "app/ddb/DDB_DeepCopy.h"

#include <memory>

#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_WriteSession.h"
#include "app/dbm/dbm_DatabaseException.h"

void* DDB_DeepCopyPtr(const void* object, std::uint32_t typeId) {
    if (!object) return nullptr;
    const cls_ClassMetadata* md = cls_MetadataRegistrar::ClassRegistrar().Find(typeId);
    if (!md) DBM_FAIL("No persistent class of type id " + std::to_string(typeId) + " is registered for copying.");
    cls_WriteSession session;
    {
        // The visitor lives in its own block, so it is destroyed before the references are checked
        // and the roots read.
        cls_WriteVisitor root = session.RootVisitor("copy");
        md->DBWrite(object, root);
    }
    session.CheckReferences();
    const cls_Ref ref = session.Roots().front().ref;
    if (ref.IsNull()) DBM_FAIL("The object of type id " + std::to_string(typeId) + " wrote no record to copy.");
    auto source = std::make_shared<cls_MemoryRecordSource>();
    // The source gets its own copies, so it shares no record object with the session.
    for (const cls_Record* r : session.Records()) source->Put(std::make_shared<const cls_Record>(*r));
    auto reader = std::make_shared<cls_ReadSession>(source, true);
    void* copy = reader->CreateObject(ref, typeId, 0, "copy");
    reader->ReleaseObjects();
    return copy;
}
