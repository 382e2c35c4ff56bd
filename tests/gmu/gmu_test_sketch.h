/*
 * Keeps a number and a matrix derived from one double, and can write them to a record and rebuild
 * itself from it. Both value constructors finish by calling Place, which makes the matrix from the
 * shift, so only the id and the shift are stored. The reading constructor, DBWrite and Build share
 * two field handles, 0 for the id and 1 for the shift, and must change together. The profile, path
 * and centre line requests are stubs that answer false, zero or null and leave their output
 * arguments untouched.
 */
#pragma once
// A persistent sketch of the tests' own: an id and a placement shifted along x, stored as
// "gmu_test_Sketch"; every sketch request fails. It stands for the sketch classes, whose records
// the sketch modules keep.
#include <cstdint>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_BaseSketch.h"

namespace gmu_test {

class TestSketch : public gml_BaseSketch {
public:
    TestSketch(unsigned id, double shift) : m_Id(id), m_Shift(shift) { Place(); }
    TestSketch(const TestSketch&) = default;
    // The uid comes from the visitor, so a later DBWrite starts its record under the uid it was
    // read with.
    explicit TestSketch(const cls_ReadVisitor& v)
        : gml_BaseSketch(cls_ReadVisitor(v)),
          m_Id(v.Read(cls_FieldHandle(0, "id"), 0u)),
          m_Shift(v.Read(cls_FieldHandle(1, "shift"), 0.0)),
          m_Uid(v.GetUid()) {
        Place();
    }
    unsigned int GetID() const override { return m_Id; }
    void SetID(unsigned int id) override { m_Id = id; }
    const gsl_Matrix* RigidTransform() const override { return &m_Transform; }
    // Replaces the matrix alone. m_Shift keeps its value and is what DBWrite stores, so a sketch
    // read back has the matrix that Place makes.
    void SetRigidTransform(const gsl_Matrix& t) override { m_Transform = t; }
    double GetSheetSize() const override { return 0; }
    int NmrProfiles() const override { return 0; }
    double GetTimeStamp() const override { return 0; }
    bool CheckSection(atr_String&, bool) override { return false; }
    bool PointAtProfileStart(gsl_Point&) override { return false; }
    bool FindVertex(int, gsl_Point&) override { return false; }
    gml_ToolGeometry* WireFromSketch1(int, bool) override { return nullptr; }
    gml_GeometricModel* WireFromSketch(int, bool) override { return nullptr; }
    gml_ToolGeometry* ShellFromSketch() override { return nullptr; }
    bool MakeProfile(int) override { return false; }
    bool MakeSection(Failure*) override { return false; }
    bool MakePath(Failure*) override { return false; }
    bool MakeSweepPath(Failure*) override { return false; }
    int MakePaths(MakePathsOptions) override { return 0; }
    bool IsUniqueCenterLine(Failure*) const override { return false; }
    bool MakeCenterLine(gsl_Point&, gsl_Point&, bool&, Failure*, bool) override { return false; }
    bool TestValidCenterLine(const gsl_Point&, const gsl_Point&, bool&, Failure*) const override { return false; }
    bool MakeTwistCenter(gsl_Point&, Failure*) override { return false; }
    bool IsUniqueTwistCenter(Failure*) const override { return false; }
    bool PointOffLine(const gsl_StLine&, gsl_Point&) override { return false; }
    void DeleteUnusedReferences(int) override {}
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& v) const override {
        // When StartWrite returns false, neither the base part nor the two fields are written.
        if (!v.StartWrite(TypeId(), m_Uid)) return;
        {
            // The base part gets a visitor of its own under the base type's id. The inner block
            // ends that visitor's life before this class's fields go to v.
            cls_WriteVisitor base(v, gml_BaseSketch::TypeId());
            gml_BaseSketch::DBWrite(base);
        }
        v.Write(cls_FieldHandle(0, "id"), m_Id);
        v.Write(cls_FieldHandle(1, "shift"), m_Shift);
    }
    // 815 fills the upper 16 bits and 92 the lower ones: 815 * 65536 + 92 = 53411932.
    static constexpr std::uint32_t TypeId() { return 815u * 65536u + 92u; }
    static void Build(cls_ClassRegistrar& r) {
        r.AddClassMD(new cls_TypeAdapter<TestSketch>("gmu_test_Sketch", 1, gml_BaseSketch::TypeId()))
            .AddAttribute(cls_FieldHandle(0, "id"), cls_AttrUnsigned, 1, 0)
            .AddAttribute(cls_FieldHandle(1, "shift"), cls_AttrDouble, 1, 0);
    }

private:
    void Place() { m_Transform = gsl_Matrix::Translation(gsl_Vector(m_Shift, 0, 0)); }
    unsigned m_Id = 0;
    double m_Shift = 0;
    gsl_Matrix m_Transform;
    cls_Uid m_Uid;
};

}  // namespace gmu_test
