#include "gcu/impl/gcu_Utils.h"

#include <cmath>

#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_Editor.h"
#include "app/gsl/gsl_References.h"
#include "app/nex/nex_TextException.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_PrimType.h"
#include "app/omu/omu_ValueErrorException.h"
#include "app/ses/sesK_SessionState.h"
#include "app/smg/smg_SceneManagerRole.h"
#include "gcu/impl/gcu_Scene.h"

namespace {

// Where a refused coordinate is reported from; fixed so that the report stays the same
// whatever moves in this file.
constexpr int kRangeFailureLine = 212;

bool InRange(double v) { return gcu_CoordinateInRange(v); }

}  // namespace

// Exactly the limit is accepted. NaN compares false with everything, so finiteness is asked
// first: a point at an undefined place is refused as one out of range.
bool gcu_CoordinateInRange(double v) { return std::isfinite(v) && std::fabs(v) <= gcu_kCoordinateLimit; }

bool gcu_ReadCoordinates(omu_Arguments& args, const cow_String& keyword, double& x, double& y, double& z) {
    const omu_PrimTuple* tuple = nullptr;
    if (!keyword.IsEmpty()) {
        // Under its keyword, whatever positional arguments the command has.
        tuple = dynamic_cast<const omu_PrimTuple*>(args.FindKeyword(keyword.c_str()));
    } else {
        try {
            args.Begin();
            args.Optional();
            if (!args.Get("", tuple)) tuple = nullptr;
        } catch (const omu_ValueErrorException&) {
            tuple = nullptr;
        }
        args.Alternative();
    }
    if (!tuple) return false;
    tuple->Begin();
    return tuple->Get(x) && tuple->Get(y) && tuple->Get(z) && tuple->End();
}

gsl_Dot* gcu_CreateCoordinateDot(omu_Arguments& args, const cow_String& keyword) {
    double x = 0, y = 0, z = 0;
    if (!gcu_ReadCoordinates(args, keyword, x, y, z)) return nullptr;
    if (!InRange(x) || !InRange(y) || !InRange(z))
        nex_TextException(atr_String("Coordiantes out of range")).Throw("gcu/impl/gcu_utils", kRangeFailureLine);
    auto* dot = new gsl_Dot();
    dot->SetPoint(gsl_Point(x, y, z));
    return dot;
}

gcu_Scene* gcu_GetCurrentScene(bool) { return dynamic_cast<gcu_Scene*>(gdy_Scene::GetCurrentScene()); }

namespace {

// The same part: the same primary object, or one over the same feature list.
bool SamePart(const ftr_PrimaryObject* a, const ftr_PrimaryObject* b) {
    if (!a || !b) return false;
    return a == b || (a->ConstGetFeatureList() && a->ConstGetFeatureList() == b->ConstGetFeatureList());
}

}  // namespace

void gcu_UpdateSimilarPartScenes(gcu_Scene*& scene) {
    const ftr_PrimaryObject* primary = scene ? scene->GetPrimaryObject() : nullptr;
    if (!primary) return;
    smg_SceneManagerRole& manager = smg_SceneManagerRole::TheSceneManagerRole();
    const cow_List<int> viewports = sesK_SessionState::VpIDs();
    for (int i = 0; i < viewports.Size(); ++i) {
        const int vp = viewports[i];
        if (omu_PrimType::ConverStringToType(manager.GetDisplayedObjectType(vp)) != omu_PrimType::kPart) continue;
        auto* other = dynamic_cast<gcu_Scene*>(manager.getScenePtr(vp));
        if (!other || other->DynTypeId() != gcu_Scene::TypeId() || !SamePart(other->GetPrimaryObject(), primary))
            continue;
        if (gdy_Editor* editor = other->GetGdyEditor()) editor->ProcessDisplayOptions();
        manager.ExposeVP(vp);
    }
}
