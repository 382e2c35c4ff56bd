// The engine shapes a save carries beside its records: a file without them (an earlier save, or
// one saved at an earlier version, which writes none) reads as before; damaged ones fail the
// restore with a file error and make nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/host/host_body.h"
#include "kernel/io/io_errors.h"
#include "kernel/io/io_test_util.h"
#include "kernel/io/save_restore.h"
#include "kernel/query/query_api.h"

namespace CAE_TEST_FILE {

using namespace io_test;

namespace {

const char* const kSection = "Engine-shapes ";

// A cylinder whose faces are B-splines, as a host hands it over.
BODY* spline_cylinder() {
    BRepBuilderAPI_NurbsConvert nurbs(BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape());
    BODY* b = nullptr;
    EXPECT_TRUE(api_body_from_host_shape(nurbs.Shape(), b).ok());
    return b;
}

// The volume by the engine's adaptive rule, asked for 1e-11.
double fine_volume(BODY* b) {
    mass_props_options o;
    o.set_req_rel_accy(1e-11);
    mass_props m;
    EXPECT_TRUE(api_body_mass_props(b, m, &o).ok());
    return m.get_volume();
}

// What a restore gives: the saved shapes themselves (the same figure to rounding), or without
// them the body converted from its loops (p-curves of its own, the same solid to 2e-6).
enum class outcome_kind { same_shapes, rebuilt, refused };

struct edit_case {
    const char* name;
    // Changes the text of the save; false when it found nothing to change.
    bool (*edit)(std::string& text);
    outcome_kind want;
};

void expect_restored(BODY* saved, BODY* back, outcome_kind want) {
    EXPECT_EQ(kernel_fixtures::count(back, topo_filter::FACE), kernel_fixtures::count(saved, topo_filter::FACE));
    EXPECT_EQ(kernel_fixtures::count(back, topo_filter::EDGE), kernel_fixtures::count(saved, topo_filter::EDGE));
    const double v = kernel_fixtures::volume_of(saved);
    if (want == outcome_kind::same_shapes) {
        EXPECT_NEAR(kernel_fixtures::volume_of(back), v, 1e-12 * v);
    }
    const double fine = fine_volume(saved);
    EXPECT_NEAR(fine_volume(back), fine, 1e-5 * fine);
}

bool keep(std::string&) { return true; }
bool drop_section(std::string& t) {
    const std::size_t at = t.find(kSection);
    const std::size_t end = at == std::string::npos ? at : t.find(" #", at);
    if (end == std::string::npos) return false;
    t.erase(at, end + 2 - at);
    return true;
}
bool change_digit(std::string& t) {
    const std::size_t at = t.find(kSection);
    const std::size_t digits = at == std::string::npos ? at : t.find(' ', at + std::strlen(kSection));
    if (digits == std::string::npos || digits + 200 >= t.size()) return false;
    char& c = t[digits + 150];   // inside the shapes, past the table's head
    c = c == '0' ? '1' : '0';
    return true;
}
bool not_hex(std::string& t) {
    const std::size_t at = t.find(kSection);
    const std::size_t digits = at == std::string::npos ? at : t.find(' ', at + std::strlen(kSection));
    if (digits == std::string::npos || digits + 40 >= t.size()) return false;
    t[digits + 20] = 'z';
    return true;
}

class EngineShapesInSaves : public ::testing::TestWithParam<edit_case> {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller();
        ASSERT_TRUE(api_save_version(17, 0).ok());
    }
};

TEST_P(EngineShapesInSaves, AbsentSectionReadsAndADamagedOneFails) {
    BODY* b = spline_cylinder();
    ASSERT_NE(b, nullptr);
    ENTITY_LIST list;
    list.add(b);
    std::string text = save_to_bytes(list, true);
    ASSERT_NE(text.find(kSection), std::string::npos);
    ASSERT_TRUE(GetParam().edit(text));
    ENTITY_LIST back;
    const outcome o = restore_from_bytes(text, true, back);
    if (GetParam().want != outcome_kind::refused) {
        ASSERT_TRUE(o.ok()) << o.error_number();
        ASSERT_EQ(back.iteration_count(), 1);
        expect_restored(b, static_cast<BODY*>(back[0]), GetParam().want);
        delete_all(back);
    } else {
        EXPECT_EQ(o.error_number(), kernel_io_err::BAD_VALUE);
        EXPECT_EQ(back.iteration_count(), 0);
    }
    api_del_entity(b);
}

INSTANTIATE_TEST_SUITE_P(Edits, EngineShapesInSaves,
                         ::testing::Values(edit_case{"Intact", keep, outcome_kind::same_shapes},
                                           edit_case{"Absent", drop_section, outcome_kind::rebuilt},
                                           edit_case{"DigitChanged", change_digit, outcome_kind::refused},
                                           edit_case{"NotHex", not_hex, outcome_kind::refused}),
                         [](const ::testing::TestParamInfo<edit_case>& i) { return std::string(i.param.name); });

// A save at an earlier version writes no engine shapes (its readers do not know them); its body
// restores and measures as the saved one.
TEST(EngineShapesInSaves, EarlierVersionsWriteNone) {
    kernel_fixtures::start_modeller();
    BODY* b = spline_cylinder();
    ASSERT_NE(b, nullptr);
    ENTITY_LIST list;
    list.add(b);
    ASSERT_TRUE(api_save_version(16, 0).ok());
    const std::string text = save_to_bytes(list, true);
    ASSERT_TRUE(api_save_version(17, 0).ok());
    EXPECT_EQ(text.find(kSection), std::string::npos);
    ENTITY_LIST back;
    ASSERT_TRUE(restore_from_bytes(text, true, back).ok());
    ASSERT_EQ(back.iteration_count(), 1);
    expect_restored(b, static_cast<BODY*>(back[0]), outcome_kind::rebuilt);
    delete_all(back);
    api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
