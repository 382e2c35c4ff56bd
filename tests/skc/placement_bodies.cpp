/*
 * Builds the two kernel bodies as test fixtures and returns each in a CaxBody handle; failed
 * kernel calls are reported through EXPECT_TRUE, which lets the function run on.
 */
#include "placement_bodies.h"

#include <gtest/gtest.h>

#include "aci/impl/aci_Handles.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace skc_bodies {

cax_BODY SplineSheet() {
    const SPAposition through[] = {SPAposition(0, 0, 0), SPAposition(3, 2, 0), SPAposition(6, -1, 0),
                                   SPAposition(9, 0, 0)};
    // Starts at the cubic's last point and ends at its first, so the three lines close the loop:
    // edges[1] drops from (9, 0) to (9, -5).
    const SPAposition corners[] = {SPAposition(9, 0, 0), SPAposition(9, -5, 0), SPAposition(0, -5, 0),
                                   SPAposition(0, 0, 0)};
    EDGE* edges[4] = {};
    EXPECT_TRUE(api_mk_ed_cubic(4, through, SPAvector(0, 0, 0), SPAvector(0, 0, 0), 0.0, edges[0]).ok());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(api_mk_ed_line(corners[i], corners[i + 1], edges[i + 1]).ok());
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_ewire(4, edges, wire).ok());
    FACE* face = nullptr;
    if (wire) {
        // The wire may hang on the body itself or on its first shell.
        EXPECT_TRUE(api_cover_wire(wire->wire() ? wire->wire() : wire->lump()->shell()->wire(), nullptr, face).ok());
    }
    return CaxBody(wire);
}

cax_BODY HalfEllipsePrism() { return CaxBody(kernel_fixtures::half_ellipse_prism(4, 2)); }

}  // namespace skc_bodies
