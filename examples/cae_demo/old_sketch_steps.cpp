#include "old_sketch_steps.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/gsl/gsl_Matrix.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"

namespace {

void PrintEnds(const char* when, const ske_Line& a, const ske_Line& b) {
    std::printf("  %s: line %u (%g, %g)-(%g, %g), line %u (%g, %g)-(%g, %g)\n", when, a.GetID(), a.Start().X(),
                a.Start().Y(), a.End().X(), a.End().Y(), b.GetID(), b.Start().X(), b.Start().Y(), b.End().X(),
                b.End().Y());
}

}  // namespace

bool RunPlateSketch(const std::vector<std::pair<double, double>>& corners) {
    const std::size_t n = corners.size();
    if (n < 3) return false;
    const gsl_Matrix placement;
    auto sketch = std::make_unique<ske_Sketch>(&placement, 100.0, -1.0);
    sketch->SetID(1);

    // Every corner is one vertex with two uses in the order the sides take them: the end (-2) of
    // the side before it, then the start (-1) of the next; the first corner starts the first side
    // and ends the last.
    sketch->SetIdKind(FOREGROUND);
    std::vector<ske_SkVertex*> vertices;
    for (std::size_t i = 0; i < n; ++i) {
        const gsl_Point p(corners[i].first, corners[i].second, 0.0);
        vertices.push_back(i == 0 ? sketch->AddVertex(p, -1)->UseCountIncr(-2)
                                  : sketch->AddVertex(p, -2)->UseCountIncr(-1));
    }
    std::vector<ske_Line*> lines;
    for (std::size_t i = 0; i < n; ++i) {
        ske_SkVertex* a = vertices[i];
        ske_SkVertex* b = vertices[(i + 1) % n];
        auto* line = new ske_Line(a->PointPtr(), b->PointPtr());
        if (!line->OK() || sketch->IsDuplicateGeom(line)) {
            delete line;
            return false;
        }
        line->SetDrawType(FOREGROUND);
        sketch->AddGeom(line);
        a->SetOwner(line, 0);  // its first free use: the start
        b->SetOwner(line, 0);  // its first free use: the end
        lines.push_back(line);
    }

    std::printf("old sketch of a plate outline: grid size %g on a sheet of %g, %d lines, %d vertices\n",
                sketch->GetGridSize(), sketch->GetSheetSize(), sketch->NmrGeoms(), sketch->NmrVertices());
    std::string vertexIds, lineIds;
    for (const ske_SkVertex* v : vertices) vertexIds.append(1, ' ').append(std::to_string(v->GetID()));
    for (const ske_Line* l : lines) lineIds.append(1, ' ').append(std::to_string(l->GetID()));
    std::printf("  vertex ids:%s\n  line ids:%s\n", vertexIds.c_str(), lineIds.c_str());

    // The first corner ends the last side and starts the first one.
    ske_SkVertex* corner = vertices[0];
    ske_Line* before = lines[n - 1];
    ske_Line* after = lines[0];
    PrintEnds("before moving the first corner", *before, *after);
    const double x = corner->Coords().X() - 1.0, y = corner->Coords().Y() - 1.0;
    corner->PointPtr()->Set(x, y, 0.0);
    const bool regenerated = before->Regenerate() && after->Regenerate();
    PrintEnds("after moving it by (-1, -1)", *before, *after);
    const bool followed = regenerated && before->End().X() == x && before->End().Y() == y && after->Start().X() == x &&
                          after->Start().Y() == y;
    std::printf("  both lines follow the corner: %s\n", followed ? "yes" : "no");
    return followed;
}
