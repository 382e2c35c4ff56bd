#pragma once
// Sketches written to a real model database file and read back, the stored records edited by
// hand in the file (as a damaged or older file would hold them), and a sketch with one of every
// kind of curve, constraint, dimension and parameter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_Record.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_References.h"
#include "fixtures/kernel_fixtures.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_GeomFactory.h"
#include "skc/impl/skc_Parameter.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_StoredSchema.h"
#include "skc/impl/skc_Vertex.h"

namespace skc_persist {

inline std::vector<std::string>& TempFiles() {
    static std::vector<std::string> files;
    return files;
}

// A fresh database path in the test's temporary folder, removed again when the test ends.
inline std::string TempPath(const std::string& stem) {
    const std::string path = ::testing::TempDir() + "skc_" + std::to_string(::getpid()) + "_" + stem + ".mdb";
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-journal");
    TempFiles().push_back(path);
    return path;
}

template <class T>
void Store(const std::string& path, const T& object, const std::string& root = "sketch") {
    bas_Mdb::Create(path)->Save(root, object);
}

template <class T>
std::unique_ptr<T> Load(const std::string& path, const std::string& root = "sketch") {
    return std::unique_ptr<T>(bas_Mdb::Open(path)->LoadRoot<T>(root));
}

// Writes the object into a fresh file and reads it back from a fresh connection.
template <class T>
std::unique_ptr<T> RoundTrip(const T& object, const std::string& stem) {
    const std::string path = TempPath(stem);
    Store(path, object);
    return Load<T>(path);
}

// Edits every stored record of one class in the file; the number of records edited.
inline int EditRecords(const std::string& path, std::uint32_t typeId, const std::function<bool(cls_Record&)>& edit) {
    auto mdb = bas_Mdb::Open(path);
    dbm_RecordStore& store = mdb->Store();
    int edited = 0;
    store.WriteTransaction([&] {
        for (std::uint64_t uid : store.UidsOfType(typeId)) {
            cls_Record record = *store.Fetch(uid);
            if (!edit(record)) continue;
            store.PutEncoded(record.uid, record.typeId, record.version, record.Encode());
            ++edited;
        }
    });
    return edited;
}

inline cow_String PathOf(int id) {
    return cow_String("dims[" + std::to_string(id) + "]");
}

// What the full sketch is made of (ids in the sketch).
struct Full {
    int line, line2, userLine, arc, circle, ellipse, ellipticArc, spline, nurb, cline, ccircle;
    int horizontal, vertical, oblique, radius, diameter, major, angle, distance;
};

// One of every curve (a USER_CONS line, construction curves, a spot), every kind of constraint
// (not handed to the solver), every kind of dimension, parameters with an expression, display
// options, a placement, a background line and point, the axisymmetric view.
inline Full BuildFull(skc_Sketch& s) {
    Full f{};
    skc_GeomFactory g(&s, skc_AnyVertex);
    f.line = g.CreateLine(gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), skc_DrawType::FG, false);
    f.line2 = g.CreateLine(gsl_Point(10, 0, 0), gsl_Point(12, 8, 0), skc_DrawType::FG, false);
    f.userLine = g.CreateLine(gsl_Point(0, -3, 0), gsl_Point(5, -4, 0), skc_DrawType::USER_CONS, false);
    f.arc =
        g.CreateArcCSE(gsl_Point(25, 0, 0), gsl_Point(20, 5, 0), gsl_Point(20, 0, 0), true, skc_DrawType::FG, false);
    f.circle = g.CreateCircle(gsl_Point(30, 20, 0), gsl_Point(33, 20, 0), skc_DrawType::FG, false);
    f.ellipse = g.CreateEllipse(gsl_Point(50, 0, 0), gsl_Point(56, 0, 0), gsl_Point(50, 3, 0), skc_DrawType::FG, false);
    f.ellipticArc = g.CreateEllipticalArc(gsl_Point(50, 30, 0), gsl_Point(56, 30, 0), gsl_Point(50, 33, 0),
                                          gsl_Vector(1, 0, 0), 0.5, false, skc_DrawType::FG, false);
    const gsl_Point through[4] = {gsl_Point(0, 40, 0), gsl_Point(5, 44, 0), gsl_Point(10, 41, 0), gsl_Point(15, 45, 0)};
    f.spline = g.CreateSpline(through, 4, skc_DrawType::FG, false);
    const gsl_Point nurb[4] = {gsl_Point(0, 60, 0), gsl_Point(4, 66, 0), gsl_Point(9, 62, 0), gsl_Point(14, 67, 0)};
    f.nurb = g.CreateNurb(nurb, 4, skc_DrawType::FG, false);
    f.cline = g.CreateConstructionLine(gsl_Point(0, -10, 0), gsl_Point(1, -9, 0));
    f.ccircle = g.CreateConstructionCircle(gsl_Point(-20, 0, 0), gsl_Point(-18, 0, 0));
    g.CreateSpot(gsl_Point(70, 70, 0), skc_DrawType::FG);

    skc_Geom* line = s.GetGeom(f.line);
    skc_Geom* line2 = s.GetGeom(f.line2);
    auto* ref = new gsl_StLine;
    ref->SetPointOn(gsl_Point(0, 0, 0));
    ref->SetDirection(gsl_Vector(1, 0, 0));
    ref->SetMethod(3);
    line->SetReferenceGeom(ref);
    auto* dot = new gsl_Dot;
    dot->SetPoint(gsl_Point(70, 70, 0));
    dot->SetMethod(gsl_DOT_DATUM_POINT);
    s.FindVertex(gsl_Point(70, 70, 0))->SetReferenceVertex(dot);

    skc_Vertex* v0 = line->GetVertex(0);
    skc_Vertex* v1 = line->GetVertex(1);
    skc_Vertex* v2 = line2->GetVertex(1);
    skc_Geom* arc = s.GetGeom(f.arc);
    skc_Geom* circle = s.GetGeom(f.circle);
    skc_Geom* spline = s.GetGeom(f.spline);
    // Every kind, with the entities it takes (by its entity count).
    const skc_ConstraintType kinds[] = {
        skc_ConstraintType::COINCIDENT,     skc_ConstraintType::CONCENTRIC,    skc_ConstraintType::TANGENT,
        skc_ConstraintType::PARALLEL,       skc_ConstraintType::PERPENDICULAR, skc_ConstraintType::FIXED,
        skc_ConstraintType::EQUAL_DISTANCE, skc_ConstraintType::HORIZONTAL,    skc_ConstraintType::VERTICAL,
        skc_ConstraintType::NORMAL,         skc_ConstraintType::SYMMETRY,      skc_ConstraintType::MIDPOINT,
        skc_ConstraintType::EQUAL_RADIUS};
    int first = -1;
    for (skc_ConstraintType kind : kinds) {
        skc_Constraint* c = nullptr;
        switch (skc_Constraint::EntityCount(kind)) {
            case 1:
                c = new skc_Constraint(line2, kind);
                break;
            case 3:
                c = new skc_Constraint(v0, v2, line, kind);
                break;
            case 4:
                c = new skc_Constraint(v0, v1, v1, v2);
                break;
            default:
                if (kind == skc_ConstraintType::CONCENTRIC || kind == skc_ConstraintType::EQUAL_RADIUS)
                    c = new skc_Constraint(circle, arc, kind);
                else if (kind == skc_ConstraintType::TANGENT)
                    c = new skc_Constraint(spline, line, kind, 0.25, 0.75);
                else if (kind == skc_ConstraintType::COINCIDENT)
                    c = new skc_Constraint(v1, line2, kind);
                else
                    c = new skc_Constraint(line, line2, kind);
        }
        EXPECT_TRUE(s.AddConstraint(c));
        if (first < 0)
            first = c->GetID();
        else if (kind == skc_ConstraintType::MIDPOINT)
            s.GetConstraint(first)->AddChildConstraint(c->GetID());
    }
    s.GetConstraint(first)->SetAutoConstrain(true);

    skc_DimFactory d(s);
    f.horizontal = d.CreateHorizontalDimension(*v0, *v1, gsl_Point(5, -6, 0), false);
    f.vertical = d.CreateVerticalDimension(*v1, *v2, gsl_Point(15, 4, 0), false);
    f.oblique = d.CreateObliqueDimension(*v1, *v2, true);
    f.radius = d.CreateRadialDimension(*circle, skc_DimRadDimType::RADIUS, false);
    f.diameter = d.CreateRadialDimension(*arc, skc_DimRadDimType::DIAMETER, false);
    f.major = d.CreateRadialDimension(*s.GetGeom(f.ellipse), skc_DimRadDimType::MAJOR_RADIUS, true);
    f.angle = d.CreateAngularDimension(*line, *line2, false);
    f.distance = d.CreateDistanceDimension(*v2, *line, false);
    atr_String message;
    EXPECT_TRUE(d.AddParameter("w", "", PathOf(f.horizontal), "", message)) << message.CStr();
    EXPECT_TRUE(d.AddParameter("h", "w", PathOf(f.vertical), "w/2+1", message)) << message.CStr();
    EXPECT_TRUE(d.AddParameter("free", "h", "", "3", message)) << message.CStr();

    skc_DisplayOptions& o = s.DisplayOptions();
    o._gridFrequency = 3;
    o._dimensionPrecision = 4;
    o._showMinorGrid = false;
    o._gridSize = 2.5;
    o._dimensionTextHeight = 7.0;
    s.SetViewType(skc_ViewEnm::AXISYMVIEW);
    s.SetSketchToGridTransform(gsl_Matrix::Translation(gsl_Vector(0.5, 0.25, 0)));
    s.SetID(17);
    return f;
}

// The placement of the full sketch: a rotation about z and a shift.
inline gsl_Matrix Placement() {
    gsl_Matrix m = gsl_Matrix::Rotation(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1), 0.3);
    m.SetTranslation(gsl_Vector(1, 2, 3));
    return m;
}

class SkcPersist : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kernel_fixtures::start_modeller();
        skc_RegisterClassMetadata();
    }
    void TearDown() override {
        std::error_code ec;
        for (const std::string& f : TempFiles()) {
            std::filesystem::remove(f, ec);
            std::filesystem::remove(f + "-journal", ec);
        }
        TempFiles().clear();
    }
};

}  // namespace skc_persist
