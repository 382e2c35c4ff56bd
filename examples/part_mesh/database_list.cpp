/*
 * Lists a model database by walking its record graph. The path is checked first, then the store is
 * opened, its roots are printed and a depth-first walk follows references from each root, tallying
 * records by class name. One set of visited ids is shared by all roots, so the tally is per record
 * and not per reference. Failures inside the library come back as text in the error argument, not
 * as exceptions.
 */
#include "database_list.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/bdo/bdo_Theory.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/dbm/dbm_RecordStore.h"
#include "app/nex/nex_Exception.h"

namespace {

// The fixed type ids are tested before the registrar is asked; an id it does not know still gets a
// readable name, so an unregistered class does not stop the listing.
std::string ClassName(std::uint32_t typeId) {
    // The store's own record kinds carry no class metadata.
    if (typeId == cls_ListTypeId) return "(list)";
    if (typeId == cls_TableTypeId) return "(table)";
    if (typeId == cls_BlobTypeId) return "(data block)";
    if (typeId == bdo_Theory::TypeId()) return "bdo_Theory";
    const cls_ClassMetadata* md = cls_MetadataRegistrar::ClassRegistrar().Find(typeId);
    return md ? md->Name() : "(class " + std::to_string(typeId) + ")";
}

}  // namespace

bool ListDatabase(const std::string& path, std::string& error) {
    std::error_code ec;
    // The error_code overloads return false on a file system error instead of throwing, which
    // matters because these checks stand outside the try block.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + " is a folder, not a model database file";
        return false;
    }
    if (!std::filesystem::exists(path, ec)) {
        error = "the model database " + path + " does not exist";
        return false;
    }
    try {
        const std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(path);
        dbm_RecordStore& store = mdb->Store();
        const std::vector<dbm_RecordStore::Root> roots = store.Roots();
        std::printf("model database %s: %zu root%s, %zu record%s\n", path.c_str(), roots.size(),
                    roots.size() == 1 ? "" : "s", store.RecordCount(), store.RecordCount() == 1 ? "" : "s");
        // Every record once, from the roots through their references.
        std::map<std::string, std::size_t> byClass;
        std::set<std::uint64_t> seen;
        // Opens a read section around all fetches; each way out of the walk has to pass an
        // EndRead.
        store.BeginRead();
        try {
            for (const dbm_RecordStore::Root& root : roots) {
                std::printf("root \"%s\": %s\n", root.name.c_str(),
                            root.uid ? ClassName(root.typeId).c_str() : "(stored empty)");
                // An explicit stack replaces recursion, so a long chain of references cannot
                // exhaust the call stack. A root stored empty starts with id 0 and ends at once.
                std::vector<std::uint64_t> next = {root.uid};
                while (!next.empty()) {
                    const std::uint64_t uid = next.back();
                    next.pop_back();
                    // Id 0 is a null reference. A failed insert means the record was met before:
                    // this ends cycles, and a record shared by two roots is counted once, under
                    // the first.
                    if (uid == 0 || !seen.insert(uid).second) continue;
                    const std::shared_ptr<const cls_Record> record = store.Fetch(uid);
                    if (!record) continue;
                    ++byClass[ClassName(record->typeId)];
                    record->CollectRefs(next);
                }
            }
        } catch (...) {
            // Closes the read section, then rethrows so that the outer handlers can turn the
            // failure into the error text.
            store.EndRead();
            throw;
        }
        store.EndRead();
        std::printf("stored objects by class:\n");
        for (const auto& [name, count] : byClass) std::printf("  %-32s %zu\n", name.c_str(), count);
        return true;
    } catch (const nex_Exception& e) {
        error = "the model database " + path + " cannot be read: " + e.AsString().CStr();
    } catch (const std::exception& e) {
        error = "the model database " + path + " cannot be read: " + e.what();
    }
    return false;
}
