#pragma once
// The benchmarks' growing solid: a 100 x 100 x 5 plate with n x n round holes of `radius` through
// it on a grid, made once per size and radius (null when a subtraction failed); and the same
// plate with a pin in each hole, a solid of n x n + 1 cells.
#include <map>
#include <utility>

#include "fixtures/kernel_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"

inline BODY* HoledPlate(int n, double radius) {
    static std::map<std::pair<int, double>, BODY*> made;
    if (BODY* b = made[{n, radius}]) return b;
    BODY* plate = kernel_fixtures::make_cuboid(100, 100, 5);
    const double step = 100.0 / n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            BODY* pin = kernel_fixtures::make_cylinder(radius, 20.0);
            api_apply_transf(pin, translate_transf(SPAvector(-50 + (i + 0.5) * step, -50 + (j + 0.5) * step, -10)));
            if (!api_subtract(pin, plate).ok()) return nullptr;
        }
    return made[{n, radius}] = plate;
}

// The holed plate with a pin of the hole's radius standing in each hole, as high as the plate and
// joined to it without regularising: the pins' walls and the holes' merge into internal faces.
inline BODY* PinnedPlate(int holes) {
    static std::map<int, BODY*> made;
    if (BODY* b = made[holes]) return b;
    BODY* plate = HoledPlate(holes, 2.0);
    if (!plate) return nullptr;
    BODY* body = nullptr;
    if (!api_copy_body(plate, body).ok()) return nullptr;
    const double step = 100.0 / holes;
    for (int i = 0; i < holes; ++i)
        for (int j = 0; j < holes; ++j) {
            BODY* pin = kernel_fixtures::make_cylinder(2.0, 5.0);
            api_apply_transf(pin, translate_transf(SPAvector(-50 + (i + 0.5) * step, -50 + (j + 0.5) * step, -2.5)));
            if (!api_boolean(pin, body, NONREG_UNION).ok()) return nullptr;
        }
    return made[holes] = body;
}
