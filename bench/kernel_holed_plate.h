#pragma once
// The benchmarks' growing solid: a 100 x 100 x 5 plate with n x n round holes of `radius` through
// it on a grid, made once per size and radius (null when a subtraction failed).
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
