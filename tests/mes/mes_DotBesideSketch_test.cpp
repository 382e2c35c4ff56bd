// After the whole library has started, a mesh point reference and an old sketch store side by
// side: the sketch's placement matrices keep a class id of their own, apart from the point
// references', and a matrix stored under the id the references now hold still reads back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_PersistentVector.h"
#include "app/gsl/gsl_References.h"
#include "cae/impl/CAE_Module.h"
#include "mes/impl/mes_MeshRef.h"
#include "mes_TestSupport.h"
#include "ske/impl/ske_Sketch.h"

namespace CAE_TEST_FILE {

namespace {

// Setup and teardown pass the same counter, so finalize sees the value that initialize left in it.
// The fixture must stay the owner of that counter for the whole test.
class MesDotBesideSketch : public ::testing::Test {
protected:
    void SetUp() override { CAE_Module_initialize(m_Counter); }
    void TearDown() override { CAE_Module_finalize(m_Counter); }
    int m_Counter = 0;
};

TEST_F(MesDotBesideSketch, BothReadBackFromOneDatabase) {
    // Different ids alone would not show which class holds the point reference's id, so the
    // registrar is also asked for the name behind it.
    EXPECT_NE(gsl_PersistentMatrix::TypeId(), gsl_Dot::TypeId());
    const cls_ClassMetadata* dotClass = cls_MetadataRegistrar::ClassRegistrar().Find(gsl_Dot::TypeId());
    ASSERT_TRUE(dotClass);
    EXPECT_EQ(dotClass->Name(), "gsl_Dot");

    std::unique_ptr<gme_Mesh> mesh = tst_GmeMesh(tst_UnitCube(), {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    const mes_Dot dot(bmg_HitRecord(1000, 7, 6), *mesh, gsl_Matrix(), false);
    const gsl_Matrix placement = gsl_Matrix::Translation(gsl_Vector(3, 4, 5));
    // The sketch gets a placement that moves its origin to (3, 4, 5), which makes a lost or
    // misread matrix visible in the transformed point further down.
    ske_Sketch sketch(&placement, 100.0, -1.0);
    sketch.CreateLine(gsl_Point(0, 0, 0), gsl_Point(1, 0, 0), FOREGROUND, 0);
    const std::string path = ::testing::TempDir() + "cae_dot_sketch_" + std::to_string(::getpid()) + ".mdb";
    // The process id in the name keeps concurrent runs apart, and a file left over from an earlier
    // run with the same id is removed before the database is created.
    std::remove(path.c_str());
    bas_Mdb::Create(path)->Save({{"dot", [&](const cls_WriteVisitor& v) { dot.DBWrite(v); }},
                                 {"sketch", [&](const cls_WriteVisitor& v) { sketch.DBWrite(v); }}});
    {
        auto db = bas_Mdb::Open(path);
        std::unique_ptr<mes_Dot> dotBack(db->LoadRoot<mes_Dot>("dot"));
        std::unique_ptr<ske_Sketch> sketchBack(db->LoadRoot<ske_Sketch>("sketch"));
        ASSERT_TRUE(dotBack);
        ASSERT_TRUE(sketchBack);
        EXPECT_EQ(dotBack->OwnerId(), 7u);
        EXPECT_EQ(dotBack->GetEntityId(), 6u);
        EXPECT_TRUE(dotBack->GetPoint() == dot.GetPoint());
        EXPECT_EQ(sketchBack->NmrGeoms(), 1);
        EXPECT_TRUE(sketchBack->RigidTransform()->Transform(gsl_Point(0, 0, 0)) == gsl_Point(3, 4, 5));
    }

    // A placement stored under the old id (the point reference's) reads back by its values.
    {
        auto db = bas_Mdb::Open(path);
        // The sketch's own uid is the key to its stored record, and the matrix is then reached
        // through the reference held in that record.
        auto stored = db->Store().Fetch(sketch.Uid().Value());
        ASSERT_TRUE(stored);
        const cls_Value* rigid = stored->Find("_rigid_transform");
        ASSERT_TRUE(rigid && rigid->GetKind() == cls_Value::Ref);
        auto matrix = db->Store().Fetch(rigid->GetRef().oid);
        ASSERT_TRUE(matrix);
        EXPECT_EQ(matrix->typeId, gsl_PersistentMatrix::TypeId());
        // Uid, version and encoded content stay as they were; only the type id changes. The
        // sketch's reference carries a type id too, so it is rewritten below to agree with the
        // matrix record.
        db->Store().PutEncoded(matrix->uid, gsl_Dot::TypeId(), matrix->version, matrix->Encode());
        cls_Record sketchRecord = *stored;
        sketchRecord.Set("_rigid_transform", cls_Value::MakeRef(gsl_Dot::TypeId(), rigid->GetRef().oid));
        db->Store().PutEncoded(sketchRecord.uid, sketchRecord.typeId, sketchRecord.version, sketchRecord.Encode());
    }
    // A fresh open makes the sketch load from the altered records. The database handle is a
    // temporary that ends with this statement, so the transform is checked after it has gone.
    std::unique_ptr<ske_Sketch> oldId(bas_Mdb::Open(path)->LoadRoot<ske_Sketch>("sketch"));
    ASSERT_TRUE(oldId);
    EXPECT_TRUE(oldId->RigidTransform()->Transform(gsl_Point(0, 0, 0)) == gsl_Point(3, 4, 5));
    std::remove(path.c_str());
}

}  // namespace

}  // namespace CAE_TEST_FILE
