#pragma once
// The state of a wireframe (draft) pass: line width, line style and depth test. Defaults: width
// 1, style 0 (solid), depth test on.
#include "app/gdr/gdr_GC.h"

class gdr_DraftGC : public gdr_GC {
public:
    float lineWidth = 1.0f;
    int lineStyle = 0;
    bool depthTest = true;
    void Flush(gdr_Renderer& renderer) const override;
};
