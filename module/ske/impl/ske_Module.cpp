// Start and stop of the old sketch module. The first start enters the module's type table
// (component 779) and hands the class builders to the registrar: first the stored classes of the
// geometry library that the records refer to (points, vectors, boxes), then the module's own in
// the order of its class table. Later starts only count; the stop that brings the count back to
// zero frees the tolerance singleton, which a later use makes again.
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_PersistentVector.h"
#include "app/gsl/gsl_Point.h"
#include "app/omi/omi_Singleton.h"
#include "app/omu/omu_xoObjVarrayMetadata.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Dim.h"
#include "ske/impl/ske_DimAng.h"
#include "ske/impl/ske_DimHor.h"
#include "ske/impl/ske_DimObl.h"
#include "ske/impl/ske_DimRad.h"
#include "ske/impl/ske_DimVer.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_Module.h"
#include "ske/impl/ske_Nurbs.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_SketchArray.h"
#include "ske/impl/ske_Spline.h"
#include "ske/impl/ske_Spot.h"
#include "ske/impl/ske_Util.h"

template class omu_xoObjVarray<ske_Sketch>;

void ske_SketchArray_BuildClassMetadata(cls_ClassRegistrar& registrar) {
    omu_BuildObjVarrayMetadata<ske_SketchArray>(registrar);
}

namespace {

constexpr std::uint32_t Id(int number) { return typ_ArchCompTable::MakeTypeId(779, number); }

// {kind 7 (a class record), base type id (1: none), class name}; row k is class 779:k.
const typ_Entry kTypeTable[20] = {
    {0, 0u, nullptr},
    {7, gml_BaseSketch::TypeId(), "ske_Sketch"},
    {7, 1u, "ske_Geom"},
    {7, Id(2), "ske_Arc"},
    {7, Id(2), "ske_Line"},
    {7, Id(3), "ske_Blend"},
    {7, Id(2), "ske_Circle"},
    {7, 1u, "ske_Dim"},
    {7, Id(7), "ske_DimHor"},
    {7, Id(7), "ske_DimRad"},
    {7, Id(7), "ske_DimVer"},
    {7, 1u, "ske_SkVertex"},
    {7, Id(7), "ske_DimAng"},
    {7, Id(7), "ske_DimObl"},
    {7, Id(2), "ske_Spline"},
    {7, Id(2), "ske_Spot"},
    {7, 1u, "ske_SketchArray"},
    {7, Id(2), "ske_Nurbs"},
    {7, Id(2), "ske_Ellipse"},
    {7, 1u, "ske_P0AdoSketch"},  // no class of this module: a name only
};

}  // namespace

const ske_MetadataBuilder ske_MetadataBuilders[18] = {
    &ske_Arc::BuildClassMetadata,    &ske_Blend::BuildClassMetadata,   &ske_Circle::BuildClassMetadata,
    &ske_Dim::BuildClassMetadata,    &ske_DimAng::BuildClassMetadata,  &ske_DimHor::BuildClassMetadata,
    &ske_DimObl::BuildClassMetadata, &ske_DimRad::BuildClassMetadata,  &ske_DimVer::BuildClassMetadata,
    &ske_Ellipse::BuildClassMetadata, &ske_Geom::BuildClassMetadata,  &ske_Line::BuildClassMetadata,
    &ske_Nurbs::BuildClassMetadata,  &ske_SkVertex::BuildClassMetadata, &ske_Sketch::BuildClassMetadata,
    &ske_SketchArray_BuildClassMetadata, &ske_Spline::BuildClassMetadata, &ske_Spot::BuildClassMetadata,
};

const typ_ArchCompEntry& ske_TypeTable() {
    static const typ_ArchCompEntry entry(kTypeTable, 20);
    return entry;
}

namespace {

void ske_StartUp() {
    auto& registrar = omi_Singleton<cls_MetadataRegistrar>::Instance();
    registrar.initClassMetadata(&gsl_Point::BuildClassMetadata, 3);
    registrar.initClassMetadata(&gsl_PersistentVector::BuildClassMetadata, 3);
    registrar.initClassMetadata(&gsl_BBox::BuildClassMetadata, 3);
    typ_ArchCompTable::InsertEntry(779, ske_TypeTable());
    for (ske_MetadataBuilder builder : ske_MetadataBuilders) registrar.initClassMetadata(builder, 3);
}

void ske_ShutDown() { omi_Singleton<ske_Util>::DestroyInstance(); }

}  // namespace

CAE_MODULE_FRAME(ske, ske_StartUp, ske_ShutDown)
