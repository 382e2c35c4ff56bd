#pragma once
// The state of a pick pass: the pick box's half width and height in pixels (default 3 and 3).
// Flushed into a selector it sets the aperture; into a plain renderer it sets nothing.
#include "app/gdr/gdr_GC.h"

class gdr_ASelectGC : public gdr_GC {
public:
    float apertureX = 3.0f;
    float apertureY = 3.0f;
    void Flush(gdr_Renderer& renderer) const override;
};
