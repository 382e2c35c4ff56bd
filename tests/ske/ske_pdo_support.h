#pragma once
// The display-object tests' view: a camera over the sketch plane z = 0, one pixel 0.01 long, and
// the window point of a sketch point, so that a cursor can be put over any point of a sketch.
#include <memory>

#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_Camera.h"
#include "app/gsl/gsl_Matrix.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_SketchPDO.h"

namespace ske_pdo_test {

constexpr double kPixel = 0.01;

inline gdr_Camera Camera() {
    gdr_Camera camera;
    camera.SetWindow(800, 600);
    camera.SetPixelSize(kPixel);
    camera.SetView(g3d_Point(0, 0, 0), g3d_Vector(0, 0, 1), g3d_Vector(0, 1, 0));
    return camera;
}

// The window point over the sketch point (x, y) of an identity-placed sketch.
inline g3d_Point Window(double x, double y) { return {float(400 + x / kPixel), float(300 + y / kPixel), 0.0f}; }

inline std::unique_ptr<ske_Sketch> NewSketch(double sheet = 100.0, double grid = -1.0) {
    const gsl_Matrix identity;
    return std::make_unique<ske_Sketch>(&identity, sheet, grid);
}

// A selector with the test camera and the cursor over (x, y); the display object's cursor too.
inline void Aim(ske_SketchPDO& pdo, gdr_ASelector& selector, double x, double y) {
    selector.SetCamera(Camera());
    pdo._cursor = Window(x, y);
    selector.SetCursor(pdo._cursor);
}

}  // namespace ske_pdo_test
