// The sketch's side of blends: creating one between two geometries, changing its radius, and
// recognising one.
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"

namespace {

// The type id must match exactly, so a geometry of a kind derived from ske_Line would give null. A
// null g also gives null, which lets callers pass an unchecked lookup result.
ske_Line* AsLine(ske_Geom* g) {
    return g && g->DynTypeId() == ske_Line::TypeId() ? static_cast<ske_Line*>(g) : nullptr;
}

ske_Blend* AsBlend(ske_Geom* g) {
    return g && g->DynTypeId() == ske_Blend::TypeId() ? static_cast<ske_Blend*>(g) : nullptr;
}

// A failed PointTangent and a tangent equal to Direction() both answer false, which CreateBlendArc
// takes as the line's second end.
bool NearStart(const ske_Line* line, const gsl_Point& p) {
    gsl_Vector t;
    return line->PointTangent(p, t) && !(t == line->Direction());
}

}  // namespace

// Gives the line a vertex of its own at one end, at the end's present coordinates, so that
// trimming the line does not drag along geometry that shared the old corner. The handle and the
// point pointer must move together, since both have to name the same vertex.
void ske_Sketch::DetachLineEnd(ske_Line* line, bool atStart) {
    ske_SkVertex* old = atStart ? line->GetHandle1st() : line->GetHandle2nd();
    // The old vertex stays, even without uses: the recalculation dooms it and Tidy removes it.
    if (old) old->UseCountDecr(line);
    ske_SkVertex* v = AddVertex(atStart ? line->Start() : line->End(), atStart ? -1 : -2);
    if (atStart) {
        line->SetHandle1st(v);
        line->SetStartp(v->PointPtr());
    } else {
        line->SetHandle2nd(v);
        line->SetEndp(v->PointPtr());
    }
    v->SetOwner(line, 0);
    line->Regenerate();
}

// Returns the id of the new blend, or 0 when a geometry is not found, a line is construction
// geometry, or the blend fails or is a duplicate.
int ske_Sketch::CreateBlendArc(int idA, int idB, const gsl_Point& nearA, const gsl_Point& nearB, double radius,
                               DrawType type) {
    SetIdKind(type);
    ske_Geom* a = GetGeomForEdit(idA);
    ske_Geom* b = GetGeomForEdit(idB);
    if (!a || !b) return 0;
    gsl_Point na(nearA), nb(nearB);
    ske_Line *la = AsLine(a), *lb = AsLine(b);
    for (const ske_Line* l : {la, lb})
        if (l && (l->GetDrawType() == CONSTRUCTION || l->GetDrawType() == CENTERLINE_CONSTRUCTION)) return 0;
    // Without a shared corner the near points choose the ends. They are overruled below when two
    // lines meet in a common vertex.
    bool atA = la && NearStart(la, na);
    bool atB = lb && NearStart(lb, nb);
    if (la && lb) {
        // A shared corner decides which ends are blended.
        const auto uses = [](const ske_SkVertex* v, const ske_Geom* g) { return v && v->IsOwnedBy(g); };
        // Each line must own the other's vertex for the corner to count. If A's second end meets
        // B's first, the third case applies and gives atA false, atB true.
        if (uses(la->GetHandle1st(), lb) && uses(lb->GetHandle1st(), la)) {
            atA = atB = true;
        } else if (uses(la->GetHandle1st(), lb) && uses(lb->GetHandle2nd(), la)) {
            atA = true;
            atB = false;
        } else if (uses(la->GetHandle2nd(), lb) && uses(lb->GetHandle1st(), la)) {
            atA = false;
            atB = true;
        } else if (uses(la->GetHandle2nd(), lb) && uses(lb->GetHandle2nd(), la)) {
            atA = atB = false;
        }
        // The corners' coordinates: the near points are no vertex points.
        const gsl_Point& ea = atA ? la->Start() : la->End();
        const gsl_Point& eb = atB ? lb->Start() : lb->End();
        na.Set(ea.X(), ea.Y(), 0.0);
        nb.Set(eb.X(), eb.Y(), 0.0);
    }
    // Detaching comes after the corner test because it takes the line off the shared vertex's
    // owners, on which that test depends.
    for (auto [line, atStart] : {std::pair{la, atA}, std::pair{lb, atB}}) {
        if (!line) continue;
        DetachLineEnd(line, atStart);
        line->SetCrossOver(0);
    }
    // The vertices exist before the blend because its constructor takes their point pointers. They
    // get an owner only once the blend is accepted; otherwise they are released at the bottom.
    ske_SkVertex* v[2] = {AddVertex(na, -1), AddVertex(nb, -2)};
    // This only works out the next id and leaves the counter alone: with _id_kind 1 and
    // _last_reference_id 7 the blend is built with 8.
    unsigned int next = _id_kind == 1 ? _last_reference_id + 1 : _id_kind == 2 ? _last_temp_id + 1 : _last_user_id + 1;
    auto* blend = new ske_Blend(v[0]->PointPtr(), v[1]->PointPtr(), a, b, na, nb, radius, next);
    _duplicate = IsDuplicateGeom(blend);
    ske_Geom *replacedA = nullptr, *replacedB = nullptr;
    // The replaced blends are needed in either outcome: success dooms them, a duplicate puts them
    // back on the lines.
    blend->GetReplacedBlends(replacedA, replacedB);
    if (blend->OK() && !_duplicate) {
        if (replacedA) replacedA->SetDrawType(DOOMED);
        if (replacedB) replacedB->SetDrawType(DOOMED);
        AddGeom(blend);
        v[0]->SetOwner(blend, 0);
        v[1]->SetOwner(blend, 0);
        ske_SkVertex* vc = AddVertex(blend->Center(), -3);
        blend->SetCenterPtPtr(vc->PointPtr());
        vc->SetOwner(blend, 0);
        RecalculateIPsDims();
        return static_cast<int>(blend->GetID());
    }
    if (_duplicate) {
        // The duplicate has trimmed the lines and hung itself on their blended ends: the ends go
        // back to the blends it replaced (or to none) before it is destroyed.
        for (ske_Line* line : {la, lb}) {
            if (!line) continue;
            ske_Geom* back = line == la ? replacedA : replacedB;
            // Only an end that names this blend is changed, so a different blend at the line's
            // other end keeps its link.
            if (line->StartBlend() == blend) line->SetStartBlend(back);
            if (line->EndBlend() == blend) line->SetEndBlend(back);
        }
        for (ske_Geom* r : {replacedA, replacedB})
            if (r) r->Regenerate();
    }
    ReleaseVertices(v, 2);
    delete blend;
    return 0;
}

// Radius 0 is accepted, a negative one refused. Regeneration stops at the first failure, yet
// dimensions and time stamp are still updated, because some geometry may have changed by then.
bool ske_Sketch::SetBlendRadius(int id, double radius) {
    ske_Blend* blend = AsBlend(GetGeomForEdit(id));
    if (!blend || radius < 0.0) return false;
    bool result = blend->ChangeRadius(radius);
    // Geometry is regenerated in stored order, so an item listed before one it depends on can
    // catch up in the second pass.
    for (int pass = 0; pass < 2 && result; ++pass)
        for (int i = 0; i < _nmr_geoms && result; ++i)
            if (_geoms[i]->GetDrawType() != BACKGROUND) result = _geoms[i]->Regenerate();
    RecalculateIPsDims();
    UpdateTimeStamp();
    return result;
}

bool ske_Sketch::IsBlendGeom(int id) const {
    const ske_Geom* g = GetGeom(id);
    return g && g->DynTypeId() == ske_Blend::TypeId();
}
