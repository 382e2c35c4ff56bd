#include "gcu/impl/gcu_References.h"

#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_SurfTypeEnum.h"
#include "app/gsl/gsl_References.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_InterfaceObj.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"
#include "gcu/impl/gcu_Utils.h"
#include "mes/impl/mes_ItemIntObj.h"
#include "mes/impl/mes_MeshAccess.h"
#include "mes/impl/mes_MeshRef.h"

namespace {

// The argument as an object of the type: the keyword's value, or with an empty keyword the
// next positional argument; null when it is absent or of another kind. With `sideAfter` the
// positional argument after a positional object is read as a side too (left as it is when
// absent or not a side). Positional reading starts again from the first argument afterwards.
const mes_ItemIntObj* FindItem(omu_Arguments& args, const cow_String& keyword, const char* typeName,
                               gdy_SurfTypeEnum* sideAfter = nullptr) {
    const omu_InterfaceObj* found = nullptr;
    if (!keyword.IsEmpty()) {
        found = dynamic_cast<const omu_InterfaceObj*>(args.FindKeyword(keyword.c_str()));
        if (found && !found->IsA(typeName)) found = nullptr;
        return dynamic_cast<const mes_ItemIntObj*>(found);
    }
    try {
        args.Begin();
        args.Optional();
        omu_InterfaceObj* object = nullptr;
        if (args.Get("", typeName, object)) found = object;
        if (found && sideAfter) {
            gdy_SurfTypeEnum side(*sideAfter);
            try {
                if (args.Get("", side)) *sideAfter = side;
            } catch (const omu_ValueErrorException&) {
            }
        }
    } catch (const omu_ValueErrorException&) {
        found = nullptr;
    }
    args.Alternative();
    return dynamic_cast<const mes_ItemIntObj*>(found);
}

// The side given under the keyword; the default when absent or not a side.
gdy_SurfType ReadSide(const omu_Arguments& args, const cow_String& keyword, gdy_SurfType fallback) {
    const omu_Primitive* value = keyword.IsEmpty() ? nullptr : args.FindKeyword(keyword.c_str());
    std::string name;
    if (const auto* e = dynamic_cast<const omu_PrimEnumBase*>(value))
        name = e->GetString().CStr();
    else if (const auto* t = dynamic_cast<const omu_PrimString*>(value))
        name = t->Value();
    gdy_SurfTypeEnum side(fallback);
    if (name.empty() || !side.SetValue(name.c_str())) return fallback;
    return side.Get();
}

cow_String SideSuffix(gdy_SurfType side) { return cow_String(",") + gdy_SurfTypeEnum(side).AsString(); }

// The part an item belongs to: the given one, else the item's owner; its feature list.
const ftr_FeatureList* ListOf(const ftr_PrimaryObject* primary, const mes_ItemIntObj& item) {
    const ftr_PrimaryObject* part = primary ? primary : item.Owner().Fetch();
    return part ? part->ConstGetFeatureList() : nullptr;
}

// The mesh of the item's instance and its placement; null without one.
const bme_Mesh* MeshOf(const ftr_FeatureList& list, const mes_ItemIntObj& item, gsl_Matrix& transform) {
    if (!list.MeshExists(item.InstanceId())) return nullptr;
    transform = list.ConstEvaluatedRep().GetTransform(item.InstanceId());
    return mes_ConstGetMesh(list, static_cast<int>(item.InstanceId()));
}

}  // namespace

gsl_Dot* gcu_CreateGslDot(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword) {
    if (const mes_ItemIntObj* node = FindItem(args, keyword, "MeshNode")) {
        const ftr_FeatureList* list = ListOf(primary, *node);
        gsl_Matrix transform;
        const bme_Mesh* mesh = list ? MeshOf(*list, *node, transform) : nullptr;
        return mesh ? new mes_Dot(node->Record(), *mesh, transform, true) : nullptr;
    }
    return gcu_CreateCoordinateDot(args, keyword);
}

gsl_StLine* gcu_CreateGslLine(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, cow_String& path, bool withSide) {
    bool reversed = false;
    cow_String suffix;
    if (withSide) {
        // Without a side keyword only an edge of the model could reverse the line (by its
        // sense); an element edge has no sense of its own.
        const gdy_SurfType side = ReadSide(args, sideKeyword, gdy_SURF_NONE);
        reversed = side == gdy_SURF_SIDE2;
        suffix = SideSuffix(side);
    }
    const mes_ItemIntObj* edge = FindItem(args, keyword, "MeshEdge");
    if (!edge) return nullptr;
    const ftr_FeatureList* list = ListOf(primary, *edge);
    gsl_Matrix transform;
    const bme_Mesh* mesh = list ? MeshOf(*list, *edge, transform) : nullptr;
    if (!mesh) return nullptr;
    path = edge->FullRepr() + suffix;
    return new mes_StLine(edge->Record(), *mesh, transform, reversed);
}

gsl_Plane* gcu_CreateGslPlane(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, cow_String& path, bool withSide, bool) {
    // The side: under its keyword, or without one the positional argument after the face.
    gdy_SurfTypeEnum side(gdy_SURF_SIDE1);
    if (withSide && !sideKeyword.IsEmpty()) side = gdy_SurfTypeEnum(ReadSide(args, sideKeyword, gdy_SURF_SIDE1));
    const mes_ItemIntObj* face =
        FindItem(args, keyword, "MeshFace", withSide && sideKeyword.IsEmpty() ? &side : nullptr);
    if (!face) return nullptr;
    const bool reversed = withSide && side.Get() == gdy_SURF_SIDE2;
    const cow_String suffix = withSide ? SideSuffix(side.Get()) : cow_String();
    const ftr_FeatureList* list = ListOf(primary, *face);
    gsl_Matrix transform;
    const bme_Mesh* mesh = list ? MeshOf(*list, *face, transform) : nullptr;
    if (!mesh) return nullptr;
    path = face->FullRepr() + suffix;
    return new mes_Plane(face->Record(), *mesh, transform, reversed);
}
