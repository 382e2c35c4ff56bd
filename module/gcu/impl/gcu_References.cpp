/*
 * Turns the arguments of a script call into the geometric reference they name: a point, a line or
 * a plane. Each creator tries one kind of script object after another on the same argument, and
 * the first kind that matches settles the result. From the matched object it goes to the feature
 * list of the given part or of the object's owner, finds the component, mesh or datum there, and
 * returns null when a step fails. The line and plane creators also derive a direction from the
 * requested side and the model's own sense, and fill in a path text.
 */
#include "gcu/impl/gcu_References.h"

#include <memory>

#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_SurfTypeEnum.h"
#include "app/gsl/gsl_References.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_InterfaceObj.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"
#include "brp/impl/brp_DatumInterfaceObj.h"
#include "brp/impl/brp_EdgeInterfaceObj.h"
#include "brp/impl/brp_FaceInterfaceObj.h"
#include "brp/impl/brp_RefPtIntObj.h"
#include "brp/impl/brp_Utils.h"
#include "brp/impl/brp_UtilsScript.h"
#include "brp/impl/brp_VertexInterfaceObj.h"
#include "dtm/ftr/impl/dtmF_Dot.h"
#include "dtm/ftr/impl/dtmF_Plane.h"
#include "dtm/ftr/impl/dtmF_StLine.h"
#include "gcu/impl/gcu_Utils.h"
#include "gml/impl/gml_FaceGI.h"
#include "gmu/impl/gmu_Dot.h"
#include "gmu/impl/gmu_Plane.h"
#include "gmu/impl/gmu_StLine.h"
#include "ipe/impl/ipe_GetIP.h"
#include "ipe/impl/ipe_IPIntObj.h"
#include "mes/impl/mes_ItemIntObj.h"
#include "mes/impl/mes_MeshAccess.h"
#include "mes/impl/mes_MeshRef.h"
#include "ref/impl/ref_Dot.h"

namespace {

// The argument as an object of the type: the keyword's value, or with an empty keyword the
// next positional argument; null when it is absent or of another kind. With `sideAfter` the
// positional argument after a positional object is read as a side too (left as it is when
// absent or not a side). Positional reading starts again from the first argument afterwards.
const omu_InterfaceObj* FindObject(omu_Arguments& args, const cow_String& keyword, const char* typeName,
                                   gdy_SurfTypeEnum* sideAfter = nullptr) {
    const omu_InterfaceObj* found = nullptr;
    // An object given by keyword is looked up by name alone, so sideAfter is not touched on this
    // branch.
    if (!keyword.IsEmpty()) {
        found = dynamic_cast<const omu_InterfaceObj*>(args.FindKeyword(keyword.c_str()));
        return found && found->IsA(typeName) ? found : nullptr;
    }
    // An argument of the wrong type may raise a value error. Here that just means no match, so the
    // creators can go on to the next kind.
    try {
        args.Begin();
        args.Optional();
        omu_InterfaceObj* object = nullptr;
        if (args.Get("", typeName, object)) found = object;
        if (found && sideAfter) {
            // The side is read into a copy and inside a try of its own. A following argument that
            // is no side then leaves *sideAfter alone and does not lose the object already found.
            gdy_SurfTypeEnum side(*sideAfter);
            try {
                if (args.Get("", side)) *sideAfter = side;
            } catch (const omu_ValueErrorException&) {
            }
        }
    } catch (const omu_ValueErrorException&) {
        found = nullptr;
    }
    // This runs after a failed read too, so that the next Find tries the same first argument
    // against another type.
    args.Alternative();
    return found;
}

// The object has to pass two tests: the script type name in FindObject and the C++ class here. The
// name is needed because one class stands behind several kinds, as mes_ItemIntObj does for
// MeshNode, MeshEdge and MeshFace.
template <class T>
const T* Find(omu_Arguments& args, const cow_String& keyword, const char* typeName,
              gdy_SurfTypeEnum* sideAfter = nullptr) {
    return dynamic_cast<const T*>(FindObject(args, keyword, typeName, sideAfter));
}

// Whether a side value is given under the keyword.
bool HasSide(const omu_Arguments& args, const cow_String& keyword) {
    // Presence alone counts here; whether the value can be read as a side is decided in ReadSide.
    return !keyword.IsEmpty() && args.FindKeyword(keyword.c_str()) != nullptr;
}

// The side given under the keyword; the default when absent or not a side.
gdy_SurfType ReadSide(const omu_Arguments& args, const cow_String& keyword, gdy_SurfType fallback) {
    // The side may come as an enum value or as a string. Anything else leaves the name empty and
    // so ends in the fallback, as does a name that SetValue refuses.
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

// The part an object belongs to: the given one, else the object's owner; its feature list.
const ftr_FeatureList* ListOf(const ftr_PrimaryObject* primary, const bas_Shortcut<ftr_PrimaryObject>& owner) {
    // A given part wins over the object's owner even when both exist. Null comes back when there
    // is neither.
    const ftr_PrimaryObject* part = primary ? primary : owner.Fetch();
    return part ? part->ConstGetFeatureList() : nullptr;
}

// The mesh of the item's instance and its placement; null without one.
const bme_Mesh* MeshOf(const ftr_FeatureList& list, const mes_ItemIntObj& item, gsl_Matrix& transform) {
    // transform is left alone when the instance has no mesh, so callers test the returned pointer
    // before they use it.
    if (!list.MeshExists(item.InstanceId())) return nullptr;
    transform = list.ConstEvaluatedRep().GetTransform(item.InstanceId());
    return mes_ConstGetMesh(list, static_cast<int>(item.InstanceId()));
}

// The point of a datum point, or the origin of a coordinate system; null for a datum of
// another kind or one the instance's store does not know.
gsl_Dot* DatumDot(const ftr_FeatureList& list, const dtf_HitRecord& hit) {
    // The datum is freed on return, so the dot has to take what it needs from it while it is being
    // built. A null datum fails both casts and ends in null.
    const std::unique_ptr<dtu_Datum> datum(brp_MakeDatum(list, hit));
    if (const auto* point = dynamic_cast<const dtu_DatumPoint*>(datum.get()))
        return new dtmF_Dot(*point, hit.GetInstanceId());
    if (const auto* csys = dynamic_cast<const dtu_DatumCsys*>(datum.get()))
        return new dtmF_Dot(*csys, hit.GetInstanceId());
    return nullptr;
}

}  // namespace

// The kinds are tried in a fixed order, with plain coordinates as the last resort. Once an object
// of some kind is found there is no further trying: if its part, component or mesh is missing, the
// result is null and the coordinates are not looked at.
gsl_Dot* gcu_CreateGslDot(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword) {
    if (const auto* vertex = Find<brp_VertexInterfaceObj>(args, keyword, "Vertex")) {
        const ftr_FeatureList* list = ListOf(primary, vertex->Owner());
        const gml_VertexGI* component = list ? brp_GetVertexGI(&list->ConstEvaluatedRep(), vertex->Hit()) : nullptr;
        // component can be non-null only when list is, so *list needs no test of its own.
        return component ? new gmu_Dot(gml_BaseIGC<gml_VertexGI>(vertex->InstanceId(), component), *list) : nullptr;
    }
    if (const auto* datum = Find<brp_DatumInterfaceObj>(args, keyword, "DatumPoint")) {
        const ftr_FeatureList* list = ListOf(primary, datum->Owner());
        return list ? DatumDot(*list, datum->Record()) : nullptr;
    }
    if (const auto* node = Find<mes_ItemIntObj>(args, keyword, "MeshNode")) {
        const ftr_FeatureList* list = ListOf(primary, node->Owner());
        gsl_Matrix transform;
        const bme_Mesh* mesh = list ? MeshOf(*list, *node, transform) : nullptr;
        return mesh ? new mes_Dot(node->Record(), *mesh, transform, true) : nullptr;
    }
    if (const auto* point = Find<brp_RefPtIntObj>(args, keyword, "ReferencePoint")) {
        const ftr_FeatureList* list = ListOf(primary, point->Owner());
        return list ? new ref_Dot(point->Hit(), &list->ConstEvaluatedRep()) : nullptr;
    }
    if (const auto* ip = Find<ipe_IPIntObj>(args, keyword, "InterestingPoint")) {
        const ftr_FeatureList* list = ListOf(primary, ip->Part());
        const gml_Interesting_point* found = list ? ipe_GetIP(list->ConstEvaluatedRep(), ip->Hit()) : nullptr;
        return found ? new gmu_Dot(found, ip->Hit().InstanceId(), *list) : nullptr;
    }
    return gcu_CreateCoordinateDot(args, keyword);
}

// Accepts an edge, a mesh edge, a datum axis or a coordinate system. path is written just before
// the line is made, so a null result leaves the caller's text as it was. The side is read by
// keyword only, not from a following positional argument.
gsl_StLine* gcu_CreateGslLine(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, cow_String& path, bool withSide) {
    // A side given under its keyword decides the direction; without one an edge of the model
    // runs as its object sees it (its forward sense).
    const bool sideGiven = withSide && HasSide(args, sideKeyword);
    const gdy_SurfType side = withSide ? ReadSide(args, sideKeyword, gdy_SURF_NONE) : gdy_SURF_NONE;
    bool reversed = sideGiven && side == gdy_SURF_SIDE2;
    // With withSide set, the suffix is added even when no side was given; it then carries the text
    // of gdy_SURF_NONE.
    const cow_String suffix = withSide ? SideSuffix(side) : cow_String();

    if (const auto* edge = Find<brp_EdgeInterfaceObj>(args, keyword, "Edge")) {
        const ftr_FeatureList* list = ListOf(primary, edge->Owner());
        const gml_CoedgeGI* coedge = list ? brp_GetCoedgeGI(&list->ConstEvaluatedRep(), edge->Hit()) : nullptr;
        if (!coedge) return nullptr;
        // A given side overrides the edge's own sense. For an edge whose ForwardSense is false, no
        // side gives a reversed line, SIDE1 an unreversed one and SIDE2 a reversed one.
        if (!sideGiven && !edge->ForwardSense()) reversed = true;
        path = edge->FullRepr() + suffix;
        return new gmu_StLine(gml_BaseIGC<gml_CoedgeGI>(edge->InstanceId(), coedge), *list, reversed);
    }
    if (const auto* item = Find<mes_ItemIntObj>(args, keyword, "MeshEdge")) {
        const ftr_FeatureList* list = ListOf(primary, item->Owner());
        gsl_Matrix transform;
        const bme_Mesh* mesh = list ? MeshOf(*list, *item, transform) : nullptr;
        if (!mesh) return nullptr;
        path = item->FullRepr() + suffix;
        return new mes_StLine(item->Record(), *mesh, transform, reversed);
    }
    // Both datum kinds are handled alike, but they have different script type names, so each needs
    // its own lookup. The record is passed on without a check of the datum's geometry here.
    for (const char* kind : {"DatumAxis", "DatumCsys"}) {
        if (const auto* datum = Find<brp_DatumInterfaceObj>(args, keyword, kind)) {
            const ftr_FeatureList* list = ListOf(primary, datum->Owner());
            if (!list) return nullptr;
            path = datum->FullRepr() + suffix;
            return new dtmF_StLine(*list, datum->Record(), reversed);
        }
    }
    return nullptr;
}

// Accepts a face, a mesh face or a datum, and a datum must turn out to be a plane. The side
// defaults to SIDE1, where the line creator defaults to gdy_SURF_NONE. As there, path is written
// only when a plane is returned.
gsl_Plane* gcu_CreateGslPlane(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, cow_String& path, bool withSide, bool planarOnly) {
    // The side: under its keyword, or without one the positional argument after the object.
    gdy_SurfTypeEnum side(gdy_SURF_SIDE1);
    if (withSide && !sideKeyword.IsEmpty()) side = gdy_SurfTypeEnum(ReadSide(args, sideKeyword, gdy_SURF_SIDE1));
    // Null when no side is wanted or when it has a keyword. If the object itself comes by keyword,
    // FindObject ignores this pointer and the side stays SIDE1.
    gdy_SurfTypeEnum* sideAfter = withSide && sideKeyword.IsEmpty() ? &side : nullptr;
    // These two are lambdas because a positional side is known only after Find has read the
    // object. Values computed here would still hold the default SIDE1.
    const auto sided = [&] { return withSide && side.Get() == gdy_SURF_SIDE2; };
    const auto suffix = [&] { return withSide ? SideSuffix(side.Get()) : cow_String(); };

    if (const auto* face = Find<brp_FaceInterfaceObj>(args, keyword, "Face", sideAfter)) {
        const ftr_FeatureList* list = ListOf(primary, face->Owner());
        const gml_FaceGI* component = list ? brp_GetFaceGI(&list->ConstEvaluatedRep(), face->Hit()) : nullptr;
        if (!component) return nullptr;
        // With planarOnly a face of another type is refused before path is touched.
        if (planarOnly && component->Type() != 1) return nullptr;
        // The face seen from the side its object was picked on.
        const bool reversed = face->ForwardSense() ? sided() : !sided();
        // A backward sense flips the side: forward with SIDE2 is reversed, backward with SIDE1 is
        // reversed, and backward with SIDE2 is not. The path states the side as requested, not the
        // flipped one.
        path = face->FullRepr() + suffix();
        return new gmu_Plane(gml_BaseIGC<gml_FaceGI>(face->InstanceId(), component), *list, reversed, planarOnly);
    }
    if (const auto* item = Find<mes_ItemIntObj>(args, keyword, "MeshFace", sideAfter)) {
        const ftr_FeatureList* list = ListOf(primary, item->Owner());
        gsl_Matrix transform;
        const bme_Mesh* mesh = list ? MeshOf(*list, *item, transform) : nullptr;
        if (!mesh) return nullptr;
        path = item->FullRepr() + suffix();
        // For a mesh face the requested side alone decides the direction; no sense of the object
        // is consulted.
        return new mes_Plane(item->Record(), *mesh, transform, sided());
    }
    if (const auto* datum = Find<brp_DatumInterfaceObj>(args, keyword, "Datum", sideAfter)) {
        const ftr_FeatureList* list = ListOf(primary, datum->Owner());
        // record owns the datum that plane points into, so it has to live until the plane has been
        // built. A missing list gives a null record, which fails the cast, so list is not null in
        // the constructor call below.
        const std::unique_ptr<dtu_Datum> record(list ? brp_MakeDatum(*list, datum->Record()) : nullptr);
        const auto* plane = dynamic_cast<const dtu_DatumPlane*>(record.get());
        if (!plane) return nullptr;
        path = datum->FullRepr() + suffix();
        return new dtmF_Plane(*plane, list, datum->Record().GetInstanceId(), sided());
    }
    return nullptr;
}
