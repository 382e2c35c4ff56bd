/*
 * Feeds arbitrary bytes to four readers (kernel restore, flat restore, body blob, model database)
 * and writes valid inputs for them. A target calls start(), lets the reader build what it can,
 * releases the result and answers whether the bytes were accepted. Kernel entities are released
 * through delete_all on success and refusal alike, so nothing passes from one input to the next.
 * make_seed asks the sketch and model sources first and builds a seed here only when both answer
 * empty.
 */
#include "fuzz/fuzz_targets.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "aci/impl/aci_AttribRegistry.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_SaveFile.h"
#include "aci/impl/aci_Set.h"
#include "aci/impl/aci_caxBlob.h"
#include "app/bas/bas_Mdb.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "fixtures/kernel_fixtures.h"
#include "fuzz/fuzz_files.h"
#include "fixtures/persist_classes.h"
#include "fixtures/save_fixtures.h"
#include "kernel/bulletin.h"
#include "kernel/cells/ct_api.h"
#include "kernel/io/save_restore.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"

namespace cae_fuzz {
namespace {

// Deletes what a reader built and frees it (the history keeps deleted entities until then), so
// that the live entity count shows anything left behind.
void delete_all(ENTITY_LIST& list) {
    // Null entries and entities already deleted are passed over, so nothing is deleted twice.
    for (ENTITY* e : list)
        if (e && !e->is_deleted()) api_del_entity(e);
    kernel_clear_history();
}

bool kernel_file(const std::uint8_t* data, std::size_t size, bool text) {
    start();
    ENTITY_LIST out;
    const outcome o =
        kernel_fixtures::restore_entities(std::string(reinterpret_cast<const char*>(data), size), text, out);
    // Runs before the outcome is looked at, so entities left by a refused restore go too.
    delete_all(out);
    return o.ok();
}

// A body with cells, a set on a cell face and named attributes: every record kind the readers
// link through checked pointers.
BODY* seed_body() {
    start();
    BODY* b = kernel_fixtures::make_cuboid(4, 5, 6);
    api_ct_attach(b);
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    new aci_Set(faces[0], 3, SPLIT_COPY, MERGE_EXPAND);
    api_add_generic_named_attribute(b, "fuzz_seed", "body", SplitKeep, MergeKeepKept, TransIgnore, CopyCopy);
    return b;
}

// Writes append to bytes and leave pos alone; only blob_read moves pos, which never passes the
// end.
struct MemoryBlob {
    std::string bytes;
    std::size_t pos = 0;
};

void blob_write(void* ctx, const void* data, unsigned int length, int) {
    static_cast<MemoryBlob*>(ctx)->bytes.append(static_cast<const char*>(data), length);
}

unsigned int blob_read(void* ctx, void* buffer, unsigned int length, int) {
    auto* b = static_cast<MemoryBlob*>(ctx);
    const std::size_t left = b->bytes.size() - b->pos;
    // A truncated blob gives a short count instead of a read past the end: with 10 bytes, pos 8
    // and length 4, two bytes are copied and the next call answers 0.
    const unsigned n = static_cast<unsigned>(left < length ? left : length);
    std::memcpy(buffer, b->bytes.data() + b->pos, n);
    b->pos += n;
    return n;
}

}  // namespace

void clear_kernel_history() { kernel_clear_history(); }

void delete_body(const cax_BODY& body) {
    ENTITY_LIST made;
    // With a null body the list stays empty, but the history is still cleared.
    if (body.body) made.add(body.body);
    delete_all(made);
}

void start() {
    kernel_fixtures::start_modeller();
    static const bool started = [] {
        aci_RegisterAttributeRestoreDefs();
        tst_RegisterClasses();
        return true;
    }();
    (void)started;
    // Set on every call, unlike the registrations above, which run once per process.
    api_save_version(17, 0);
}

bool kernel_text(const std::uint8_t* data, std::size_t size) { return kernel_file(data, size, true); }
bool kernel_binary(const std::uint8_t* data, std::size_t size) { return kernel_file(data, size, false); }

// The first byte chooses the form (even: text); the rest is the file.
bool flat_restore(const std::uint8_t* data, std::size_t size) {
    start();
    // An empty input has no form byte, and size - 1 would wrap round to a huge length.
    if (size == 0) return false;
    TempFile file(data + 1, size - 1, "flat");
    std::FILE* fp = std::fopen(file.path().c_str(), "rb");
    if (!fp) return false;
    cax_ENTITY_LIST back{nullptr, 0};
    const int status = cax_RestoreEntityList(fp, (data[0] & 1) ? 0 : 1, &back);
    std::fclose(fp);
    ENTITY_LIST list;
    // The entities move to the kernel list before the handle list is cleared, so that delete_all
    // can still reach them.
    Acis(&back, list);
    cax_ClearEntityList(&back);
    delete_all(list);
    return status == 0;
}

// The first byte is the stored version (0 to 15 moves old cell-face sets); the rest the blob.
bool blob(const std::uint8_t* data, std::size_t size) {
    start();
    if (size == 0) return false;
    MemoryBlob b;
    b.bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    cax_BODY body{nullptr};
    // The remainder folds any byte into 0 to 15: 0x17 is 23 and gives version 7.
    const int status = cax_ReadBodyFromDatabase(&body, &b, blob_read, data[0] % 16);
    delete_body(body);
    // Here 1 means success, while cax_RestoreEntityList reports it as 0.
    return status == 1;
}

bool model_database(const std::uint8_t* data, std::size_t size) {
    start();
    TempFile file(data, size, "mdb");
    try {
        auto mdb = bas_Mdb::Open(file.path());
        for (const std::string& name : mdb->RootNames()) {
            std::unique_ptr<tst_Node> root(mdb->LoadRoot<tst_Node>(name));
            if (root && root->shared) (void)root->shared->value;
        }
        // Reached only if every root loaded; one refused root rejects the whole file.
        return true;
    } catch (const nex_Exception&) {
        return false;
    }
}

std::string make_seed(const char* target) {
    start();
    const std::string t = target;
    for (auto* other : {sketch_seed, model_seed})
        if (std::string seed = other(t); !seed.empty()) return seed;
    if (t == "model_database") {
        TempFile file(nullptr, 0, "seed");
        {
            tst_Node root(1, "root");
            root.shared = cow_CountedHld<tst_Node>(new tst_Node(2, "shared"));
            root.owned = std::make_unique<tst_Node>(3, "owned");
            // The second reference to the same node puts a shared object in the seed, not just a
            // tree.
            root.owned->shared = root.shared;
            root.list.Items() = {1, 2, 3};
            bas_Mdb::Create(file.path())->Save("model", root);
        }
        return file.bytes();
    }
    BODY* b = seed_body();
    ENTITY_LIST list;
    list.add(b);
    std::string bytes;
    if (t == "kernel_text" || t == "kernel_binary") {
        bytes = kernel_fixtures::save_entities(list, t == "kernel_text");
    } else if (t == "flat_restore") {
        bytes.assign(1, '\0');   // text form
        bytes += kernel_fixtures::save_entities(list, true);
    } else if (t == "blob") {
        MemoryBlob m;
        cax_WriteBodyToDatabase(CaxBody(b), &m, blob_write);
        bytes.assign(1, '\x07');   // stored version 7: old cell-face sets move
        bytes += m.bytes;
    }
    delete_all(list);
    return bytes;
}

}  // namespace cae_fuzz
