// Save and restore of entity lists in the text and the binary form.

#include <gtest/gtest.h>

#include "fixtures/save_fixtures.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "fixtures/kernel_fixtures.h"
#include "kernel/delta_state.h"
#include "kernel/io/binary_file.h"
#include "kernel/io/io_errors.h"
#include "kernel/io/io_test_util.h"
#include "kernel/io/save_restore.h"
#include "kernel/io/text_file.h"
#include "kernel/options.h"

namespace CAE_TEST_FILE {

using namespace io_test;

namespace {

// The number is drawn once, on the first call, and stays the same afterwards.
int silent_type() {
    static const int t = kernel_new_type_number();
    return t;
}
// Deliberately has no save() override and no restore_def, unlike the attributes of io_test_util.h.
// UnsavableAndDeletedEntitiesAreLeftOut relies on this.
class SILENT_ATTRIB : public ATTRIB {
    ENTITY_FUNCTIONS(SILENT_ATTRIB, ATTRIB, 2, silent_type(), "silent")
public:
    explicit SILENT_ATTRIB(ENTITY* owner = nullptr) : ATTRIB(owner) {}
};

// The parameter selects the file form: true for text, false for binary.
class SaveRestore : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller();
        register_test_attribs();
        // The save version is shared by the whole process and other tests set 1.0 or 12.0, so each
        // test here starts by setting 17.0.
        ASSERT_TRUE(api_save_version(17, 0).ok());
    }
};

// Compares in stages: top entities by position, structure and attributes through the dump,
// geometry by sampling, and last a second save against the first.
TEST_P(SaveRestore, ModelRestoresIdentical) {
    const bool text = GetParam();
    ENTITY_LIST model;
    build_model(model);
    ASSERT_EQ(model.iteration_count(), 8);
    outcome o;
    const std::string bytes = save_to_bytes(model, text, &o);
    ASSERT_TRUE(o.ok()) << o.error_number();

    ENTITY_LIST back;
    const outcome r = restore_from_bytes(bytes, text, back);
    ASSERT_TRUE(r.ok()) << r.error_number() << " " << (r.get_error_info() ? r.get_error_info()->text() : "");
    ASSERT_EQ(back.iteration_count(), model.iteration_count());
    for (int i = 0; i < model.count(); ++i) {
        // The restore must build new entities, not hand back the originals.
        EXPECT_NE(back[i], model[i]);
        EXPECT_EQ(back[i]->identity(0), model[i]->identity(0));
    }
    const std::string d0 = dump(model), d1 = dump(back);
    // Setting IO_TEST_DUMP prints the dump and the saved bytes. With %s a binary file is shown
    // only up to its first zero byte.
    if (std::getenv("IO_TEST_DUMP")) std::fprintf(stderr, "%s\n----\n%s\n", d0.c_str(), bytes.c_str());
    EXPECT_EQ(d0, d1);
    // Two dumps that both lacked the string would also be equal, so this makes sure that it is
    // really there.
    EXPECT_NE(d0.find("text [face tag with spaces #1]"), std::string::npos);
    // Leaves room for rounding only; the 1e300 returned for graphs that do not match fails here
    // too.
    EXPECT_LT(geometry_deviation(model, back), 1e-12);

    // Saving the restored model gives the same file (apart from the date of the save).
    const std::string again = save_to_bytes(back, text);
    // The sizes are compared with the dates still in place, which relies on the date taking the
    // same space in both saves.
    EXPECT_EQ(again.size(), bytes.size());
    EXPECT_EQ(kernel_fixtures::without_save_date(again), kernel_fixtures::without_save_date(bytes));
    delete_all(back);
    delete_all(model);
}

TEST_P(SaveRestore, RestoredAttributesFindTheirEntities) {
    ENTITY_LIST model;
    build_model(model);
    ENTITY_LIST back;
    ASSERT_TRUE(restore_from_bytes(save_to_bytes(model, GetParam()), GetParam(), back).ok());
    // The cylinder's side face carries a leaf attribute that points at a face of the box.
    BODY* cyl = static_cast<BODY*>(back[1]);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    auto* leaf = static_cast<TST_LEAF*>(find_leaf_attrib(side, leaf_type_var()));
    ASSERT_NE(leaf, nullptr);
    ASSERT_NE(leaf->other, nullptr);
    // The pointer must lead into the restored box, not to the model that was saved.
    EXPECT_EQ(get_owning_body(leaf->other), back[0]);
    EXPECT_TRUE(is_FACE(leaf->other));
    // Its own leaf attribute is the first one of that face's chain, then the base one.
    ATTRIB* first = leaf->other->attrib();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->identity(0), leaf_type_var());
    EXPECT_EQ(first->next()->identity(0), base_type_var());
    // build_model gives -3 to the base attribute on this face and 42 to the one on the edge, so
    // the value also shows that the right one came back.
    EXPECT_EQ(static_cast<TST_BASE*>(first->next())->ival, -3);
    EXPECT_EQ(static_cast<TST_LEAF*>(first)->other->identity(1), EDGE_TYPE);
    delete_all(back);
    delete_all(model);
}

INSTANTIATE_TEST_SUITE_P(Forms, SaveRestore, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Text" : "Binary"; });

TEST(SaveFile, TextRecordsCarryTheTypeNameChain) {
    kernel_fixtures::start_modeller();
    register_test_attribs();
    BODY* box = kernel_fixtures::make_cuboid(1, 1, 1);
    ENTITY_LIST faces;
    api_get_faces(box, faces);
    new TST_LEAF(faces[0], 5, 1.0, SPAposition(1, 2, 3), "abc", faces[1]);
    ASSERT_TRUE(api_save_version(12, 0).ok());
    FileInfo info;
    info.set_product_id("Test product 1.0");
    info.set_units(25.4);
    ASSERT_TRUE(api_set_file_info(FileInfo::product_id_mask | FileInfo::units_mask, info).ok());
    ENTITY_LIST list;
    list.add(box);
    const std::string text = save_to_bytes(list, true);
    // Set back right after the save, because the version outlives the test and a failed ASSERT
    // below would return early.
    ASSERT_TRUE(api_save_version(17, 0).ok());
    EXPECT_EQ(text.rfind("1200 ", 0), 0u) << text.substr(0, 40);
    // Strings are preceded by their length: "Test product 1.0" has 16 characters, just as "abc"
    // further down is written as @3 abc.
    EXPECT_NE(text.find("@16 Test product 1.0"), std::string::npos);
    // The type name runs from the most derived class to the base, joined by hyphens. This is also
    // the key that find_restore_def takes.
    EXPECT_NE(text.find(" tst_leaf-tst_base-attrib $"), std::string::npos);
    EXPECT_NE(text.find(" body $"), std::string::npos);
    EXPECT_NE(text.find("plane-surface @5 plane"), std::string::npos);
    EXPECT_NE(text.find("@3 abc $"), std::string::npos);
    EXPECT_NE(text.find("End-of-kernel-data #"), std::string::npos);

    ENTITY_LIST back;
    ASSERT_TRUE(restore_from_bytes(text, true, back).ok());
    EXPECT_STREQ(last_restored_file_info().product_id(), "Test product 1.0");
    EXPECT_DOUBLE_EQ(last_restored_file_info().units(), 25.4);
    // This is the version the file was saved with, 12 * 100 + 0, although the current setting is
    // 17.0 again by now.
    EXPECT_EQ(last_restored_file_info().file_version(), 1200);
    delete_all(back);
    api_del_entity(box);
}

TEST(SaveFile, SaveVersionRange) {
    EXPECT_TRUE(api_save_version(1, 0).ok());
    EXPECT_TRUE(api_save_version(12, 0).ok());
    EXPECT_EQ(get_save_version(), 1200);
    // 17.0 is accepted at the end of this test, so 17.1 is refused for its minor number alone.
    EXPECT_EQ(api_save_version(17, 1).error_number(), kernel_io_err::BAD_VERSION);
    EXPECT_EQ(api_save_version(18, 0).error_number(), kernel_io_err::BAD_VERSION);
    EXPECT_EQ(api_save_version(0, 0).error_number(), kernel_io_err::BAD_VERSION);
    EXPECT_EQ(get_save_version(), 1200);   // refused requests change nothing
    EXPECT_TRUE(api_save_version(17, 0).ok());
}

// A stream that keeps its bytes and the swap flag of every transfer, as a database blob does.
class MemoryBinaryFile : public BinaryFile {
public:
    std::string bytes;
    std::string swaps;   // one '0' or '1' per transfer
    // Used by read() only. Writing appends to the end, so a filled stream can be read from its
    // start without a rewind.
    std::size_t pos = 0;
    std::size_t read(void* buffer, std::size_t length, int swap) override {
        (void)swap;
        // Gives fewer bytes than asked for near the end, and 0 at the end. The unsigned
        // subtraction needs pos <= bytes.size(), which holds because read() advances by no more
        // than what is left.
        const std::size_t n = std::min(length, bytes.size() - pos);
        std::memcpy(buffer, bytes.data() + pos, n);
        pos += n;
        return n;
    }
    void write(const void* data, std::size_t length, int swap) override {
        bytes.append(static_cast<const char*>(data), length);
        // The flag is only recorded; the bytes are kept in the order in which they arrive.
        swaps.push_back(swap ? '1' : '0');
    }
};

TEST(SaveFile, BinaryStreamThroughOwnRawWriter) {
    kernel_fixtures::start_modeller();
    register_test_attribs();
    BODY* box = kernel_fixtures::make_cuboid(1, 2, 3);
    ENTITY_LIST faces;
    api_get_faces(box, faces);
    new TST_BASE(faces[2], 9, 0.5);
    ENTITY_LIST list;
    list.add(box);

    option_header* fmt = find_option("binary_format");
    ASSERT_NE(fmt, nullptr);
    std::size_t sizes[2] = {0, 0};
    for (int format : {0, 3}) {
        fmt->push(format);
        MemoryBinaryFile out;
        ASSERT_TRUE(api_save_entity_list_file(&out, list).ok());
        // Popped before the restore below, so the reader does not run under the pushed format and
        // has to manage without that setting.
        fmt->pop();
        // Header: the 15 characters without terminator, then four 4-byte numbers.
        ASSERT_GT(out.bytes.size(), 31u);
        EXPECT_EQ(out.bytes.compare(0, 15, BinaryFile::magic), 0);
        // The first transfer is the 15 characters, which have no byte order and go out with flag
        // 0. The four numbers follow with flag 1 each.
        EXPECT_EQ(out.swaps.substr(0, 5), "01111");
        // The chain "tst_base-attrib": part tagged 14, length, characters; then 13.
        const std::string chain = std::string("\x0e\x08tst_base\x0d\x06" "attrib", 18);
        EXPECT_NE(out.bytes.find(chain), std::string::npos);
        // The comparison serves as the index: format 0 goes to sizes[0], format 3 to sizes[1].
        sizes[format == 3] = out.bytes.size();

        ENTITY_LIST back;
        // The same object can be read at once, since writing has left its pos at 0.
        const outcome r = api_restore_entity_list_file(&out, back);
        ASSERT_TRUE(r.ok()) << r.error_number();
        EXPECT_EQ(dump(list), dump(back));
        delete_all(back);
    }
    // Longs are 8 bytes wide in format 3.
    EXPECT_GT(sizes[1], sizes[0]);
    api_del_entity(box);
}

TEST(SaveFile, IdentifierPartsAndLevels) {
    MemoryBinaryFile f;
    // Level 1 closes a chain, so its last part gets tag 13. The level 2 call below leaves its
    // single part at tag 14, as a chain still to be continued.
    f.write_id("BackPointerAttrib-wpj-attrib", 1);
    f.write_id("wpj", 2);
    // The bytes add up to (2 + 17) + (2 + 3) + (2 + 6) + (2 + 3) = 37. The literals are split
    // before "attrib" because its a would otherwise be read as another hex digit of \x06.
    EXPECT_EQ(f.bytes, std::string("\x0e\x11" "BackPointerAttrib\x0e\x03wpj\x0d\x06" "attrib\x0e\x03wpj", 37));
    char buf[64];
    // The result is the length without the terminator: 17 + 1 + 3 + 1 + 6 = 28. Reading stops
    // after the part tagged 13 and leaves the final wpj in the stream.
    EXPECT_EQ(f.read_id(buf, sizeof buf), 28);
    EXPECT_STREQ(buf, "BackPointerAttrib-wpj-attrib");
    // A buffer too small for the chain: the identifier error, not an overrun.
    f.pos = 0;
    // The first part alone has 17 characters and cannot fit into 10.
    char small[10];
    try {
        f.read_id(small, sizeof small);
        ADD_FAILURE() << "no error";
    } catch (const acis_exception& e) {
        EXPECT_EQ(e.error_number(), kernel_io_err::ID_TOO_LONG);
    }
    // 256 is one more than the single length byte of a part can hold.
    const std::string long_part(256, 'x');
    EXPECT_THROW(f.write_id(long_part.c_str(), 1), acis_exception);
}

TEST(SaveFile, UnknownAttributeClassRestoresAsItsDeepestKnownBase) {
    kernel_fixtures::start_modeller();
    register_test_attribs();
    BODY* box = kernel_fixtures::make_cuboid(1, 1, 1);
    ENTITY_LIST faces;
    api_get_faces(box, faces);
    new TST_LEAF(faces[0], 11, 0.25, SPAposition(), "gone", faces[1]);
    ENTITY_LIST list;
    list.add(box);
    const std::string text = save_to_bytes(list, true);

    restore_def* base = find_restore_def("tst_base-attrib");
    restore_def* leaf = find_restore_def("tst_leaf-tst_base-attrib");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(leaf, nullptr);
    // The file already carries the full chain of the leaf, so from here on its longest known
    // ending is tst_base-attrib.
    restore_def::remove_from_list(base, leaf);
    EXPECT_EQ(find_restore_def("tst_leaf-tst_base-attrib"), nullptr);

    ENTITY_LIST back;
    ASSERT_TRUE(restore_from_bytes(text, true, back).ok());
    ENTITY_LIST back_faces;
    api_get_faces(back[0], back_faces);
    ATTRIB* a = back_faces[0]->attrib();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->identity(0), base_type_var());   // a base object with the base's fields
    EXPECT_EQ(static_cast<TST_BASE*>(a)->ival, 11);
    delete_all(back);

    // Put the leaf back for the other tests.
    base_subtypes();
    // register_test_attribs cannot do this, as its statics are already initialised. The definition
    // is static because the list refers to it after the test has ended.
    static restore_def again(base_subtypes(), "tst_leaf", &leaf_type_var(), TST_LEAF::restore, leaf_subtypes());
    EXPECT_NE(find_restore_def("tst_leaf-tst_base-attrib"), nullptr);
    api_del_entity(box);
}

TEST(SaveFile, UnsavableAndDeletedEntitiesAreLeftOut) {
    kernel_fixtures::start_modeller();
    BODY* box = kernel_fixtures::make_cuboid(1, 1, 1);
    // An attribute class without a save of its own writes no record.
    new SILENT_ATTRIB(box);
    api_add_generic_named_attribute(box, "kept", 1);
    ENTITY_LIST list;
    list.add(box);
    ENTITY_LIST back;
    ASSERT_TRUE(restore_from_bytes(save_to_bytes(list, false), false, back).ok());
    ATTRIB* a = back[0]->attrib();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(is_ATTRIB_GEN_INTEGER(a));
    // With no record for the silent attribute, the chain must close without it instead of keeping
    // a link to it.
    EXPECT_EQ(a->next(), nullptr);
    delete_all(back);
    api_del_entity(box);
}

}  // namespace

namespace {
TEST(SaveFile, LongsAreNeverCutShort) {
    find_option("binary_format")->push(0);
    MemoryBinaryFile f;
    // 5000000000 is above 4294967296 and so does not fit into 4 bytes; cut to its low 32 bits it
    // would come back as 705032704. The -7 below checks that the sign survives.
    f.write_long(5000000000L);
    f.write_long(-7);
    find_option("binary_format")->pop();
    EXPECT_EQ(f.read_long(), 5000000000L);
    EXPECT_EQ(f.read_long(), -7);
    EXPECT_THROW(f.read_long(), acis_exception);   // nothing left
}
}  // namespace

}  // namespace CAE_TEST_FILE
