#pragma once
// The state of a shaded (paint) pass, in the order a display object sets it: two reals (the
// polygon offset factor and units, default 30 and 30), two colours (the front material, default
// white, and the back colour, default (0.2, 0.2, 0.2, 1)), and three switches (two-sided
// lighting, polygon offset, depth test; default all on).
#include "app/g3d/g3d_Color.h"
#include "app/gdr/gdr_GC.h"

class gdr_PaintGC : public gdr_GC {
public:
    float real[2] = {30.0f, 30.0f};
    g3d_Color color[2] = {g3d_Color(1, 1, 1, 1), g3d_Color(0.2f, 0.2f, 0.2f, 1)};
    bool switches[3] = {true, true, true};
    void Flush(gdr_Renderer& renderer) const override;
};
