/*
 * Sends a body through a temporary file and back, and reduces a body to a few numbers by which two
 * bodies can be compared. A caller takes figures_of the original, passes the body to round_trip,
 * then gives the figures of what came back to expect_same. Failures here are non-fatal
 * expectations, so a caller must still test the returned pointer.
 */
#include "kernel/parts/part_measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include "fixtures/body_measures.h"
#include "kernel/entity_list.h"
#include "kernel/query/query_api.h"
#include "kernel/io/save_restore.h"
#include "kernel/topology.h"

namespace part_measures {

BODY* round_trip(BODY* b, bool text) {
    ENTITY_LIST out;
    out.add(b);
    FILE* fp = std::tmpfile();
    EXPECT_NE(fp, nullptr);
    if (!fp) return nullptr;
    EXPECT_TRUE(api_save_entity_list(fp, text, out).ok());
    // The save leaves the stream at its end, and the restore reads from the current position.
    std::rewind(fp);
    ENTITY_LIST back;
    const outcome o = api_restore_entity_list(fp, text, back);
    EXPECT_TRUE(o.ok()) << "restore failed: " << o.error_number();
    std::fclose(fp);
    for (ENTITY* e : back)
        if (is_BODY(e)) return static_cast<BODY*>(e);
    return nullptr;
}

figures figures_of(BODY* b) {
    figures f;
    f.volume = kernel_fixtures::volume_of(b);
    f.faces = kernel_fixtures::count(b, topo_filter::FACE);
    f.edges = kernel_fixtures::count(b, topo_filter::EDGE);
    f.vertices = kernel_fixtures::count(b, topo_filter::VERTEX);
    ENTITY_LIST bad;
    // The call's success says only that the check ran; the faults it found are counted from the
    // list.
    EXPECT_TRUE(api_check_entity(b, &bad).ok());
    f.faults = bad.iteration_count();
    return f;
}

void expect_same(const figures& got, const figures& want, double rel) {
    // The margin scales with the wanted volume: at rel 1e-12 a volume of 500 may differ by 5e-10.
    EXPECT_NEAR(got.volume, want.volume, rel * std::fabs(want.volume));
    EXPECT_EQ(got.faces, want.faces);
    EXPECT_EQ(got.edges, want.edges);
    EXPECT_EQ(got.vertices, want.vertices);
    EXPECT_EQ(got.faults, want.faults);
}

}  // namespace part_measures
