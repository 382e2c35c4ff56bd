#include "sketch_picture.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/gdr/gdr_Renderer.h"
#include "app/gdr/gdr_SvgWriter.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Circle.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_PDO.h"
#include "skc/impl/skc_SketchEditor.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {

// A copy of the sketch annotated for the picture: a reference length on every line, a reference
// radius on every arc and circle (reference dimensions drive nothing) and the first curve fixed,
// so that the picture shows dimension texts and a constraint symbol beside the face's own.
std::unique_ptr<skc_Sketch> Annotated(const skc_Sketch& sketch) {
    std::unique_ptr<skc_Sketch> copy(sketch.Copy(true));
    skc_DimFactory factory(*copy);
    bool fixed = false;
    for (int id : copy->GetGeomIds(false)) {
        skc_Geom* g = copy->GetGeom(id);
        if (!g || g->IsInternalEntity()) continue;
        if (auto* line = dynamic_cast<skc_Line*>(g); line && line->GetVertex(0) && line->GetVertex(1))
            factory.CreateObliqueDimension(*line->GetVertex(0), *line->GetVertex(1), true);
        else if (dynamic_cast<skc_Arc*>(g) || dynamic_cast<skc_Circle*>(g))
            factory.CreateRadialDimension(*g, skc_DimRadDimType::RADIUS, true);
        if (!fixed) fixed = factory.CreateConstraint(g, skc_ConstraintType::FIXED, false) >= 0;
    }
    return copy;
}

}  // namespace

std::string SketchPictureFacts::Summary() const {
    if (path.empty()) return "no sketch picture";
    char text[512];
    std::snprintf(text, sizeof text, "sketch picture %s%s: %d line batch%s, %d polyline%s, %d marker%s, %d text%s",
                  path.c_str(), written ? "" : " NOT written", lines, lines == 1 ? "" : "es", strips,
                  strips == 1 ? "" : "s", markers, markers == 1 ? "" : "s", texts, texts == 1 ? "" : "s");
    return text;
}

SketchPictureFacts DrawSketchPicture(skc_Sketch& sketch, const std::string& path) {
    SketchPictureFacts facts;
    facts.path = path;
    if (path.empty()) return facts;
    const std::unique_ptr<skc_Sketch> annotated = Annotated(sketch);
    skc_SketchEditor editor;
    skc_PDO& pdo = *editor.GetPDO();
    pdo.SetSketch(annotated.get());
    pdo.Rebuild();

    // The sketch's own frame is drawn in model space: look along its normal at the middle of what
    // it shows, with room for the whole sheet's grid.
    const gsl_BBox box = pdo.GetBBox(false);
    const gsl_Matrix& frame = *annotated->RigidTransform();
    const int width = 900, height = 700;
    const double sheet = sketch.DisplayOptions()._sheetSize;
    const double extent = std::max(box.IsEmpty() ? 0.0 : box.GetExtentVector().Length(), 1e-9);
    gdr_Camera camera;
    const gsl_Point c = box.IsEmpty() ? frame.NewOrigin() : box.Center();
    camera.SetView(g3d_Point(float(c.X()), float(c.Y()), float(c.Z())),
                   g3d_Vector(float(frame(0, 2)), float(frame(1, 2)), float(frame(2, 2))),
                   g3d_Vector(float(frame(0, 1)), float(frame(1, 1)), float(frame(2, 1))));
    camera.SetWindow(width, height);
    camera.SetPixelSize(std::min(extent, sheet) * 1.1 / std::min(width, height));
    gdr_Renderer renderer;
    renderer.SetCamera(camera);
    renderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
    editor.Draft(renderer, 1);

    for (const gdr_Batch& b : renderer.Batches()) (b.primitive == 3 ? facts.strips : facts.lines) += 1;
    facts.markers = static_cast<int>(renderer.Markers().size());
    facts.texts = static_cast<int>(renderer.Texts().size());
    gdr_SvgWriter writer(width, height);
    writer.SetTitle("sketch of the largest planar face, with reference dimensions");
    facts.written = writer.Write(renderer, path);
    return facts;
}
