// Fuzz targets of the sketches' readers: the old sketch and the constraint sketch in a model
// database file, and the expressions of the constraint sketch's parameters. What a reader accepts
// must also stand the work done on a sketch after reading and a save read back again: a target
// that finds otherwise ends the process (a failure the fuzzer reports, and the replay too).
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/atr/atr_String.h"
#include "app/bas/bas_Mdb.h"
#include "app/cmdC/cmdC_SketchParser.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/nex/nex_Exception.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/model_start.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_targets.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_ExpressionEvaluator.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_GeomFactory.h"
#include "skc/impl/skc_Parameter.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_StoredSchema.h"
#include "ske/impl/ske_Sketch.h"

namespace cae_fuzz {
namespace {

[[noreturn]] void Broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz target fault: %s: %s\n", what, detail.c_str());
    std::abort();
}

gsl_Point P(double x, double y) { return gsl_Point(x, y, 0.0); }

const gsl_Matrix& Identity() {
    static const gsl_Matrix identity;
    return identity;
}

// A saved sketch read back from a file of its own: what a reader accepted and the sketch then
// did must save and open again.
template <class Sketch>
void SavedSketchOpensAgain(const Sketch& sketch, const char* what) {
    TempFile again(nullptr, 0, "resave");
    try {
        bas_Mdb::Create(again.path())->Save("sketch", sketch);
        std::unique_ptr<Sketch> back(bas_Mdb::Open(again.path())->LoadRoot<Sketch>("sketch"));
        if (!back) Broken(what, "the sketch saved after reading came back empty");
    } catch (const nex_Exception& e) {
        Broken(what, std::string("the sketch saved after reading cannot be opened: ") + e.what());
    }
}

template <class Sketch>
std::unique_ptr<Sketch> ReadSketch(const std::uint8_t* data, std::size_t size, const char* stem) {
    TempFile file(data, size, stem);
    try {
        return std::unique_ptr<Sketch>(bas_Mdb::Open(file.path())->LoadRoot<Sketch>("sketch"));
    } catch (const nex_Exception&) {
        return nullptr;
    }
}

// Reads the sketch, does the work on it and saves it again; false when the reader refused it.
template <class Sketch, class Work>
bool SketchTarget(const std::uint8_t* data, std::size_t size, const char* stem, const char* what, Work work) {
    start();
    start_sketches();
    const HistoryCleared cleared;
    std::unique_ptr<Sketch> sketch = ReadSketch<Sketch>(data, size, stem);
    if (!sketch) return false;
    work(*sketch);
    SavedSketchOpensAgain(*sketch, what);
    return true;
}

std::string SavedBytes(const std::function<void(const std::string&)>& save) {
    TempFile file(nullptr, 0, "seed");
    save(file.path());
    return file.bytes();
}

// A closed rectangle with a blended corner, an arc, a circle blended to a line, a spline, a
// spot and dimensions: shared vertices, every handle role (ends, centres, spline points).
std::string OldSketchSeed() {
    ske_Sketch s(&Identity(), 200.0, -1.0);
    const int a = s.CreateLine(P(0, 0), P(20, 0), FOREGROUND, 0);
    const int b = s.CreateLine(P(20, 0), P(20, 10), FOREGROUND, 0);
    s.CreateLine(P(20, 10), P(0, 10), FOREGROUND, 0);
    s.CreateLine(P(0, 10), P(0, 0), FOREGROUND, 0);
    s.CreateBlendArc(a, b, P(19.5, 0), P(20, 0.5), 2.0, FOREGROUND);
    s.CreateArcSE(P(30, 0), P(34, 0), gsl_Vector(0, 1, 0), FOREGROUND);
    const int line = s.CreateLine(P(30, -20), P(40, -20), FOREGROUND, 0);
    const int circle = s.CreateCircle(P(45, -17), P(46, -17), FOREGROUND);
    s.CreateBlendArc(circle, line, P(44, -17), P(40, -20), 1.0, FOREGROUND);
    const gsl_Point knots[3] = {P(0, 30), P(5, 35), P(10, 30)};
    s.CreateSpline(3, knots, FOREGROUND);
    s.CreateSpot(P(15, 15), CONSTRUCTION);
    const int v0 = s.LocateVertexOnGeom(b, P(20, 10));
    const int v1 = s.LocateVertexOnGeom(a, P(0, 0));
    s.CreateDimHor(v1, v0, P(10, -5));
    s.CreateDimObl(v1, v0, P(8, 8));
    s.CreateDimRad(circle, P(48, 6));
    s.CreateDimAng(a, b, P(3, 3));
    return SavedBytes([&](const std::string& path) { bas_Mdb::Create(path)->Save("sketch", s); });
}

// A rectangle of lines, an arc and a circle, a spline, dimensions and parameters driving them
// through expressions.
std::string ConstraintSketchSeed() {
    skc_Sketch s;
    skc_GeomFactory g(&s, skc_AnyVertex);
    const int bottom = g.CreateLine(P(0, 0), P(10, 0), skc_DrawType::FG, false);
    const int right = g.CreateLine(P(10, 0), P(10, 6), skc_DrawType::FG, false);
    g.CreateLine(P(10, 6), P(0, 6), skc_DrawType::FG, false);
    g.CreateLine(P(0, 6), P(0, 0), skc_DrawType::FG, false);
    const int arc = g.CreateArcCSE(P(25, 0), P(20, 5), P(20, 0), true, skc_DrawType::FG, false);
    const int circle = g.CreateCircle(P(30, 20), P(33, 20), skc_DrawType::FG, false);
    const gsl_Point through[4] = {P(0, 40), P(5, 44), P(10, 41), P(15, 45)};
    g.CreateSpline(through, 4, skc_DrawType::FG, false);
    skc_DimFactory d(s);
    skc_Geom* b = s.GetGeom(bottom);
    skc_Geom* r = s.GetGeom(right);
    const int width = d.CreateHorizontalDimension(*b->GetVertex(0), *b->GetVertex(1), P(5, -3), false);
    const int height = d.CreateVerticalDimension(*r->GetVertex(0), *r->GetVertex(1), P(12, 3), false);
    d.CreateRadialDimension(*s.GetGeom(circle), skc_DimRadDimType::RADIUS, false);
    d.CreateRadialDimension(*s.GetGeom(arc), skc_DimRadDimType::DIAMETER, false);
    atr_String message;
    const auto path = [](int id) { return cow_String("dims[" + std::to_string(id) + "]"); };
    d.AddParameter("w", "", path(width), "", message);
    d.AddParameter("h", "w", path(height), "w/2+1", message);
    d.AddParameter("free", "h", "", "sqrt(w)*2^-1", message);
    return SavedBytes([&](const std::string& path) { bas_Mdb::Create(path)->Save("sketch", s); });
}

}  // namespace

bool ske_sketch(const std::uint8_t* data, std::size_t size) {
    // The work that once freed a vertex still in use after a damaged read.
    return SketchTarget<ske_Sketch>(data, size, "ske", "old sketch", [](ske_Sketch& sketch) {
        sketch.MakeSection(nullptr);
        sketch.MakePaths(gml_BaseSketch::TestSelfIntersection);
    });
}

bool skc_sketch(const std::uint8_t* data, std::size_t size) {
    return SketchTarget<skc_Sketch>(data, size, "skc", "constraint sketch", [](skc_Sketch& sketch) {
        sketch.MakeProfiles(false, nullptr, false, false, nullptr, false);
    });
}

// The text is an expression over the parameters w (3) and n (-2). The evaluator, the stored
// texts' check and the parser's template must agree, and a parameter the sketch takes must read
// back from its save.
bool expression(const std::uint8_t* data, std::size_t size) {
    start();
    const HistoryCleared cleared;
    start_sketches();
    const std::string text(reinterpret_cast<const char*>(data), size);
    double value = 0.0;
    const bool evaluated = skc_ExpressionEvaluator::Evaluate(text, value);
    if (evaluated && !skc_ExpressionEvaluator::IsWellFormed(text, false))
        Broken("expression", "evaluated but refused by the stored texts' check: " + text);
    cow_String templ;
    cow_List<cow_String> names;
    cmdC_SketchParser::ParseExpression(cow_String(text), cow_List<cow_String>({cow_String("w"), cow_String("n")}),
                                       true, templ, names);
    if (text.find('\0') != std::string::npos) return evaluated;
    skc_Sketch s;
    skc_DimFactory d(s);
    atr_String message;
    if (!d.AddParameter("w", "", "", "3", message) || !d.AddParameter("n", "w", "", "0-2", message))
        Broken("expression", "the parameters w and n were refused");
    if (!d.AddParameter("p", "n", "", cow_String(text), message)) return evaluated;
    const skc_Parameter* taken = s.GetParameter("p");
    if (!skc_Parameter::IsStoredExpressionSound(taken->GetParsedExpression(), taken->GetExpression(),
                                                taken->GetVarNames()))
        Broken("expression", "taken but not sound as stored: " + text);
    SavedSketchOpensAgain(s, "expression");
    return true;
}

void start_sketches() {
    static const bool started = [] {
        kernel_fixtures::start_modeller_with_attributes(false);
        int gml = 0, geu = 0, ske = 0;
        gml_initialize(gml);
        geu_initialize(geu);
        ske_initialize(ske);
        skc_RegisterClassMetadata();
        return true;
    }();
    (void)started;
}

std::string sketch_seed(const std::string& target) {
    start_sketches();
    if (target == "ske_sketch") return OldSketchSeed();
    if (target == "skc_sketch") return ConstraintSketchSeed();
    if (target == "expression") return "sin(w)*2^-n + (w/2)**2 - 1e-3";
    return "";
}

}  // namespace cae_fuzz
