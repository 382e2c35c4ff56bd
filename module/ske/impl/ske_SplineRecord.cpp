// The stored record of a spline: "_ok", then the knots as a list of point records (the vertices'
// points, stored once under the vertices) and the handle vertices as a list of references. The
// knots are read as values of their own; the vertices belong to the sketch's vertex list, which
// re-attaches them, so the handle list is not read as objects here.
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Spline.h"

namespace {

const cls_FieldHandle kKnots(0, "_knots");
const cls_FieldHandle kHandles(1, "_handles");
const cls_FieldHandle kOk(2, "_ok");

}  // namespace

ske_Spline::ske_Spline(const cls_ReadVisitor& visitor)
    : ske_Geom(cls_ReadVisitor(visitor)), _ok(visitor.Read(kOk, false)), m_SplineUid(visitor.GetUid()) {
    cls_ListReader knots{cls_ReadVisitor(visitor, kKnots)};
    m_KnotListUid = knots.GetUid();
    OwnKnots(static_cast<int>(knots.Count()));
    for (std::size_t i = 0; knots.More(); ++i) {
        const cls_ReadVisitor knot = knots.NextVisitor();
        if (knot.HasRecord()) *_knots[i] = gsl_Point(knot);
    }
    _handles.assign(_knots.size(), nullptr);
    m_HandleListUid = cls_ListReader(cls_ReadVisitor(visitor, kHandles)).GetUid();
    if (!_knots.empty()) {
        m_StartCopy = *_knots.front();
        m_EndCopy = *_knots.back();
    }
}

void ske_Spline::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_SplineUid)) return;
    {
        cls_WriteVisitor base(visitor, ske_Geom::TypeId());
        ske_Geom::DBWrite(base);
    }
    visitor.Write(kOk, _ok);
    {
        cls_WriteVisitor sub(visitor, kKnots);
        if (sub.StartWrite(cls_ListTypeId, m_KnotListUid)) {
            sub.CheckCollectionType(cls_CollObjectList);
            cls_ListWriter writer(sub);
            for (const gsl_Point* knot : _knots) writer.WriteObject(knot);
        }
    }
    {
        cls_WriteVisitor sub(visitor, kHandles);
        if (sub.StartWrite(cls_ListTypeId, m_HandleListUid)) {
            sub.CheckCollectionType(cls_CollObjectList);
            cls_ListWriter writer(sub);
            for (const ske_SkVertex* v : _handles) writer.WriteObject(v);
        }
    }
}

void ske_Spline::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ske_Spline>("ske_Spline", 800, ske_Geom::TypeId()))
        .AddAttribute(kOk, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kKnots, cls_AttrObject, cls_ListTypeId, cls_CollObjectList)
        .AddAttribute(kHandles, cls_AttrObject, cls_ListTypeId, cls_CollObjectList);
}
