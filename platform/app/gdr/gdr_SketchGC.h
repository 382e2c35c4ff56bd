#pragma once
// The state of a sketch pass: line width and style and the drafting mode (default 1, 0 and 1).
#include "app/gdr/gdr_GC.h"

class gdr_SketchGC : public gdr_GC {
public:
    float lineWidth = 1.0f;
    int lineStyle = 0;
    int draftMode = 1;
    void Flush(gdr_Renderer& renderer) const override;
};
