/*
 * Supports the tool-shell tests with a fixture that resets the error and debug state, a console
 * redirect, and helpers that measure faces and wires. A DebugCapture holds the console only during
 * its lifetime, so the code under test must run while it is in scope. The measuring helpers turn
 * kernel entities into plain numbers and positions, which ExpectCorners then matches without
 * regard to order.
 */
#include "acm_shell_test_util.h"

#include "aci/impl/aci_InterfaceState.h"
#include "acm_test_util.h"
#include "app/aio/aio_Streams.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"

namespace acm_shell_test {

void ShellTest::SetUpTestSuite() { acm_test::Start(); }

void ShellTest::SetUp() {
    cax_SetDebugFlag(nullptr);
    cax_ClearError();
}

void ShellTest::TearDown() { cax_SetDebugFlag(nullptr); }

DebugCapture::DebugCapture(int level) {
    // Indexed by level. Level 0 maps to null, which is also what a level outside 0 to 2 sets.
    static const char* const names[] = {nullptr, "cax_GENERAL_DEBUG", "cax_DETAILED_DEBUG"};
    cax_SetDebugFlag(level >= 0 && level <= 2 ? names[level] : nullptr);
    m_old = aio_cout.rdbuf(m_text.rdbuf());
}

DebugCapture::~DebugCapture() {
    // The old buffer must go back before m_text is destroyed, or aio_cout would keep writing into
    // a dead buffer.
    aio_cout.rdbuf(m_old);
    cax_SetDebugFlag(nullptr);
}

double Area(ENTITY* entity) {
    double area = 0.0, achieved = 0.0;
    EXPECT_TRUE(api_ent_area(entity, 1e-8, area, achieved).ok());
    return area;
}

SPAvector FaceNormalAt(FACE* face, const SPAposition& position) {
    const SPAvector n = face->geometry()->equation().point_normal(position);
    // The surface knows nothing of the face's sense: a reversed face on a plane with normal (0, 0,
    // 1) gives (0, 0, -1).
    return face->sense() == REVERSED ? -n : n;
}

cax_Transform Translation(double x, double y, double z) {
    cax_Transform t{};
    // The braces zero the matrix, the diagonal makes it the identity, and the shift goes into the
    // fourth column.
    for (int i = 0; i < 4; ++i) t.m[i][i] = 1.0;
    t.m[0][3] = x;
    t.m[1][3] = y;
    t.m[2][3] = z;
    return t;
}

FACE* TorusSheet(double major, double minor) {
    constexpr double pi = 3.141592653589793;
    FACE* face = nullptr;
    if (!api_make_trface(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), major, minor,
                         SPAposition(major + minor, 0, 0), -pi, pi, 0.0, 2 * pi, face)
             .ok())
        return nullptr;
    BODY* body = nullptr;
    if (!api_mk_by_faces(nullptr, 1, &face, body).ok()) return nullptr;
    return face;
}

std::vector<SPAposition> LoopCorners(FACE* face) {
    std::vector<COEDGE*> coedges;
    face->loop()->coedges(coedges);
    std::vector<SPAposition> out;
    for (COEDGE* c : coedges) out.push_back(c->start_pos());
    return out;
}

std::vector<SPAposition> WireCorners(BODY* body) {
    std::vector<SPAposition> out;
    if (!body) return out;
    ENTITY_LIST vertices;
    api_get_vertices(body, vertices);
    for (ENTITY* v : vertices) out.push_back(static_cast<VERTEX*>(v)->position());
    return out;
}

void ExpectCorners(const std::vector<SPAposition>& actual, const std::vector<SPAposition>& expected, double tol) {
    ASSERT_EQ(actual.size(), expected.size());
    // Each actual corner can be matched once, so two equal expected corners need two actual ones.
    std::vector<bool> used(actual.size(), false);
    for (const SPAposition& e : expected) {
        bool found = false;
        for (size_t i = 0; i < actual.size() && !found; ++i)
            if (!used[i] && (actual[i] - e).len() <= tol) used[i] = found = true;
        EXPECT_TRUE(found) << "no corner at " << e.x() << " " << e.y() << " " << e.z();
    }
    if (::testing::Test::HasFailure())
        for (const SPAposition& a : actual) ADD_FAILURE() << "corner " << a.x() << " " << a.y() << " " << a.z();
}

}  // namespace acm_shell_test
