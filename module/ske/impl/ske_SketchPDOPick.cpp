// The display object's pre-selection, picking, hits and selection list. Candidates are drawn into
// the viewer's selector one at a time, each closed before it is tested, so that a test covers
// that candidate alone.
#include <cfloat>
#include <cmath>

#include "app/gdr/gdr_ASelector.h"
#include "app/gru/gru_Utils.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Dim.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_SketchPDO.h"
#include "ske/impl/ske_Util.h"

namespace ske_pdo_detail {
extern bool s_vertexPick;
// Set by PreSelect and cleared by SetPickFilter. Pick reads it to decide whether a point pick must
// run PreSelect first.
bool s_preselectDone = false;
}  // namespace ske_pdo_detail

using ske_pdo_detail::s_preselectDone;

namespace {

// A curve parameter at or above this value is taken as "no parameter found".
constexpr double kNoParameter = 1987654320.0;

bool Hit1(gdr_ASelector& s) { return s.HitTest(0, 0) == 1; }

// Begin and end enclose a single vertex, so the next hit test answers for this point and no
// earlier one.
void PointAlone(gdr_ASelector& s, const g3d_Point& p) {
    s.BeginPrimitive(0);
    s.AddVertex(p);
    s.EndPrimitive(0);
}

bool IsConstruction(int t) { return t == CONSTRUCTION || t == CENTERLINE_CONSTRUCTION; }

gsl_Point Gsl(const g3d_Point& p) { return {p.X(), p.Y(), p.Z()}; }

}  // namespace

// A change of kinds or flags drops the current pre-selection, since it may no longer pass; a
// change of duplicates alone keeps it. The done flag is cleared in either case, so the next point
// pick pre-selects afresh.
void ske_SketchPDO::SetPickFilter(unsigned int kinds, unsigned int flags, unsigned int duplicates) {
    if (kinds != _pickFilter || flags != _pickFlags) _preselected = false;
    _pickFilter = kinds;
    _pickFlags = flags;
    _pickDuplicates = duplicates;
    s_preselectDone = false;
    ske_pdo_detail::s_vertexPick = (kinds & 1u) != 0;
}

// Flag bits read here: 4 admits lines only, 8 only arcs, blends, circles and ellipses, 64 only
// constructions, 128 no constructions. Bits 16 and 32 narrow bit 4 and have no effect without it.
// Since 4 and 8 exclude each other, setting both lets nothing through. Pre-selection also leaves
// out temporary constructions, which Pick lets through to the other tests.
bool ske_SketchPDO::PassesGeomFilter(const Geom& r, bool preselecting) const {
    if (preselecting && r.drawType == TEMP_CONSTRUCTION) return false;
    // Background geometry is normally not pickable. It becomes so when lines or arcs are asked for
    // explicitly, or during pre-selection in modes 26 and 27.
    if (r.drawType == BACKGROUND && !(_pickFlags & 4u) && !(_pickFlags & 8u) &&
        !(preselecting && (_mode == 26 || _mode == 27)))
        return false;
    const bool construction = IsConstruction(r.drawType);
    if (construction && !_sketch->GetConstructionsDisplayOn()) return false;
    if ((_pickFlags & 64u) && !construction) return false;
    if ((_pickFlags & 128u) && construction) return false;
    const std::uint32_t kind = r.geometry->DynTypeId();
    if (_pickFlags & 4u) {
        if (kind != ske_Line::TypeId()) return false;
        const double tol = ske_Util::Tol();
        if (r.points.size() >= 2) {
            // Bit 16 keeps vertical lines and bit 32 horizontal ones, within the tolerance: a line
            // from (2,0) to (2,5) has an x difference of 0 and passes 16, but its y difference of
            // 5 fails 32.
            if ((_pickFlags & 16u) && std::fabs(r.points[0].X() - r.points[1].X()) > tol) return false;
            if ((_pickFlags & 32u) && std::fabs(r.points[0].Y() - r.points[1].Y()) > tol) return false;
        }
    }
    if ((_pickFlags & 8u) && kind != ske_Arc::TypeId() && kind != ske_Blend::TypeId() &&
        kind != ske_Circle::TypeId() && kind != ske_Ellipse::TypeId())
        return false;
    return true;
}

void ske_SketchPDO::DrawGeomForTest(gdr_Renderer& renderer, const Geom& r) const {
    // A geometry with one display point has no extent to draw as a polyline, so it is offered to
    // the selector as a wide marker. One without points draws nothing.
    if (r.points.size() == 1) {
        renderer.SetLineWidth(7.0f, 0);
        renderer.DrawMarker(g3d_Marker(8), r.points[0], 9);
    } else if (!r.points.empty()) {
        renderer.DrawPoints(3, static_cast<int>(r.points.size()), r.points.data(), 0, 0);
    }
}

// Stores a computed point, which Load did not record, in point record 0. That slot is reserved for
// it, which is why the loops over point records stop at 1, and the component then names record 0
// like any other. The record must already exist.
void ske_SketchPDO::PreselectPoint(const gsl_Point& p, int kind, int flavour, int geomId) {
    _preselected = true;
    _preselection = Component{kPoint, 0, p, geomId};
    Point& r = _pointRecords[0];
    r.position = g3d_Point(float(p.X()), float(p.Y()), 0.0f);
    r.point = p;
    r.id = 0;
    r.geomId = geomId;
    r.kind = kind;
    r.flavour = flavour;
}

// Steps of the points: true when the pre-selection is settled, false to go on with the vertices.
bool ske_SketchPDO::PreselectPoints(gdr_ASelector& S) {
    if (getOldSnap() == 0) S.SetAperture(3.0f, 3.0f);
    float best = FLT_MAX;
    g3d_Point last(FLT_MAX, FLT_MAX, FLT_MAX);
    const g3d_Point cursor = CursorOnPlane(S);
    const float W = S.GetWindowWidth(), H = S.GetWindowHeight();
    // Runs from the last record down and keeps the best hit. An end point counts as distance -1
    // and so beats other kinds however close they are; between several end points the first one
    // met stays, because the comparison is strict.
    for (int i = _nmrPoints - 1; i >= 1; --i) {
        const Point& r = _pointRecords[static_cast<std::size_t>(i)];
        PointAlone(S, r.position);
        if (!Hit1(S)) continue;
        if (r.kind == EXTENSION_POINT) {
            // Only while the end it extends is inside the window.
            const gsl_Point m = _sketch->RigidTransform()->Transform(Gsl(r.second));
            const g3d_Point w = S.ProjectToWindow(g3d_Point(float(m.X()), float(m.Y()), float(m.Z())));
            if (!(w.X() >= 0.0f && w.X() <= W && w.Y() >= 0.0f && w.Y() <= H)) continue;
        }
        // A point at the same place as the current best adds nothing, unless it is an end point,
        // which may still take over.
        if (r.position == last && r.kind != END_POINT) continue;
        const float dx = r.position.X() - cursor.X(), dy = r.position.Y() - cursor.Y();
        const float d = r.kind == END_POINT ? -1.0f : dx * dx + dy * dy;
        if (d < best) {
            _preselection = Component{kPoint, i, r.point, r.geomId};
            _preselected = true;
            best = d;
            last = r.position;
        }
    }
    if (_preselected && _pointRecords[static_cast<std::size_t>(_preselection.index)].kind != EXTENSION_POINT)
        return true;
    // An extension point is the weakest of the recorded points. It is put aside while
    // intersections and projections are tried, and comes back only if these give nothing.
    const bool hadExtension = _preselected;
    const Component aside = _preselection;
    _preselected = false;
    const ske_Geom *A = nullptr, *B = nullptr;
    // Collects up to two curves under the cursor, A being the one with the higher record index.
    // The pick filter is not applied here, and single-point geometries are left out.
    for (int i = _nmrGeoms - 1; i >= 0 && !B; --i) {
        const Geom& r = _geomRecords[static_cast<std::size_t>(i)];
        if (r.points.size() <= 1) continue;
        S.DrawPoints(3, static_cast<int>(r.points.size()), r.points.data(), 0, 0);
        if (!Hit1(S)) continue;
        (A ? B : A) = r.geometry;
    }
    const auto restore = [&] {
        _preselection = aside;
        _preselected = true;
    };
    // Without a curve nothing further can be computed. The answer is true even if no point was
    // found, so PreSelect ends here and does not go on to vertices, geometry or dimensions.
    if (!A) {
        if (hadExtension) restore();
        return true;
    }
    // Pixel distances are converted to sketch lengths, so the capture range looks the same on
    // screen at any zoom.
    const double tol3 = PixelsToLength(S, 3.0f), tol2 = PixelsToLength(S, 2.0f);
    const gsl_Point C = MapCursorToSketchGSL(S);
    if (B && !(A->GetDrawType() == TEMP_CONSTRUCTION && B->GetDrawType() == TEMP_CONSTRUCTION)) {
        gsl_Point X;
        // The intersection must lie within 2 pixels of the cursor in x and in y separately, a
        // square and not a circle. Two temporary constructions are not intersected with each
        // other.
        if (ske_intersectNearest(*A, *B, true, C, X) && std::fabs(X.X() - C.X()) < tol2 &&
            std::fabs(X.Y() - C.Y()) < tol2) {
            // The point can name one geometry only: A if it is a temporary construction, otherwise
            // B.
            const ske_Geom* named = A->GetDrawType() == TEMP_CONSTRUCTION ? A : B;
            PreselectPoint(X, INTERSECTION_POINT, named->GetFlavor(), static_cast<int>(named->GetID()));
            return true;
        }
    }
    const ske_Geom* G = A;
    if ((_mode == 2 || _mode == 21) && G->GetDrawType() != TEMP_CONSTRUCTION) {
        gsl_Point F;
        int k = 0;
        // In modes 2 and 21 the cursor is projected onto the curve with regard to the first
        // anchor; the kind of point found comes back in k and is stored as the record's kind.
        if (G->ProjectPoint(C, _anchor1, float(tol2), F, k)) {
            PreselectPoint(F, k, G->GetFlavor(), static_cast<int>(G->GetID()));
            return true;
        }
    }
    if (hadExtension) {
        restore();
        return true;
    }
    // Looks for the place where the curve crosses a grid line near the cursor. The grid position N
    // nearest the cursor gives one vertical and one horizontal line, made long enough to act as
    // unbounded: with a sheet size of 100 and N at (20,30) the vertical runs from (20,1000) to
    // (20,-1000).
    if (_snapOn) {
        gsl_Point N = SnapToGrid(C, S, true);
        const double L = 10.0 * _sketch->GetSheetSize();
        const bool gridXf = _sketch->HasGridTransform();
        const gsl_Matrix toGrid = _sketch->Grid2SketchTransform();
        const gsl_Matrix back = toGrid.InverseRigidTransform();
        // With a grid transform the lines must be parallel to the grid's axes, not the sketch's. N
        // is taken into grid coordinates, the ends are built there, and then they are carried back
        // for the intersection.
        if (gridXf) N = toGrid.Transform(N);
        gsl_Point v0(N.X(), L, 0), v1(N.X(), -L, 0), h0(L, N.Y(), 0), h1(-L, N.Y(), 0);
        if (gridXf)
            for (gsl_Point* p : {&v0, &v1, &h0, &h1}) *p = back.Transform(*p);
        ske_Line vertical(&v0, &v1), horizontal(&h0, &h1);
        gsl_Point pv, ph, P;
        const bool hv = ske_intersectNearest(*G, vertical, false, C, pv);
        const bool hh = ske_intersectNearest(*G, horizontal, false, C, ph);
        if (hv || hh) {
            // If both lines meet the curve, the crossing nearer the cursor wins; it still has to
            // be within 3 pixels.
            P = hv && hh ? ske_nearerPoint(C, pv, ph) : hv ? pv : ph;
            if (P.GetDistance(C) < tol3) {
                PreselectPoint(P, 8, G->GetFlavor(), static_cast<int>(G->GetID()));
                return true;
            }
        }
    }
    // The last resort is the point on the curve that belongs to the cursor. Only when this fails
    // too does the method return false and let PreSelect go on with the other kinds.
    const double t = ske_paramFromPointOnGeom(*G, C, false);
    if (t < kNoParameter) {
        PreselectPoint(ske_pointFromParamOnGeom(*G, t, false), 7, G->GetFlavor(), static_cast<int>(G->GetID()));
        return true;
    }
    return false;
}

// Finds the one component under the cursor and keeps it in _preselection, in index form. Points
// are settled first, then vertices, then geometry, and dimensions only if nothing else was found.
// The done flag is set even when pre-selection is switched off.
void ske_SketchPDO::PreSelect(gdr_ASelector& S) {
    s_preselectDone = true;
    _preselected = false;
    _preselection.geomId = 0;
    if (!_preselectOn) return;
    S.SetTransform(&_xform, 1.0f, 1);
    if ((_pickFilter & kPoint) && PreselectPoints(S)) return;
    float best = FLT_MAX;
    g3d_Point last(FLT_MAX, FLT_MAX, FLT_MAX);
    const g3d_Point cursor = CursorOnPlane(S);
    if (_pickFilter & kVertex) {
        for (int i = _nmrVertices - 1; i >= 0; --i) {
            const Vertex& v = _vertexRecords[static_cast<std::size_t>(i)];
            // Flag 2 restricts the search to vertices whose first owner is not background.
            if ((_pickFlags & 2u) && v.kind != 1) continue;
            PointAlone(S, v.position);
            if (!Hit1(S)) continue;
            const ske_SkVertex* sv = _sketch->ConstGetVertex(v.id);
            // The live vertex gives its coordinates in double precision; the snapshot's
            // single-precision position stands in if the sketch no longer has the vertex.
            const gsl_Point p = sv ? sv->Coords() : Gsl(v.position);
            const float dist = std::hypot(v.position.X() - cursor.X(), v.position.Y() - cursor.Y());
            // The nearest vertex wins. Of several at the same position a background one (kind 2)
            // replaces the one found before, though its distance is no smaller.
            if (dist < best || (v.position == last && v.kind == 2)) {
                _preselection = Component{kVertex, i, p, 0};
                _preselected = true;
                best = dist;
                last = v.position;
            }
        }
    }
    const gsl_Point C = MapCursorToSketchGSL(S);
    if (_pickFilter & kGeometry) {
        for (int i = _nmrGeoms - 1; i >= 0; --i) {
            const Geom& r = _geomRecords[static_cast<std::size_t>(i)];
            if (!PassesGeomFilter(r, true)) continue;
            DrawGeomForTest(S, r);
            if (!Hit1(S)) continue;
            const bool spot = r.points.size() == 1;
            // A curve is taken only if no vertex was found, and the first one hit stays. A
            // single-point geometry overrides either and ends the search, which is why the loop
            // goes on after a curve was hit.
            if (!_preselected || spot) {
                _preselection = Component{kGeometry, i, C, 0};
                _preselected = true;
            }
            if (spot) break;
        }
    }
    if (_pickFilter & kDimension) {
        for (int i = _nmrDims - 1; i >= 0 && !_preselected; --i) {
            const ske_Dim* d = _sketch->GetDim(_dimRecords[static_cast<std::size_t>(i)].id);
            if (!d) continue;
            DrawDims(S, d);
            if (!Hit1(S)) continue;
            _preselection = Component{kDimension, i, C, 0};
            _preselected = true;
        }
    }
}

void ske_SketchPDO::AddChainHits(gru_HitList& hits, int record, const gsl_Point& c) {
    if (_chain && IsForegroundGeom(record)) {
        // Taking a chain empties the sketch's profile store: the one change picking makes.
        auto& sketch = const_cast<ske_Sketch&>(*_sketch);
        const cow_List<int> chain = sketch.ChainThroughGeom(_geomRecords[static_cast<std::size_t>(record)].id);
        // The chain comes back as entity ids, while these hits need record indices; members that
        // have no record in the snapshot are skipped.
        for (int k = 0; k < chain.Size(); ++k) {
            const int r = FindGeomRecord(chain.ConstGet(k));
            if (r >= 0) hits.Add(new Hit(Component{kGeometry, r, c, 0}, *this, true));
        }
        return;
    }
    hits.Add(new Hit(Component{kGeometry, record, c, 0}, *this, true));
}

// Adds index-form hits for each kind in the filter. A pre-selection of the kind being handled
// becomes the answer and ends the pick; otherwise the candidates of that kind are tested one by
// one and the next kind follows, so hits of several kinds can come together.
void ske_SketchPDO::Pick(gdr_ASelector& S, gru_HitList& hits) {
    S.SetTransform(&_xform, 1.0f, 1);
    const gsl_Point C = MapCursorToSketchGSL(S);
    g3d_Point last(FLT_MAX, FLT_MAX, FLT_MAX);
    const bool pre = _preselectOn && _preselected;
    if (_pickFilter & kVertex) {
        if (pre && _preselection.type == kVertex) {
            hits.Add(new Hit(_preselection, *this, true));
            return;
        }
        for (int i = _nmrVertices - 1; i >= 0; --i) {
            const Vertex& v = _vertexRecords[static_cast<std::size_t>(i)];
            if ((_pickFlags & 2u) && v.kind != 1) continue;
            PointAlone(S, v.position);
            if (!Hit1(S)) continue;
            // Unless duplicates are wanted, a vertex at the same position as the last one added is
            // left out. Only that last position is remembered, so coinciding vertices are caught
            // when no other hit comes between them.
            if (_pickDuplicates == 0 && v.position == last) continue;
            const ske_SkVertex* sv = _sketch->ConstGetVertex(v.id);
            hits.Add(new Hit(Component{kVertex, i, sv ? sv->Coords() : Gsl(v.position), 0}, *this, true));
            last = v.position;
        }
    }
    if (_pickFilter & kPoint) {
        bool pointHit = false;
        if (_preselectOn) {
            // PreSelect may replace _preselection here, so the geometry and dimension parts below
            // read the members again and do not use pre.
            if (!s_preselectDone) PreSelect(S);
            if (_preselected && _preselection.type == kPoint) {
                hits.Add(new Hit(_preselection, *this, true));
                return;
            }
        } else {
            for (int i = _nmrPoints - 1; i >= 1; --i) {
                const Point& r = _pointRecords[static_cast<std::size_t>(i)];
                PointAlone(S, r.position);
                if (!Hit1(S)) continue;
                // Set before the position test, so that a point skipped for lying on the last hit
                // still counts as found and prevents the free point below.
                pointHit = true;
                if (r.position == last) continue;
                hits.Add(new Hit(Component{kPoint, i, r.point, r.geomId}, *this, true));
                last = r.position;
            }
        }
        // With pre-selection on, getting here means that no point was pre-selected; with it off,
        // the free point is added only if no recorded point was hit. The cursor position is moved
        // to the grid when snapping is on.
        if (_preselectOn || !pointHit) {
            const gsl_Point p = _snapOn ? SnapToGrid(C, S, false) : C;
            hits.Add(new Hit(Component{kPoint, kFreePoint, p, 0}, *this, true));
        }
    }
    if (_pickFilter & kGeometry) {
        if (_preselectOn && _preselected && _preselection.type == kGeometry) {
            AddChainHits(hits, _preselection.index, C);
            return;
        }
        for (int i = _nmrGeoms - 1; i >= 0; --i) {
            const Geom& r = _geomRecords[static_cast<std::size_t>(i)];
            if (!PassesGeomFilter(r, false)) continue;
            DrawGeomForTest(S, r);
            if (Hit1(S)) AddChainHits(hits, i, C);
        }
    }
    if (_pickFilter & kDimension) {
        if (_preselectOn && _preselected && _preselection.type == kDimension) {
            hits.Add(new Hit(_preselection, *this, true));
            return;
        }
        for (int i = _nmrDims - 1; i >= 0; --i) {
            const ske_Dim* d = _sketch->GetDim(_dimRecords[static_cast<std::size_t>(i)].id);
            if (!d) continue;
            DrawDims(S, d);
            if (Hit1(S)) hits.Add(new Hit(Component{kDimension, i, C, 0}, *this, true));
        }
    }
}

// --- the selection list

const ske_SketchPDO::Component* ske_SketchPDO::GetSelection(int i) const {
    if (i < 0 || i >= _nmrSelected) return nullptr;
    return &_selection[static_cast<std::size_t>(i)];
}

// The storage is kept at full capacity, with _nmrSelected marking the part in use, so
// ClearSelection only resets the count. A full list doubles, 8 to 16, and is moved to new storage,
// which makes pointers obtained earlier from GetSelection invalid.
void ske_SketchPDO::AppendSelection(const Component& c) {
    if (_nmrSelected == _selectionCapacity) {
        std::vector<Component> grown(static_cast<std::size_t>(2 * _selectionCapacity));
        gru_Utils::AssertMem(grown.data());
        for (int i = 0; i < _nmrSelected; ++i) grown[static_cast<std::size_t>(i)] = _selection[static_cast<std::size_t>(i)];
        _selection.swap(grown);
        _selectionCapacity *= 2;
    }
    _selection[static_cast<std::size_t>(_nmrSelected++)] = c;
}

// Rebuilds the viewer's hits from the selection list in id form, the form in which Hit::Select
// stored them. With an empty selection the given list is left untouched.
void ske_SketchPDO::RepopulateHitlist(gru_HitList& hits) {
    if (_nmrSelected == 0) return;
    hits.Clear();
    hits.SelectAll();
    for (int i = 0; i < _nmrSelected; ++i) hits.Add(new Hit(_selection[static_cast<std::size_t>(i)], *this, false));
}

void ske_SketchPDO::RemoveSelection(gru_HitList& list, gru_HitList& other) {
    const int n = list.GetNumSelected();
    int r = 0;
    for (int i = 0; i < n; ++i) {
        // Each removal moves the later hits down by one, and r makes up for it: after the hit at 0
        // is removed, i = 1 reads position 0 again. The count n is therefore taken once, before
        // the loop.
        auto* h = dynamic_cast<Hit*>(list.GetHit(i - r));
        if (!h) continue;
        for (int k = 0; k < other.GetNumHits(); ++k) {
            const auto* o = dynamic_cast<const Hit*>(other.GetHit(k));
            if (!o) continue;
            // The index is compared as stored, so the two hits have to be in the same form, both
            // record indices or both ids, for a match to mean the same entity.
            if (o->GetComponent().type == h->GetComponent().type && o->GetComponent().index == h->GetComponent().index) {
                list.Remove(h);
                ++r;
                // h has left the list and must not be compared with the remaining hits.
                break;
            }
        }
    }
}

// --- hits

ske_SketchPDO::Hit::Hit(const Component& component, ske_SketchPDO& pdo, bool indexForm)
    : gru_HitList::Hit(0.0f), m_Component(component), m_Pdo(pdo), m_IndexForm(indexForm) {}

ske_SketchPDO::Hit::~Hit() = default;

// The copy keeps the form and refers to the same display object, which has to outlive its hits.
gru_HitList::Hit* ske_SketchPDO::Hit::Copy() const { return new Hit(m_Component, m_Pdo, m_IndexForm); }

// Common translation for Select, Highlight and HitDetected. An index is checked against the
// current record count, and an id is searched for in the snapshot. A free point has no record and
// gives -1.
int ske_SketchPDO::Hit::RecordIndex() const {
    const Component& c = m_Component;
    if (c.type == kPoint && c.index == kFreePoint) return -1;
    if (m_IndexForm) {
        const int n = c.type == kVertex ? m_Pdo._nmrVertices
                      : c.type == kGeometry ? m_Pdo._nmrGeoms
                      : c.type == kDimension ? m_Pdo._nmrDims
                      : c.type == kPoint ? m_Pdo._nmrPoints
                                         : 0;
        return c.index >= 0 && c.index < n ? c.index : -1;
    }
    switch (c.type) {
        case kVertex: return m_Pdo.FindVertexRecord(c.index);
        case kGeometry: return m_Pdo.FindGeomRecord(c.index);
        case kDimension: return m_Pdo.FindDimRecord(c.index);
        case kPoint: return m_Pdo.FindPointRecord(c.index);
        default: return -1;
    }
}

// Turns the record index into the entity id before storing it, since an id keeps its meaning when
// the records are rebuilt. For a geometry in record 3 with id 57, both the list entry and this hit
// end up with 57. A free point keeps its special index. Selecting again appends another entry.
void ske_SketchPDO::Hit::Select(int) {
    Component copy = m_Component;
    if (m_IndexForm) {
        const int i = RecordIndex();
        // For i = -1 this wraps to a huge number, so at may be used only in the branches after the
        // test for i < 0.
        const auto at = static_cast<std::size_t>(i);
        if (copy.type == kPoint && copy.index == kFreePoint) {
            // stays
        } else if (i < 0) {
            copy.index = -1;  // names nothing any more
        } else if (copy.type == kVertex) {
            copy.index = m_Pdo._vertexRecords[at].id;
        } else if (copy.type == kGeometry) {
            copy.index = m_Pdo._geomRecords[at].id;
        } else if (copy.type == kDimension) {
            copy.index = m_Pdo._dimRecords[at].id;
        } else if (copy.type == kPoint) {
            copy.index = m_Pdo._pointRecords[at].id;
        }
        // The flag and the index change together. If only one did, the next lookup would read an
        // id as a record index, or the reverse.
        m_IndexForm = false;
        m_Component.index = copy.index;
    }
    m_Pdo.AppendSelection(copy);
}

// Only marks the snapshot record, which the next drawing reads; a dimension marked this way is
// drawn red. A hit without a record changes nothing.
void ske_SketchPDO::Hit::Highlight(bool on, int) {
    const int i = RecordIndex();
    if (i < 0) return;
    const auto at = static_cast<std::size_t>(i);
    switch (m_Component.type) {
        case kVertex: m_Pdo._vertexRecords[at].selected = on; break;
        case kGeometry: m_Pdo._geomRecords[at].selected = on; break;
        case kDimension: m_Pdo._dimRecords[at].selected = on; break;
        case kPoint: m_Pdo._pointRecords[at].selected = on; break;
        default: break;
    }
}

// Answers from the stored pre-selection and does no test with the selector. The pre-selection is
// in index form, so an id-form hit is translated to its record before the comparison.
bool ske_SketchPDO::Hit::HitDetected(gdr_ASelector&) const {
    if (!m_Pdo._preselected || m_Pdo._preselection.type != m_Component.type) return false;
    const int i = RecordIndex();
    return i >= 0 && m_Pdo._preselection.index == i;
}
