// The graphic contexts' flushes into the renderer.
#include "app/gdr/gdr_ASelectGC.h"
#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_DraftGC.h"
#include "app/gdr/gdr_PaintGC.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gdr/gdr_SketchGC.h"

void gdr_DraftGC::Flush(gdr_Renderer& renderer) const {
    renderer.SetLineWidth(lineWidth, 0);
    renderer.SetLineStyle(lineStyle);
    renderer.SetDepthTest(depthTest);
}

void gdr_PaintGC::Flush(gdr_Renderer& renderer) const {
    renderer.SetColor(color[0]);
    renderer.SetBackColor(color[1]);
    // The switches are told apart by index alone, so their order in the class must match these
    // calls.
    renderer.SetTwoSidedLighting(switches[0]);
    renderer.SetPolygonOffset(switches[1]);
    renderer.SetDepthTest(switches[2]);
}

void gdr_SketchGC::Flush(gdr_Renderer& renderer) const {
    renderer.SetLineWidth(lineWidth, 0);
    renderer.SetLineStyle(lineStyle);
    // Unlike the draft pass, this flush makes no call for the depth test.
    renderer.SetDraftMode(draftMode);
}

void gdr_ASelectGC::Flush(gdr_Renderer& renderer) const {
    // The pointer form of dynamic_cast gives null for a renderer that is not a selector, so a pick
    // context can be flushed into either kind.
    if (auto* selector = dynamic_cast<gdr_ASelector*>(&renderer)) selector->SetAperture(apertureX, apertureY);
}
