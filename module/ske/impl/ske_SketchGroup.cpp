// Group editing of the old sketch: filling and clearing the group, the four group
// transformations and merging vertices onto the selected handles. Copying and pasting:
// ske_SketchCopy.cpp.
#include <cmath>
#include <numbers>

#include "app/gsl/gsl_Matrix.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Dim.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_Nurbs.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_Spline.h"

namespace {

// The colour that marks group members. GroupAddGeom sets it, and GroupClear has the geometries
// choose their own colour again.
constexpr int kHighlight = 7;

// Exact type test, so a blend does not match ske_Arc here. In GroupTransform blends therefore have
// a branch of their own, and the arc steps do not apply to them.
template <class Kind>
bool IsKind(const ske_Geom* g) {
    return g && g->DynTypeId() == Kind::TypeId();
}

// The displacement that the transformation gives the point.
gsl_Vector Image(const gsl_Matrix& m, const gsl_Point& p) {
    // The move methods take a displacement, not a target, so the difference is formed. A quarter
    // turn about the origin takes (10, 0) to (0, 10) and yields (-10, 10). The zero z keeps the
    // result in the sketch plane.
    const gsl_Point q = m.Transform(p);
    return gsl_Vector(q.X() - p.X(), q.Y() - p.Y(), 0.0);
}

// Covers start, end and centre only; handles selected by number are not looked at.
bool AnyFlag(const ske_Sketch::GroupEntry& e) { return e.startSelected || e.endSelected || e.centerSelected; }

}  // namespace

// Each entry owns its flag array. Resetting the entry after the delete drops the stale pointer, so
// a later use of the slot cannot free it twice.
void ske_Sketch::GroupClear() {
    for (int i = 0; i < _nmr_group; ++i) {
        GroupEntry& e = _group[i];
        delete[] e.handleFlags;
        e = GroupEntry{};
    }
    _nmr_group = 0;
    for (int i = 0; i < _nmr_dims; ++i) _dims[i]->ResetColor();
    for (int i = 0; i < _nmr_geoms; ++i) _geoms[i]->UpdateColor();
}

// Returns the existing entry if the geometry is already in the group, so flags gathered from
// several vertices accumulate in one place. The geometry must not be null. The pointer refers to a
// slot of the group table and loses its meaning after GroupClear.
ske_Sketch::GroupEntry* ske_Sketch::GroupAddGeom(ske_Geom* geom) {
    for (int i = 0; i < _nmr_group; ++i)
        if (_group[i].geom == geom) return &_group[i];
    // The group shares the geometry table's capacity, and a geometry is in it at most once.
    GroupEntry& e = _group[_nmr_group++];
    e = GroupEntry{};
    e.geom = geom;
    geom->SetColor(kHighlight);
    return &e;
}

// Selects a vertex by flagging it on its first owner that is not DOOMED. Only that one entry
// carries the flag, so a shared point is not moved once for each owner; GroupEndFlags recovers the
// selection for the others. An unknown id, or a vertex with only doomed owners, changes nothing.
void ske_Sketch::GroupAddVertex(int vertexId) {
    ske_SkVertex* v = GetVert(vertexId);
    if (!v) return;
    int first = 0;
    for (int k = 1; k <= v->UseCount() && !first; ++k)
        if (v->Owner(k) && v->Owner(k)->GetDrawType() != DOOMED) first = k;
    if (!first) return;
    GroupEntry* e = GroupAddGeom(v->Owner(first));
    // Negative types name the special handles: -1 the start, -2 the end, -3 the centre. From 0
    // upwards the type is an index into the numbered handles.
    const int type = v->HandleType(first);
    if (type == -3)
        e->centerSelected = true;
    else if (type == -2)
        e->endSelected = true;
    else if (type == -1)
        e->startSelected = true;
    else if (type >= 0 && type < e->geom->NmrHandles()) {
        // The array is created only when a numbered handle is first selected, with every flag
        // zero, and is kept for later selections on the same geometry.
        if (!e->handleFlags) {
            e->nFlags = e->geom->NmrHandles();
            e->handleFlags = new int[static_cast<std::size_t>(e->nFlags)]();
        }
        e->handleFlags[type] = 1;
    }
    // The other owners follow through the shared vertex; they join without a selected handle.
    for (int k = first + 1; k <= v->UseCount(); ++k)
        if (v->Owner(k)) GroupAddGeom(v->Owner(k));
}

// Tells whether the ends of a group member are selected, even when the flag sits on another owner
// of the shared vertex. A position outside the group gives false for both.
void ske_Sketch::GroupEndFlags(int position, bool& start, bool& end) const {
    start = end = false;
    if (position < 0 || position >= _nmr_group) return;
    const GroupEntry& g = _group[position];
    start = g.startSelected;
    end = g.endSelected;
    const ske_SkVertex* h1 = g.geom->GetHandle1st();
    const ske_SkVertex* h2 = g.geom->GetHandle2nd();
    // Example: a line is first owner of the vertex at (5, 0), its end, and holds the flag as
    // endSelected. For an arc starting there, the line's entry is found, its start does not match
    // the arc's, so its endSelected is taken as the arc's start flag.
    for (int k = 0; k < _nmr_group && !(start && end); ++k) {
        const GroupEntry& o = _group[k];
        if (h1 && h1->Owner(1) != g.geom && h1->Owner(1) == o.geom)
            start = g.geom->Start() == o.geom->Start() ? o.startSelected : o.endSelected;
        if (h2 && h2->Owner(1) != g.geom && h2->Owner(1) == o.geom)
            end = g.geom->End() == o.geom->Start() ? o.startSelected : o.endSelected;
    }
}

// Applies the matrix to the selected handles and returns true on failure, the reverse of the
// public methods, which negate it. The kind is 0 for a move, 1 for a rotation, 2 for a mirroring
// and 3 for a scaling; blends and ellipses need it besides the matrix.
bool ske_Sketch::GroupTransform(const gsl_Matrix& m, int kind, bool recalculate) {
    // Once a geometry could not follow, the transformation is reported failed even when later
    // geometries move: a later success must not hide an earlier failure.
    bool error = false;
    const auto position = [this](const ske_Geom* g) {
        for (int i = 0; i < _nmr_group; ++i)
            if (_group[i].geom == g) return i;
        return -1;
    };
    // An arc goes whole with its centre: its ends join the group before the walk, so that an end
    // whose flag lands on an owner earlier in the table (a line drawn before the arc) is moved by
    // that owner; joining when the walk reaches the arc would leave such an end, and so the whole
    // arc, where it was. The group may grow here, but not beyond the geometry table's capacity.
    for (int p = 0; p < _nmr_group; ++p) {
        // The group size is read anew in each round, so entries that join during the walk are
        // examined as well.
        if (!IsKind<ske_Arc>(_group[p].geom) || !_group[p].centerSelected) continue;
        const ske_Geom* arc = _group[p].geom;
        if (arc->GetHandle1st()) GroupAddVertex(static_cast<int>(arc->GetHandle1st()->GetID()));
        if (arc->GetHandle2nd()) GroupAddVertex(static_cast<int>(arc->GetHandle2nd()->GetID()));
    }
    // Detaching has its own pass so that no geometry is transformed while a selected blend later
    // in the table is still waiting to be detached.
    for (int i = 0; i < _nmr_geoms; ++i) {
        const int p = position(_geoms[i]);
        if (p >= 0 && IsKind<ske_Blend>(_geoms[i]) && AnyFlag(_group[p]))
            static_cast<ske_Blend*>(_geoms[i])->DetachForTransform(kind);
    }
    bool regenerationFailed = false;
    // The walk follows the geometry table, not the order of selection. A geometry that cannot
    // follow is skipped and the walk goes on, but a failed regeneration ends it.
    for (int i = 0; i < _nmr_geoms && !regenerationFailed; ++i) {
        ske_Geom* g = _geoms[i];
        const int p = position(g);
        if (p < 0) continue;
        bool ok = true;
        if (IsKind<ske_Blend>(g)) {
            auto* blend = static_cast<ske_Blend*>(g);
            // A blend that joined only through a shared vertex is not transformed itself; the
            // closing regeneration pass takes care of it.
            if (!AnyFlag(_group[p])) continue;
            // Mirroring and scaling change more than the position, so the blend is rebuilt with
            // the matrix. For a move or a rotation it is shifted by what happens to its centre.
            if (kind == 2 || kind == 3)
                ok = blend->Rebuild(&m, kind);
            else
                ok = blend->TranslateBlend(Image(m, blend->Center()));
        } else if (IsKind<ske_Nurbs>(g)) {
            bool s = false, t = false;
            GroupEndFlags(p, s, t);
            // With both ends selected the whole curve is transformed and keeps its form; with one
            // end selected only that end is moved.
            if (s && t)
                ok = static_cast<ske_Nurbs*>(g)->TransformEdge(m);
            else if (s)
                ok = g->MoveStart(Image(m, g->Start()));
            else if (t)
                ok = g->MoveEnd(Image(m, g->End()));
        } else if (IsKind<ske_Spline>(g)) {
            auto* spline = static_cast<ske_Spline*>(g);
            const GroupEntry& e = _group[p];
            // Knot k corresponds to handle k. The first knot that cannot move ends the loop.
            for (int k = 0; k < e.nFlags && ok; ++k)
                if (e.handleFlags[k]) ok = spline->MoveKnot(k, Image(m, spline->Knot(k)));
        } else if (IsKind<ske_Circle>(g) && _group[p].startSelected && !_group[p].endSelected) {
            g->MoveStart(Image(m, g->Start()));
            ok = g->MoveEnd(Image(m, g->End()));
        } else if (IsKind<ske_Ellipse>(g)) {
            auto* ellipse = static_cast<ske_Ellipse*>(g);
            bool s = false, t = false;
            GroupEndFlags(p, s, t);
            // A closed ellipse cannot be pulled by one end, so any selected end transforms it
            // whole, as do both ends or the centre of an open one.
            if ((ellipse->Closed() && (s || t)) || (s && t) || _group[p].centerSelected)
                ok = ellipse->Transform(m, kind);
            else if (s)
                ok = g->MoveStart(Image(m, g->Start()));
            else if (t)
                ok = g->MoveEnd(Image(m, g->End()));
        } else {
            const GroupEntry& e = _group[p];
            // The call stands before the "&& ok" so that the end is still moved when the start has
            // failed, while the failure is kept.
            if (e.startSelected) ok = g->MoveStart(Image(m, g->Start())) && ok;
            if (e.endSelected) ok = g->MoveEnd(Image(m, g->End())) && ok;
            if (IsKind<ske_Arc>(g)) {
                bool s = false, t = false;
                GroupEndFlags(p, s, t);
                // Both ends count here even if another owner holds their flags and has moved them.
                // Two ends alone do not fix an arc, so the transformed start direction is supplied
                // as well; a quarter turn, for instance, takes (0, 1) to (-1, 0).
                if (s && t) {
                    auto* arc = static_cast<ske_Arc*>(g);
                    const gsl_Vector d = m.Transform(arc->StartDirection());
                    // The arc's shape is rebuilt from where its ends now are and its turned
                    // start direction (copies: the rebuild writes the ends back).
                    gsl_Point start = arc->Start(), end = arc->End();
                    arc->SetStartEndDirection(&start, &end, d);
                    ok = g->Regenerate() && ok;
                }
            }
        }
        if (!ok) {
            error = true;
            continue;
        }
        if (!g->Regenerate()) {
            error = true;
            regenerationFailed = true;
        }
    }
    // Geometry outside the group may share moved vertices, so everything except BACKGROUND is
    // rebuilt once more. After an error this pass is left out.
    if (!error) {
        for (int i = 0; i < _nmr_geoms; ++i) {
            if (_geoms[i]->GetDrawType() == BACKGROUND) continue;
            if (!_geoms[i]->Regenerate()) {
                error = true;
                break;
            }
        }
    }
    // Runs after a failure too, since some geometry may already have moved. RecalculateIPsDims
    // regenerates the dimensions itself, so the short path does only that part.
    if (recalculate)
        RecalculateIPsDims();
    else
        for (int i = 0; i < _nmr_dims; ++i) _dims[i]->Regenerate();
    UpdateTimeStamp();
    return error;
}

bool ske_Sketch::GroupMove(const gsl_Vector& v, bool recalculate) {
    return !GroupTransform(gsl_Matrix::Translation(v), 0, recalculate);
}

// The angle is in degrees and the axis is the sketch normal through the centre; the matrix takes
// radians, so 90 becomes pi/2.
bool ske_Sketch::GroupRotate(const gsl_Point& center, double degrees, bool recalculate) {
    const gsl_Matrix m = gsl_Matrix::Rotation(center, gsl_Vector(0.0, 0.0, 1.0), degrees * std::numbers::pi / 180.0);
    return !GroupTransform(m, 1, recalculate);
}

bool ske_Sketch::GroupMirror(int lineId, bool recalculate) {
    const ske_Geom* g = GetGeom(lineId);
    // Also refuses an unknown id, because a null geometry matches no kind.
    if (!IsKind<ske_Line>(g)) return false;
    const gsl_Point& a = g->Start();
    const gsl_Point& b = g->End();
    // A half turn about the line, out of the plane and back, mirrors the plane in the line.
    const gsl_Matrix m = gsl_Matrix::Rotation(a, gsl_Vector(b.X() - a.X(), b.Y() - a.Y(), 0.0), std::numbers::pi);
    return !GroupTransform(m, 2, recalculate);
}

bool ske_Sketch::GroupScale(double factor, const gsl_Point& center, bool recalculate) {
    // The last column keeps the centre fixed. With factor 2 and the centre at x = 10 the offset is
    // -10, so x = 10 maps to 20 - 10 = 10 and x = 12 to 24 - 10 = 14, twice as far from the
    // centre.
    gsl_Matrix m = gsl_Matrix::Identity();
    m.Set(0, 0, factor);
    m.Set(1, 1, factor);
    m.Set(0, 3, center.X() * (1.0 - factor));
    m.Set(1, 3, center.Y() * (1.0 - factor));
    return !GroupTransform(m, 3, recalculate);
}

// Pulls vertices within the given distance onto the selected handle of each group member, in table
// order. Only coordinates are made equal; the vertices stay separate objects. The result is false
// when an owner cannot be rebuilt, and true even if nothing was close enough.
bool ske_Sketch::GroupMerge(double distance, bool, bool) {
    for (int gi = 0; gi < _nmr_geoms; ++gi) {
        ske_Geom* g = _geoms[gi];
        int p = -1;
        for (int i = 0; i < _nmr_group && p < 0; ++i)
            if (_group[i].geom == g) p = i;
        if (p < 0) continue;
        const GroupEntry& e = _group[p];
        ske_SkVertex* target = nullptr;
        // One target is used for each geometry: the first flagged handle of a spline, otherwise
        // the start if selected, and only failing that the end.
        if (IsKind<ske_Spline>(g)) {
            for (int k = 0; k < e.nFlags && !target; ++k)
                if (e.handleFlags[k]) target = g->GetHandle(k);
        } else if (e.startSelected) {
            target = g->GetHandle1st();
        } else if (e.endSelected) {
            target = g->GetHandle2nd();
        }
        if (!target) continue;
        // A copy, because rebuilding owners below may write to vertices while the target position
        // is still needed for the rest of the loop.
        const gsl_Point t = target->Coords();
        for (int vi = 0; vi < _nmr_vertices; ++vi) {
            ske_SkVertex* v = _vertices[vi];
            if (v == target || v->UseCount() == 0) continue;
            const ske_Geom* owner = v->Owner(1);
            if (!owner) continue;
            const DrawType dt = owner->GetDrawType();
            if (dt == DOOMED || dt == TEMP_CONSTRUCTION) continue;
            if (IsKind<ske_Line>(owner) && (dt == CONSTRUCTION || dt == CENTERLINE_CONSTRUCTION)) continue;
            // With a single geometry in the group, every vertex that passed the tests above may be
            // drawn in. In a larger group only vertices that are themselves selected qualify, so
            // unselected neighbours stay in place.
            bool qualifies = _nmr_group == 1;
            if (!qualifies) {
                bool found = false;
                for (int k = 1; k <= v->UseCount() && !found; ++k) {
                    for (int j = 0; j < _nmr_group && !found; ++j) {
                        const GroupEntry& K = _group[j];
                        if (K.geom != v->Owner(k)) continue;
                        if (IsKind<ske_Spline>(K.geom)) {
                            qualifies = false;
                            for (int h = 0; h < e.nFlags; ++h)
                                if (e.handleFlags[h] && g->GetHandle(h) == v) qualifies = true;
                            found = qualifies;
                        }
                        if (!found && K.startSelected) {
                            qualifies = K.geom->GetHandle1st() == v;
                            found = qualifies;
                        }
                        if (!found && K.endSelected) {
                            qualifies = K.geom->GetHandle2nd() == v;
                            found = qualifies;
                        }
                    }
                }
            }
            // A vertex exactly at the given distance still merges.
            if (!qualifies || v->Coords().GetDistance(t) > distance) continue;
            // The point is changed in place, so all geometry sharing this vertex must be
            // regenerated before the points and dimensions are recalculated.
            v->PointPtr()->Set(t.X(), t.Y(), 0.0);
            for (int k = 1; k <= v->UseCount(); ++k)
                if (v->Owner(k) && !v->Owner(k)->Regenerate()) return false;
            RecalculateIPsDims();
            UpdateTimeStamp();
        }
    }
    return true;
}
