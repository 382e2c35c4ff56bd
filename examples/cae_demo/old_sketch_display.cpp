/*
 * Draws an outline with a round hole and two dimensions through a sketch's display object, then
 * checks that a corner can be picked. The finished sketch goes into a ske_SketchPDO, which drafts
 * into a recording renderer; the recording is then printed and written as a picture. Renderer and
 * selector share one camera, so a corner projected to the window by the first can serve as the
 * cursor for the second.
 */
#include "old_sketch_display.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gdr/gdr_SvgWriter.h"
#include "app/gru/gru_HitList.h"
#include "app/gsl/gsl_Matrix.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_SketchPDO.h"

bool RunPlateDisplay(const std::vector<std::pair<double, double>>& corners, const std::pair<double, double>& hole,
                     double holeRadius) {
    const std::size_t n = corners.size();
    // Fewer than three corners cannot enclose an area.
    if (n < 3) return false;
    const gsl_Matrix placement;
    ske_Sketch sketch(&placement, 100.0, -1.0);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& [ax, ay] = corners[i];
        // The modulo closes the outline: with four corners, i = 3 joins corner 3 to corner (3 + 1)
        // % 4 = 0.
        const auto& [bx, by] = corners[(i + 1) % n];
        if (!sketch.CreateLine(gsl_Point(ax, ay, 0), gsl_Point(bx, by, 0), FOREGROUND, 0)) return false;
    }
    // The second point lies on the circle, one radius from the centre along x: centre (20, 10)
    // with radius 4 gives (24, 10).
    if (!sketch.CreateCircle(gsl_Point(hole.first, hole.second, 0), gsl_Point(hole.first + holeRadius, hole.second, 0),
                             FOREGROUND))
        return false;
    // The vertex at a corner, by position.
    const auto vertexAt = [&](double x, double y) {
        for (int i = 0; i < sketch.NmrVertices(); ++i)
            if (sketch.VertexAt(i)->Coords() == gsl_Point(x, y, 0)) return static_cast<int>(sketch.VertexAt(i)->GetID());
        // Zero tells the caller that no vertex has these coordinates.
        return 0;
    };
    double x0 = corners[0].first, y0 = corners[0].second, x1 = x0, y1 = y0;
    for (const auto& [x, y] : corners) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // Both dimensions attach to corners of the bounding rectangle, so the lookups succeed only
    // where the outline has a vertex there. Their points sit 5 units outside: a plate from (0, 0)
    // to (100, 40) gives (50, 45) and (105, 20).
    sketch.CreateDimHor(vertexAt(x0, y1), vertexAt(x1, y1), gsl_Point((x0 + x1) / 2, y1 + 5, 0));
    sketch.CreateDimVer(vertexAt(x1, y0), vertexAt(x1, y1), gsl_Point(x1 + 5, (y0 + y1) / 2, 0));

    ske_SketchPDO display(sketch, ske_SketchPDO::kOrdinary);
    const gsl_BBox box = display.GetBBox();
    gdr_Camera camera;
    camera.SetWindow(800, 500);
    const gsl_Point c = box.Center();
    // Sketch units per pixel, chosen so that the box fits into 700 by 400 pixels of the 800 by 500
    // window and keeps a margin. The larger ratio decides: a box of 140 by 40 gives max(0.2, 0.1)
    // = 0.2. A box without extent falls back to 0.1.
    const double span = std::max((box.Max().X() - box.Min().X()) / 700.0, (box.Max().Y() - box.Min().Y()) / 400.0);
    camera.SetPixelSize(span > 0 ? span : 0.1);
    camera.SetView(g3d_Point(float(c.X()), float(c.Y()), 0), g3d_Vector(0, 0, 1), g3d_Vector(0, 1, 0));
    gdr_Renderer renderer;
    renderer.SetCamera(camera);
    display.Draft(renderer);

    std::map<int, int> batches;
    for (const gdr_Batch& b : renderer.Batches()) ++batches[b.primitive];
    std::printf("old sketch display of the plate: box (%g, %g)-(%g, %g), %zu batches, %zu markers, %zu texts\n",
                box.Min().X(), box.Min().Y(), box.Max().X(), box.Max().Y(), renderer.Batches().size(),
                renderer.Markers().size(), renderer.Texts().size());
    for (const auto& [primitive, count] : batches) std::printf("  primitive %d: %d batches\n", primitive, count);
    for (const gdr_Text& t : renderer.Texts()) std::printf("  text \"%s\"\n", t.text.c_str());

    // The process id in the name keeps runs at the same time from overwriting each other's
    // picture.
    const std::filesystem::path picture =
        std::filesystem::temp_directory_path() / ("cae_demo_old_sketch_" + std::to_string(::getpid()) + ".svg");
    gdr_SvgWriter writer(800, 500);
    writer.SetTitle("old sketch of the plate");
    const bool written = writer.Write(renderer, picture.string());
    std::printf("  picture: %s%s\n", picture.string().c_str(), written ? "" : " (not written)");

    // The cursor over the first corner: its vertex is pre-selected and picked.
    const g3d_Point atCorner =
        renderer.ProjectToWindow(g3d_Point(float(corners[0].first), float(corners[0].second), 0.0f));
    // The cursor is placed one pixel off the corner in both directions, so the pick must find the
    // vertex nearby and not just exactly under it. Display and selector are given the same
    // position.
    display._cursor = g3d_Point(atCorner.X() + 1.0f, atCorner.Y() + 1.0f, 0.0f);
    gdr_ASelector selector;
    selector.SetCamera(camera);
    selector.SetCursor(display._cursor);
    display.SetPickFilter(1, 0, 0);
    display.PreSelect(selector);
    gru_HitList hits;
    display.Pick(selector, hits);
    const int corner = vertexAt(corners[0].first, corners[0].second);
    bool found = false;
    for (int i = 0; i < hits.GetNumHits(); ++i) {
        const auto* hit = dynamic_cast<const ske_SketchPDO::Hit*>(hits.GetHit(i));
        if (!hit) continue;
        const ske_SketchPDO::Component& k = hit->GetComponent();
        const int id = k.type == ske_SketchPDO::kVertex ? display.VertexRecord(k.index).id : 0;
        std::printf("  pick at corner (%g, %g): kind %d, id %d\n", corners[0].first, corners[0].second, k.type, id);
        // The kind is tested along with the id because 0 stands for "not a vertex" in the line
        // above and for "not found" in vertexAt; comparing ids alone could match the two.
        found = found || (k.type == ske_SketchPDO::kVertex && id == corner);
    }
    std::printf("  the corner's vertex picked: %s\n", found ? "yes" : "no");
    return written && found;
}
