// Entities leaving the old sketch: marking for deletion, destroying at once with everything that
// hangs on an entity, removing reference geometry, tidying, and the one level of undo.
//
// The undo copy names the sketch's own entities (its geometries name the sketch's vertices, its
// vertices the sketch's geometries) and is assigned back position by position. An edit that takes
// an entity out of a table at a position the copy holds would leave the copy naming a destroyed
// entity, so such an edit drops the mark; removing an entity appended after the mark leaves the
// copy's positions alone and keeps it.
#include <vector>

#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Dim.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"

namespace {

// Governs only the messages about broken links in Tidy; the links are repaired whether or not they
// are reported.
bool Debugging() { return typ_DebugFlags::GetDebugFlags(779) >= 2; }

// Null goes in and comes out as null, so callers can pass table entries directly. The type id is
// compared before the cast, which is unchecked.
ske_Blend* AsBlend(ske_Geom* g) {
    return g && g->DynTypeId() == ske_Blend::TypeId() ? static_cast<ske_Blend*>(g) : nullptr;
}

}  // namespace

// The position is the one the entity had, counted from 0. If the copy holds 5 entities, removing
// position 3 drops the mark, while removing position 5 concerns something added later and keeps
// it.
void ske_Sketch::TakenOut(int position, int copyCount) {
    if (_undo_sketch && position < copyCount) DeleteUndoMark();
}

// --- destroying at once

void ske_Sketch::DeleteGeom(int id) {
    int at = -1;
    for (int i = 0; i < _nmr_geoms && at < 0; ++i)
        if (_geoms[i] && static_cast<int>(_geoms[i]->GetID()) == id) at = i;
    // An unknown id is no error. Callers that collect ids first rely on this, because an earlier
    // deletion may already have taken a blend along.
    if (at < 0) return;
    ske_Geom* g = _geoms[at];

    // Whatever points to the geometry goes before the geometry itself: interesting points,
    // dimensions, then vertices. The loops run backwards because a removal closes the gap behind
    // it.
    for (int i = _nmr_ips - 1; i >= 0; --i)
        if (_ips[i]->geomA == g || _ips[i]->geomB == g) RemoveInterestingPoint(i);
    for (int i = _nmr_dims - 1; i >= 0; --i) {
        // The table can shrink while the loop runs, so the index is checked again before it is
        // used.
        if (i >= _nmr_dims) continue;
        if (_dims[i]->ReferenceGeomA() == g || _dims[i]->ReferenceGeomB() == g)
            DeleteDim(static_cast<int>(_dims[i]->GetID()));
    }
    for (int i = _nmr_vertices - 1; i >= 0; --i) {
        if (i >= _nmr_vertices) continue;
        ske_SkVertex* v = _vertices[i];
        // Only this geometry's uses are withdrawn. A corner shared with another line keeps a count
        // above zero and stays; a vertex with no use left goes, and takes its dimensions along.
        if (v->IsOwnedBy(g) && v->UseCountDecr(g) == 0) DeleteVertex(static_cast<int>(v->GetID()));
    }
    // If the geometry is itself a blend, the lines it trims must stop pointing to it.
    if (ske_Blend* blend = AsBlend(g)) DetachBlend(blend);

    // The position is found again: deleting dimensions and vertices left the geometry table alone.
    at = -1;
    for (int i = 0; i < _nmr_geoms && at < 0; ++i)
        if (_geoms[i] == g) at = i;
    // The geometry table and the id table run in parallel and have to be shifted together.
    for (int k = at + 1; k < _nmr_geoms; ++k) {
        _geoms[k - 1] = _geoms[k];
        _geom_ids[k - 1] = _geom_ids[k];
    }
    _geoms[--_nmr_geoms] = nullptr;
    _geom_ids[_nmr_geoms] = 0;
    TakenOut(at, _undo_sketch ? _undo_sketch->_nmr_geoms : 0);

    // The blends that trim it go with it.
    for (bool again = true; again;) {
        // The recursive call shifts the table, so the scan starts again from the front after each
        // blend found. Each round removes one blend, so the loop comes to an end.
        again = false;
        for (int i = 0; i < _nmr_geoms; ++i) {
            ske_Blend* b = AsBlend(_geoms[i]);
            if (b && (b->TrimmedGeomA() == g || b->TrimmedGeomB() == g)) {
                DeleteGeom(static_cast<int>(b->GetID()));
                again = true;
                break;
            }
        }
    }
    // This has to come last. While a dependent blend is being deleted, DetachBlend still reaches
    // this geometry through the blend and may change its links.
    delete g;
    UpdateTimeStamp();
}

void ske_Sketch::DetachBlend(ske_Blend* blend) {
    for (ske_Geom* g : {blend->TrimmedGeomA(), blend->TrimmedGeomB()}) {
        // Only lines have links to a blend cleared here. Nothing is destroyed: the trimmed
        // geometries stay in the sketch.
        if (!g || g->DynTypeId() != ske_Line::TypeId()) continue;
        auto* line = static_cast<ske_Line*>(g);
        if (line->StartBlend() == blend) {
            line->SetStartBlend(nullptr);
            line->SetCrossOver(0);
        } else if (line->EndBlend() == blend) {
            line->SetEndBlend(nullptr);
            line->SetCrossOver(0);
        }
    }
    UpdateTimeStamp();
}

void ske_Sketch::DeleteVertex(int id) {
    // The geometries that own the vertex are not told. Callers therefore come here when the last
    // use is gone, or when the vertex itself is doomed.
    int at = -1;
    for (int i = 0; i < _nmr_vertices && at < 0; ++i)
        if (static_cast<int>(_vertices[i]->GetID()) == id) at = i;
    if (at < 0) return;
    ske_SkVertex* v = _vertices[at];
    // Dimensions measured from the vertex hold a pointer to it, so they are deleted while it still
    // exists.
    for (int i = _nmr_dims - 1; i >= 0; --i) {
        if (i >= _nmr_dims) continue;
        if (_dims[i]->ReferenceVertexA() == v || _dims[i]->ReferenceVertexB() == v)
            DeleteDim(static_cast<int>(_dims[i]->GetID()));
    }
    for (int i = 0; i < _nmr_vertices; ++i)
        if (_vertices[i] == v) at = i;
    delete v;
    for (int k = at + 1; k < _nmr_vertices; ++k) {
        _vertices[k - 1] = _vertices[k];
        _vertex_ids[k - 1] = _vertex_ids[k];
    }
    _vertices[--_nmr_vertices] = nullptr;
    _vertex_ids[_nmr_vertices] = 0;
    // Comes after the table is closed up, but with the position the vertex had before, since that
    // is what the copy is compared by.
    TakenOut(at, _undo_sketch ? _undo_sketch->_nmr_vertices : 0);
    UpdateTimeStamp();
}

void ske_Sketch::DeleteDim(int id) {
    for (int i = 0; i < _nmr_dims; ++i) {
        ske_Dim* d = _dims[i];
        if (!d || static_cast<int>(d->GetID()) != id) continue;
        // The dimension leaves the table first, then the undo mark is judged by its old position,
        // and only then is it destroyed. The loop must end here, as the table has shifted.
        RemoveDim(d);
        TakenOut(i, _undo_sketch ? _undo_sketch->_nmr_dims : 0);
        delete d;
        return;
    }
}

// --- marking for deletion

void ske_Sketch::Delete(int n, const int* ids) {
    // Marks only: the entities stay in their tables until Tidy removes the doomed ones. An id is
    // tried as a geometry first and as a dimension only if no geometry has it; unknown ids are
    // passed over.
    for (int i = 0; i < n && ids; ++i) {
        if (ske_Geom* g = GetGeomForEdit(ids[i])) {
            g->SetDrawType(DOOMED);
            continue;
        }
        for (int k = 0; k < _nmr_dims; ++k)
            if (static_cast<int>(_dims[k]->GetID()) == ids[i]) {
                _dims[k]->SetDrawType(DOOMED_DIM);
                break;
            }
    }
    // Runs once after all the marks are set, so interesting points and dimensions are worked out
    // against the final state.
    RecalculateIPsDims();
    UpdateTimeStamp();
}

void ske_Sketch::Delete(int id) { Delete(1, &id); }

// --- reference geometry

void ske_Sketch::DeleteReferences() {
    // The ids are collected first because DeleteGeom shifts the table and can remove further
    // geometries, which would upset a loop over it.
    std::vector<int> ids;
    for (int i = 0; i < _nmr_geoms; ++i)
        if (_geoms[i]->GetDrawType() == BACKGROUND) ids.push_back(static_cast<int>(_geoms[i]->GetID()));
    for (int id : ids) DeleteGeom(id);
}

bool ske_Sketch::ReferenceInUse(const ske_Geom* g) const {
    // A reference is in use if a dimension refers to it, directly or through one of its vertices,
    // or if geometry other than reference geometry shares a vertex with it.
    for (int i = _nmr_dims - 1; i >= 0; --i) {
        const ske_Dim* d = _dims[i];
        if (d->ReferenceGeomA() == g || d->ReferenceGeomB() == g) return true;
        for (const ske_SkVertex* v : {d->ReferenceVertexA(), d->ReferenceVertexB()})
            if (v && v->IsOwnedBy(g)) return true;
    }
    for (int i = _nmr_vertices - 1; i >= 0; --i) {
        const ske_SkVertex* v = _vertices[i];
        if (!v->IsOwnedBy(g)) continue;
        // Owners are numbered from 1, and an entry can be empty, hence the null test. References
        // that share vertices only with each other do not count as used.
        for (int k = 1; k <= v->UseCount(); ++k) {
            const ske_Geom* o = v->Owner(k);
            if (o && o->GetDrawType() != BACKGROUND) return true;
        }
    }
    return false;
}

void ske_Sketch::DeleteUnusedReferences(int keep) {
    std::vector<int> ids;
    for (int i = 0; i < _nmr_geoms; ++i) {
        const ske_Geom* g = _geoms[i];
        if (g->GetDrawType() != BACKGROUND) continue;
        // The first references in table order are spared without being examined. With keep 2 and
        // five references, the first two stay and the other three are tested for use.
        if (keep > 0) {
            --keep;
            continue;
        }
        // Use is judged for all candidates before the first is deleted, so one deletion cannot
        // change the verdict on another.
        if (!ReferenceInUse(g)) ids.push_back(static_cast<int>(g->GetID()));
    }
    for (int id : ids) DeleteGeom(id);
}

void ske_Sketch::ResetConstraintReferences(int a, int b) {
    // All marks are cleared first, so afterwards at most the two named vertices constrain. An id
    // of 0 means none; calling with 0 and 0 just clears.
    for (int i = 0; i < _nmr_vertices; ++i) _vertices[i]->_isConstraining = false;
    for (int id : {a, b})
        if (id != 0)
            if (ske_SkVertex* v = GetVert(id)) v->_isConstraining = true;
}

// --- tidying

void ske_Sketch::Tidy(bool checkLinks, bool removeTemps, bool removeDoomed, bool removeMarkers) {
    if (checkLinks) {
        for (int i = _nmr_geoms - 1; i >= 0; --i) {
            const ske_Geom* g = _geoms[i];
            for (int h = 1; h < g->NmrHandles(); ++h) {
                const ske_SkVertex* v = g->GetHandle(h);
                // A geometry whose vertex does not know it is only reported. The opposite case, a
                // vertex naming a geometry that does not use it, is repaired in the next loop.
                if (v && !v->IsOwnedBy(g) && Debugging()) {
                    pnt_PrettyPrint::StartDebug("module/ske/impl/ske_Sketch", __LINE__);
                    pnt_debugPrint << "Geom " << g->GetID() << " refers to vert " << v->GetID()
                                   << " but vert does not refer to geom" << '\n';
                    pnt_PrettyPrint::EndDebug();
                }
            }
        }
        for (int i = _nmr_vertices - 1; i >= 0; --i) {
            ske_SkVertex* v = _vertices[i];
            for (int k = v->UseCount(); k >= 1; --k) {
                // Withdrawing an owner can remove more than one entry, so k may now lie beyond the
                // end.
                if (k > v->UseCount()) continue;
                ske_Geom* owner = v->Owner(k);
                // An entry without a geometry is a use still being handed out: not a broken link.
                if (!owner) continue;
                bool keep = false;
                for (int h = 0; h < owner->NmrHandles() && !keep; ++h) {
                    const ske_SkVertex* handle = owner->GetHandle(h);
                    keep = handle && handle->GetID() == v->GetID();
                }
                if (keep) continue;
                v->UseCountDecr(owner);
                if (Debugging()) {
                    pnt_PrettyPrint::StartDebug("module/ske/impl/ske_Sketch", __LINE__);
                    pnt_debugPrint << "Vert " << v->GetID() << " refers to geom " << owner->GetID()
                                   << " but geom does not refer to vert" << '\n';
                    pnt_PrettyPrint::EndDebug();
                }
            }
        }
    }
    if (removeTemps || removeDoomed) {
        // Geometries go before dimensions and vertices, since each one takes along what depends on
        // it; the later loops deal with what was doomed separately.
        for (int i = _nmr_geoms - 1; i >= 0; --i) {
            if (i >= _nmr_geoms) continue;  // a deletion took blends with it
            const DrawType t = _geoms[i]->GetDrawType();
            if ((removeDoomed && t == DOOMED) || (removeTemps && t == TEMP_CONSTRUCTION))
                DeleteGeom(static_cast<int>(_geoms[i]->GetID()));
        }
    }
    if (removeDoomed) {
        for (int i = _nmr_dims - 1; i >= 0; --i)
            if (i < _nmr_dims && _dims[i]->GetDrawType() == DOOMED_DIM) DeleteDim(static_cast<int>(_dims[i]->GetID()));
        for (int i = _nmr_vertices - 1; i >= 0; --i)
            if (i < _nmr_vertices && _vertices[i]->GetDrawType() == DOOMED_VERTEX)
                DeleteVertex(static_cast<int>(_vertices[i]->GetID()));
    }
    if (removeMarkers) {
        // Backwards, because removing a point moves up the ones behind it.
        for (int i = _nmr_ips - 1; i >= 0; --i) {
            const int kind = _ips[i]->kind;
            if (kind == 4 || kind == PROFILE_POINT || kind == 6) RemoveInterestingPoint(i);
        }
    }
}

// --- undo

void ske_Sketch::SetUndoMark() {
    // Tidying comes before copying, so that doomed and temporary entities do not get into the
    // copy. Otherwise their later removal would take out a position the copy holds and drop the
    // mark.
    DeleteUndoMark();
    Tidy(true, true, true, true);
    _undo_sketch = new ske_Sketch(*this, 0u);
}

bool ske_Sketch::Undo() {
    if (!_undo_sketch) return false;
    // The present state is copied before it is overwritten and then becomes the new mark, so a
    // second call brings back what the first one undid. The lines below rely on the assignment
    // leaving _undo_sketch untouched.
    auto* redo = new ske_Sketch(*this, 0u);
    *this = *_undo_sketch;
    delete _undo_sketch;
    _undo_sketch = redo;
    GroupClear();
    return true;
}

void ske_Sketch::DeleteUndoMark() {
    // Works without a mark too, as deleting null does nothing. The pointer is cleared because
    // TakenOut and Undo take a non-null one to mean that a copy exists.
    delete _undo_sketch;
    _undo_sketch = nullptr;
}
