// Start and stop of the old sketch module: the stored schemas of the classes built so far (the
// vertex; the line, arc, blend, circle, spot, ellipse and NURBS curve; the point, vector and descriptor
// schemas they refer to; the geometry base; the dimension base and its five kinds). Only the first start registers; the stop frees the
// tolerance singleton.
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/gsl/gsl_PersistentVector.h"
#include "app/gsl/gsl_Point.h"
#include "app/omi/omi_Singleton.h"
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
#include "ske/impl/ske_Nurbs.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Spot.h"
#include "ske/impl/ske_Util.h"

namespace {

void ske_StartUp() {
    auto& registrar = omi_Singleton<cls_MetadataRegistrar>::Instance();
    registrar.initClassMetadata(&gsl_Point::BuildClassMetadata, 3);
    registrar.initClassMetadata(&gsl_PersistentVector::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_Geom::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_Line::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_Nurbs::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_Arc::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_Blend::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_Circle::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_Spot::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_Ellipse::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_SkVertex::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_Dim::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_DimHor::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_DimVer::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_DimObl::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_DimAng::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ske_DimRad::BuildClassMetadata, 3);
}

void ske_ShutDown() { omi_Singleton<ske_Util>::DestroyInstance(); }

}  // namespace

CAE_MODULE_FRAME(ske, ske_StartUp, ske_ShutDown)
