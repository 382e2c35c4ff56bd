// The display object's snapshot, boxes, cursor mapping, grid snap and static drawing.
#include "ske/impl/ske_SketchPDO.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/gdr/gdr_Renderer.h"
#include "app/g3d/g3d_XFormStack.h"
#include "app/gru/gru_Utils.h"
#include "app/typ/typ_DebugFlags.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "ske/impl/ske_Dim.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_DimAng.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_Util.h"

namespace {

// Shared by every display object, not stored per sketch; a value of 1 makes SnapToGrid return the
// nearest node at whatever distance it lies.
int s_oldSnap = 0;
// Largest finite float, used by ResetBox as the starting bound that a smaller coordinate replaces.
constexpr float kBig = 3.4028235e38f;

// Reads the 16 doubles row by row, so element (1, 3) comes from a[7].
g3d_XForm ToXForm(const gsl_Matrix& m) {
    g3d_XForm x;
    const double* a = m.AsArray();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) x.SetM(r, c, a[r * 4 + c]);
    return x;
}

bool IsConstructionType(int t) {
    return t == CONSTRUCTION || t == TEMP_CONSTRUCTION || t == CENTERLINE_CONSTRUCTION;
}

}  // namespace

int ske_SketchPDO::getOldSnap() { return s_oldSnap; }
void ske_SketchPDO::setOldSnap(int snap) { s_oldSnap = snap; }

// Keeps a pointer to the sketch without taking ownership, so the sketch must outlive this object.
// The vertex and point vectors must have their full size before Load, because LoadVertices and
// LoadPoints write into them by index and enlarge them only when the stored capacity is too small.
ske_SketchPDO::ske_SketchPDO(const ske_Sketch& sketch, ske_SketchType type)
    : _sketch(&sketch), _cursorPoint(new gsl_Point(0.0, 0.0, 0.0)), _type(type) {
    _vertexRecords.resize(static_cast<std::size_t>(_vertexCapacity));
    gru_Utils::AssertMem(_vertexRecords.data());
    _pointRecords.resize(static_cast<std::size_t>(_pointCapacity));
    gru_Utils::AssertMem(_pointRecords.data());
    ResetBox();
    Load();
    _selection.resize(static_cast<std::size_t>(_selectionCapacity));
    gru_Utils::AssertMem(_selection.data());
}

ske_SketchPDO::~ske_SketchPDO() { delete _cursorPoint; }

// Linear search; the stored keys are cast to unsigned so that they compare with the PartInst value
// the callers pass.
bool ske_SketchPDO::Hidden(unsigned int featureId) const {
    for (int i = 0; i < _hiddenKeys.Size(); ++i)
        if (static_cast<unsigned int>(_hiddenKeys.ConstGet(i)) == featureId) return true;
    return false;
}

// Geometry without an edge descriptor cannot be matched to a hidden key and so counts as shown.
// The size test skips the search when nothing is hidden.
bool ske_SketchPDO::IsShownGeom(const ske_Geom& geom) const {
    const geu_EdgeDescriptor* d = geom.EdgeDescriptor();
    return !d || _hiddenKeys.Size() == 0 || !Hidden(d->PartInst());
}

bool ske_SketchPDO::IsShownVertex(const ske_SkVertex& vertex) const {
    const geu_VtxDescriptor* d = vertex._vtx_descriptor;
    return !d || _hiddenKeys.Size() == 0 || !Hidden(d->PartInst());
}

// Rebuilds every record from the sketch, so record indices and the selected flags from before the
// call no longer hold. ComputeBox reads the geometry and dimension records and must come after
// both are loaded.
void ske_SketchPDO::Load() {
    LoadGeoms();
    LoadDims();
    LoadVertices();
    LoadPoints();
    // The display transform first: the plane follows the sketch's current placement at every load.
    _xform = ToXForm(*_sketch->RigidTransform());
    SetPlane();
    ComputeBox();
    _preselected = false;
}

// The sketch returns parallel arrays with the points of all geometries packed into one run.
// ends[i] is the index just past the last point of geometry i, counted in points, not doubles.
// With ends {2, 5}, the second geometry owns points 2 to 4, which are reals[6] to reals[14].
void ske_SketchPDO::LoadGeoms() {
    _geomRecords.clear();
    int n = 0;
    ske_Geom** geoms = nullptr;
    int *ids = nullptr, *colours = nullptr, *types = nullptr, *ends = nullptr;
    double* reals = nullptr;
    _sketch->GetGeomDisplayData(n, geoms, ids, colours, types, ends, reals);
    _geomRecords.reserve(static_cast<std::size_t>(n));
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const int end = ends[i];
        if (IsShownGeom(*geoms[i])) {
            Geom g;
            g.geometry = geoms[i];
            g.id = ids[i];
            g.colour = colours[i];
            g.drawType = types[i];
            g.points.reserve(static_cast<std::size_t>(end - start));
            for (int k = start; k < end; ++k)
                g.points.emplace_back(float(reals[3 * k]), float(reals[3 * k + 1]), float(reals[3 * k + 2]));
            _geomRecords.push_back(std::move(g));
        }
        // Must advance for hidden geometry too, or the next shown one would also pick up the
        // hidden one's points.
        start = end;
    }
    // The arrays belong to this method once filled. Deleting geoms frees just the array of
    // pointers; the ske_Geom objects stay with the sketch, and the records go on pointing to them.
    if (n > 0) {
        delete[] geoms;
        delete[] ids;
        delete[] colours;
        delete[] types;
        delete[] ends;
        delete[] reals;
    }
    // Counts the shown records, so it can be smaller than n and cannot be used to index the
    // sketch's own geometry.
    _nmrGeoms = static_cast<int>(_geomRecords.size());
}

// Makes one record per drawable dimension. All of them get a text point, angle, id and colour;
// angular ones also get the polyline of their arc.
void ske_SketchPDO::LoadDims() {
    _dimRecords.clear();
    const double grid = _sketch->GetGridSize();
    std::vector<double> buffer;
    for (int i = 0; i < _sketch->NmrDimensions(); ++i) {
        const ske_Dim* d = _sketch->DimAt(i);
        if (!d || d->GetDrawType() == DOOMED_DIM) continue;
        // An exact type match, which is what makes the static_cast below valid.
        const bool angular = d->DynTypeId() == ske_DimAng::TypeId();
        // Left out before its dimension line or arc is asked for.
        if (angular && !d->OK()) continue;
        Dim r;
        gsl_Point a, b, t;
        int align = 0;
        // Just the text point t is kept; a, b and align are there because the call fills them.
        d->GetDimensionLine(grid, a, b, t, align);
        r.textPoint = g3d_Point(float(t.X()), float(t.Y()), float(t.Z()));
        r.textAngle = d->TextAngle();
        r.id = static_cast<int>(d->GetID());
        r.colour = d->GetColor();
        if (angular) {
            const auto* ang = static_cast<const ske_DimAng*>(d);
            // Three doubles per point, with room for at least one point even if the arc reports
            // none. The buffer is reused from one dimension to the next.
            buffer.assign(3 * static_cast<std::size_t>(std::max(ang->Arc().MaxPolylinePoints(), 1)), 0.0);
            // The result counts doubles, not points: 12 gives k = 0, 3, 6 and 9, so four points.
            // The k + 2 bound drops an incomplete last triple.
            const int reals = ang->ArcPolyline(buffer.data());
            for (int k = 0; k + 2 < reals; k += 3)
                r.points.emplace_back(float(buffer[k]), float(buffer[k + 1]), float(buffer[k + 2]));
        }
        _dimRecords.push_back(std::move(r));
    }
    _nmrDims = static_cast<int>(_dimRecords.size());
}

// Fills the front of a vector that is kept at its full capacity; only the first _nmrVertices slots
// are valid. Growth at least doubles: a capacity of 100 becomes 200 when 120 are needed, and 350
// when 350 are needed.
void ske_SketchPDO::LoadVertices() {
    const int needed = _sketch->NmrVisibleVertices();
    if (_vertexCapacity < needed) {
        _vertexCapacity = std::max(2 * _vertexCapacity, needed);
        _vertexRecords.assign(static_cast<std::size_t>(_vertexCapacity), Vertex{});
        gru_Utils::AssertMem(_vertexRecords.data());
    }
    _nmrVertices = 0;
    // The capacity test is needed as well, since the walk covers all vertices while the capacity
    // was checked against the visible count.
    for (int i = 0; i < _sketch->NmrVertices() && _nmrVertices < _vertexCapacity; ++i) {
        const ske_SkVertex* v = _sketch->VertexAt(i);
        // A null vertex ends the walk instead of being skipped.
        if (!v) break;
        if (v->GetDrawType() == DOOMED_VERTEX) continue;
        const ske_Geom* owner = v->Owner(1);
        if (owner && owner->GetDrawType() == TEMP_CONSTRUCTION) continue;
        // A vertex is dropped if it is hidden itself or if its first owner is hidden.
        if (!IsShownVertex(*v) || (owner && !IsShownGeom(*owner))) continue;
        Vertex& r = _vertexRecords[static_cast<std::size_t>(_nmrVertices++)];
        const gsl_Point& p = v->Coords();
        r.position = g3d_Point(float(p.X()), float(p.Y()), float(p.Z()));
        r.id = static_cast<int>(v->GetID());
        // Kind 2 marks a vertex whose first owner is background geometry; a vertex with no owner
        // gets 1. DraftVertices filters on this.
        r.kind = owner && owner->GetDrawType() == BACKGROUND ? 2 : 1;
        r.selected = false;
    }
}

// Slot 0 is reserved for the sketch origin, hence the extra one in the needed count. The sketch
// numbers its interesting points from 1, but skipped points leave no gap, so a record's index can
// be lower than the sketch's number for the point.
void ske_SketchPDO::LoadPoints() {
    const int needed = _sketch->NmrInterestingPoints() + 1;
    if (_pointCapacity < needed) {
        _pointCapacity = std::max(2 * _pointCapacity, needed);
        _pointRecords.assign(static_cast<std::size_t>(_pointCapacity), Point{});
        gru_Utils::AssertMem(_pointRecords.data());
    }
    _pointRecords[0] = Point{};
    _pointRecords[0].point = gsl_Point(0.0, 0.0, 0.0);
    _pointRecords[0].position = g3d_Point(0, 0, 0);
    _nmrPoints = 1;
    for (int i = 1; i <= _sketch->NmrInterestingPoints(); ++i) {
        gsl_Point p, second;
        int kind = 0, id = 0;
        ske_Geom *a = nullptr, *b = nullptr;
        if (!_sketch->GetInterestingPoint(i, p, kind, second, id, a, b)) continue;
        if ((a && !IsShownGeom(*a)) || (b && !IsShownGeom(*b))) continue;
        // Dropped only when both geometries are temporary constructions; a point between one of
        // them and ordinary geometry stays and takes its flavour from the temporary one below.
        if (a && b && a->GetDrawType() == TEMP_CONSTRUCTION && b->GetDrawType() == TEMP_CONSTRUCTION) continue;
        Point& r = _pointRecords[static_cast<std::size_t>(_nmrPoints++)];
        // Slots are reused between loads, and second and flavour are set only in some cases, so
        // old values must be cleared first.
        r = Point{};
        r.position = g3d_Point(float(p.X()), float(p.Y()), float(p.Z()));
        r.point = p;
        r.id = id;
        r.kind = kind;
        if (kind == EXTENSION_POINT || kind == 4)
            r.second = g3d_Point(float(second.X()), float(second.Y()), float(second.Z()));
        r.geomId = a ? static_cast<int>(a->GetID()) : 0;
        if (a && a->GetDrawType() == TEMP_CONSTRUCTION)
            r.flavour = a->GetFlavor();
        else if (b && b->GetDrawType() == TEMP_CONSTRUCTION)
            r.flavour = b->GetFlavor();
    }
}

// The plane passes through the translation column of the sketch's placement, with the placement's
// Z axis as normal. It is therefore in the space the sketch is placed in, not in sketch
// coordinates.
void ske_SketchPDO::SetPlane() {
    const gsl_Matrix& m = *_sketch->RigidTransform();
    gsl_Vector n = m.NewZAxis();
    const g3d_Vector normal(float(n.GetX()), float(n.GetY()), float(n.GetZ()));
    _plane = g3d_Plane(g3d_Point(float(m.Get(0, 3)), float(m.Get(1, 3)), float(m.Get(2, 3))), normal);
}

// An inverted box, in the order min X, min Y, max X, max Y. The first point added sets all four
// bounds: (2, 3) gives {2, 3, 2, 3}.
void ske_SketchPDO::ResetBox() {
    _box[0] = _box[1] = kBig;
    _box[2] = _box[3] = -kBig;
}

// Const although it writes _box, which therefore has to be mutable. Z is ignored because the box
// lies in the sketch plane.
void ske_SketchPDO::ExtendBox(const g3d_Point& p) const {
    _box[0] = std::min(_box[0], p.X());
    _box[1] = std::min(_box[1], p.Y());
    _box[2] = std::max(_box[2], p.X());
    _box[3] = std::max(_box[3], p.Y());
}

// Computes the box in sketch coordinates from the loaded records, then adjusts it for three cases:
// some extent, a single point, or nothing at all. GetBBox later places it in space.
void ske_SketchPDO::ComputeBox() {
    ResetBox();
    for (const Geom& g : _geomRecords) {
        // A straight construction with two points does not widen the box, but a construction with
        // more points does.
        if (IsConstructionType(g.drawType) && g.points.size() == 2) continue;
        // Asks the geometry itself for its type, not the copy in the record.
        if (g.geometry->GetDrawType() == BACKGROUND) continue;
        for (const g3d_Point& p : g.points) ExtendBox(p);
    }
    if (_sketch->GetDisplayDimensions())
        for (const Dim& d : _dimRecords) {
            ExtendBox(d.textPoint);
            for (const g3d_Point& p : d.points) ExtendBox(p);
        }
    const float s6 = float(_sketch->GetSheetSize() / 6.0);
    const bool v101 = _sketch->GetViewType() == 101;
    const bool baseEmpty = _sketch->GetBaseBBox().IsEmpty();
    const bool extentX = _box[2] > _box[0], extentY = _box[3] > _box[1];
    // For view type 101 the X range is stretched to reach 0: 5..8 becomes 0..8, and -8..-5 becomes
    // -8..0. A range that already spans 0 is unchanged.
    if (extentX || extentY) {
        if (v101) {
            if (_box[0] >= 0.0f)
                _box[0] = 0.0f;
            else if (_box[2] < 0.0f)
                _box[2] = 0.0f;
        }
    } else if (_box[2] == _box[0] && _box[3] == _box[1]) {
        // All points coincide. For view type 101 the box runs from the point to X = 0, so a point
        // at X = -4 gives -4..0.
        if (v101) {
            if (_box[0] < 0.0f)
                _box[2] = 0.0f;
            else
                _box[0] = 0.0f;
        } else if (baseEmpty) {
            // Gives a lone point a visible surrounding: with a sheet size of 60, the point (1, 1)
            // yields -9..11 in both directions.
            _box[0] -= s6;
            _box[1] -= s6;
            _box[2] += s6;
            _box[3] += s6;
        }
    } else if (baseEmpty) {
        // Nothing extended the box, so it still holds the inverted bounds and all four must be set
        // outright. A sheet size of 60 gives X 0..20 with no height for view type 101, otherwise
        // -10..10 both ways.
        if (v101) {
            _box[0] = 0.0f;
            _box[2] = 2.0f * s6;
            _box[1] = _box[3] = 0.0f;
        } else {
            _box[0] = _box[1] = -s6;
            _box[2] = _box[3] = s6;
        }
    }
}

// With dimensions on display the box grows by 5 percent about its centre, so 0..100 becomes
// -2.5..102.5. The result is transformed by the sketch's placement.
gsl_BBox ske_SketchPDO::GetBBox() const {
    gsl_Point lo(_box[0], _box[1], 0.0), hi(_box[2], _box[3], 0.0);
    if (_nmrDims > 0 && _sketch->GetDisplayDimensions()) {
        const gsl_Point c((lo.X() + hi.X()) / 2, (lo.Y() + hi.Y()) / 2, 0.0);
        lo = gsl_Point(c.X() + 1.05 * (lo.X() - c.X()), c.Y() + 1.05 * (lo.Y() - c.Y()), 0.0);
        hi = gsl_Point(c.X() + 1.05 * (hi.X() - c.X()), c.Y() + 1.05 * (hi.Y() - c.Y()), 0.0);
    }
    return gsl_BBox(lo, hi).Transform(*_sketch->RigidTransform());
}

// Starts from bounds based on the sheet size and only grows, unlike ComputeBox, which starts
// empty. It also counts background geometry and dimension text whether or not dimensions are
// displayed. The two rows of box are the transformed low and high corners.
void ske_SketchPDO::GetObsoleteBBox(float box[2][3]) const {
    const double s6 = _sketch->GetSheetSize() / 6.0;
    double lo[3] = {-s6, -s6, 0.0}, hi[3] = {s6, s6, 0.0};
    if (_sketch->GetViewType() == 101) lo[0] = s6;
    const auto grow = [&](const g3d_Point& p) {
        const double v[3] = {p.X(), p.Y(), p.Z()};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    };
    for (const Geom& g : _geomRecords) {
        if ((g.drawType == CONSTRUCTION || g.drawType == CENTERLINE_CONSTRUCTION) && g.points.size() == 2) continue;
        for (const g3d_Point& p : g.points) grow(p);
    }
    for (const Dim& d : _dimRecords) grow(d.textPoint);
    const gsl_Matrix& m = *_sketch->RigidTransform();
    const gsl_Point a = m.Transform(gsl_Point(lo[0], lo[1], lo[2]));
    const gsl_Point b = m.Transform(gsl_Point(hi[0], hi[1], hi[2]));
    for (int k = 0; k < 3; ++k) {
        box[0][k] = float(a[k]);
        box[1][k] = float(b[k]);
    }
}

// Returns an index into the records, valid until the next Load, or -1 if the id has no record, for
// example because its geometry is hidden.
int ske_SketchPDO::FindGeomRecord(int id) const {
    for (int i = 0; i < _nmrGeoms; ++i)
        if (_geomRecords[static_cast<std::size_t>(i)].id == id) return i;
    return -1;
}
int ske_SketchPDO::FindVertexRecord(int id) const {
    // Bounded by the count, not the vector's size, since slots past it hold blank or outdated
    // records.
    for (int i = 0; i < _nmrVertices; ++i)
        if (_vertexRecords[static_cast<std::size_t>(i)].id == id) return i;
    return -1;
}
int ske_SketchPDO::FindPointRecord(int id) const {
    for (int i = 0; i < _nmrPoints; ++i)
        if (_pointRecords[static_cast<std::size_t>(i)].id == id) return i;
    return -1;
}
int ske_SketchPDO::FindDimRecord(int id) const {
    for (int i = 0; i < _nmrDims; ++i)
        if (_dimRecords[static_cast<std::size_t>(i)].id == id) return i;
    return -1;
}
// Accepts the -1 of a failed FindGeomRecord and answers false.
bool ske_SketchPDO::IsForegroundGeom(int i) const {
    return i >= 0 && i < _nmrGeoms && _geomRecords[static_cast<std::size_t>(i)].drawType == FOREGROUND;
}

// --- the cursor on the sketch plane

bool ske_SketchPDO::PlanePoint(const gdr_Renderer& renderer, const g3d_Point& window, gsl_Point& out) const {
    // Intersects the view ray through a window point with the sketch plane. On failure out is left
    // untouched; on success it is still in the plane's space, not in sketch coordinates.
    g3d_Point p;
    if (!_plane.Project(renderer.GetRay(window), p)) return false;
    out = gsl_Point(p.X(), p.Y(), p.Z());
    return true;
}

// Gives (0, 0, 0) when the cursor's ray yields no point on the plane, so callers receive no
// separate failure signal.
gsl_Point ske_SketchPDO::MapCursorToSketchGSL(const gdr_Renderer& renderer) const {
    gsl_Point p(0.0, 0.0, 0.0);
    if (!PlanePoint(renderer, _cursor, p)) return p;
    return _sketch->InverseTransform()->Transform(p);
}

// The cursor in sketch coordinates in single precision: the pre-selection distances compare it
// with the records, which are in sketch coordinates.
g3d_Point ske_SketchPDO::CursorOnPlane(const gdr_Renderer& renderer) const {
    const gsl_Point p = MapCursorToSketchGSL(renderer);
    return {float(p.X()), float(p.Y()), float(p.Z())};
}

// Projects the cursor and a window point n further along X, and measures the distance between them
// on the plane. The result depends on the view and the cursor position, so it must be computed
// afresh when either changes. It is 0 if either projection fails.
float ske_SketchPDO::PixelsToLength(const gdr_Renderer& renderer, float n) const {
    gsl_Point a, b;
    const g3d_Point moved(_cursor.X() + n, _cursor.Y(), _cursor.Z(), _cursor.W());
    if (!PlanePoint(renderer, _cursor, a) || !PlanePoint(renderer, moved, b)) return 0.0f;
    return float(a.GetDistance(b));
}

// Takes and returns sketch coordinates. The nearest node is found in the grid's own frame and
// carried back before it is compared with p.
gsl_Point ske_SketchPDO::SnapToGrid(const gsl_Point& p, const gdr_Renderer& renderer, bool force) const {
    const double g = _sketch->GetGridSize();
    // Written as a negated test so that a NaN grid size also returns the point unchanged; it also
    // keeps the divisions below away from zero.
    if (!(g >= ske_Util::Tol()) || !std::isfinite(g)) return p;
    const bool gridXf = _sketch->HasGridTransform();
    gsl_Point q = gridXf ? _sketch->Grid2SketchTransform().Transform(p) : p;
    // Rounds to the nearest multiple of g, with halves going up. For g = 5, 7 gives floor(9.5 / 5)
    // = 1 and so 5, while 7.5 gives 10 and -7.5 gives -5.
    gsl_Point node(g * std::floor((q.X() + g / 2) / g), g * std::floor((q.Y() + g / 2) / g), 0.0);
    if (gridXf) {
        node = _sketch->Grid2SketchTransform().InverseRigidTransform().Transform(node);
    }
    if (force || s_oldSnap == 1) return node;
    // Three pixels expressed as a length, tested separately in X and Y. If the projection fails
    // the tolerance is 0, the strict comparisons cannot hold, and the point stays where it is.
    const double tol3 = PixelsToLength(renderer, 3.0f);
    if (std::fabs(p.X() - node.X()) < tol3 && std::fabs(p.Y() - node.Y()) < tol3) return node;
    return p;
}

// Indices without a case of their own, including 0 and 6, come out white.
void ske_SketchPDO::ColorFromIndex(g3d_Color& color, int index) {
    switch (index) {
        case 1: color.Set(1, 1, 0, 1); break;
        case 2: color.Set(0, 1, 1, 1); break;
        case 3: color.Set(1, 0, 1, 1); break;
        case 4: color.Set(0, 1, 0, 1); break;
        case 5: color.Set(0, 0, 1, 1); break;
        case 7: color.Set(1, 0, 0, 1); break;
        default: color.Set(1, 1, 1, 1); break;
    }
}

// --- the static drawing

void ske_SketchPDO::Draft(gdr_Renderer& renderer) const {
    // The earlier mode is kept so that it can be put back at the end.
    const int previous = renderer.SetDraftMode(1);
    // The records are in sketch coordinates, so this transform has to be in force for all that
    // follows. DraftGrid may replace it and sets it again before returning.
    renderer.SetTransform(&_xform, 1.0f, 1);
    renderer.SetColor(g3d_Color(0.0f, 0.5f, 1.0f, 1.0f));
    DraftGrid(renderer);
    renderer.SetColor(g3d_Color(1, 1, 1, 1));
    if (_type != kPlain) DraftVertices(renderer);
    DraftGeoms(renderer);
    DrawDims(renderer);
    if (typ_DebugFlags::GetDebugFlags(779) >= 3) DraftIds(renderer);
    renderer.SetFont(kSketchFont);
    renderer.SetDraftMode(previous);
}

// Draws a square grid centred on the origin, then the two axes. When the grid size is unusable or
// too fine, just the axes are drawn.
void ske_SketchPDO::DraftGrid(gdr_Renderer& renderer) const {
    if (!_sketch->GetGridDisplayOn()) return;
    const double g = _sketch->GetGridSize(), S = _sketch->GetSheetSize();
    // At least 1, because the walk below takes a remainder by f.
    long long f = std::max(1, _sketch->GetGridFrequency());
    // A grid size that is not a positive finite number, or one so fine against the sheet that
    // the walk would visit more positions than any display can show, draws the axes alone.
    const bool walk = std::isfinite(g) && g > 0.0 && std::isfinite(S) && S > 0.0 &&
                      (S / g) + 1.0 <= kMaxGridPositions;
    // Half the sheet rounded to a whole number of cells: S = 100 and g = 7 give floor(53.5 / 7) =
    // 7 cells, so E = 49. Without a walk the axes reach half the sheet, or have no length if its
    // size is not finite.
    double E = walk ? g * std::floor((S / 2 + g / 2) / g) : (std::isfinite(S) ? std::fabs(S) / 2 : 0.0);
    // Thins out a very fine grid tenfold; for a sheet of 100 this applies below a grid size of
    // 0.005.
    if (walk && g / (S / 2) < 0.0001) f *= 10;
    const bool gridXf = _sketch->HasGridTransform();
    // Declared outside the if so that the transform whose address goes to the renderer stays alive
    // until it is replaced at the end.
    g3d_XFormStack stack(2);
    if (gridXf) {
        stack.Reset(_xform);
        // As in SnapToGrid, Grid2SketchTransform takes sketch points into the grid's frame, so its
        // inverse is what places grid lines in the sketch.
        stack.Push(ToXForm(_sketch->Grid2SketchTransform().InverseRigidTransform()));
        renderer.SetTransform(&stack.Top(), 1.0f, 1);
    }
    const float e = float(E);
    if (walk) {
        renderer.SetLineStyle(2);
        renderer.BeginPrimitive(1);
        // Number of the first line counted from the origin, -7 in the example above. With f = 5
        // only lines -5 and 5 are drawn, so the spacing stays centred on the axes.
        long long i = -static_cast<long long>(std::floor(E / g + 0.5));
        for (long long k = 0;; ++k, ++i) {
            // Multiplied out from k instead of summed, so rounding errors do not build up across
            // the sheet.
            const double x = -E + double(k) * g;
            // The tolerance keeps the last line, at x = E, from being lost to rounding.
            if (!(x < E + ske_Util::Tol())) break;
            if (i != 0 && i % f == 0) {
                const float fx = float(x);
                renderer.AddVertex(g3d_Point(fx, -e, 0));
                renderer.AddVertex(g3d_Point(fx, e, 0));
                renderer.AddVertex(g3d_Point(-e, fx, 0));
                renderer.AddVertex(g3d_Point(e, fx, 0));
            }
        }
        renderer.EndPrimitive(0);
    }
    renderer.SetLineStyle(3);
    renderer.BeginPrimitive(1);
    renderer.AddVertex(g3d_Point(0, -e, 0));
    renderer.AddVertex(g3d_Point(0, e, 0));
    renderer.AddVertex(g3d_Point(-e, 0, 0));
    renderer.AddVertex(g3d_Point(e, 0, 0));
    renderer.EndPrimitive(0);
    renderer.SetTransform(&_xform, 1.0f, 1);
    renderer.SetLineStyle(0);
}

namespace ske_pdo_detail {
// Has external linkage, unlike s_oldSnap, so another source file can declare and set it. It
// changes which markers DraftVertices uses.
bool s_vertexPick = false;
}

void ske_SketchPDO::DraftVertices(gdr_Renderer& renderer) const {
    const g3d_Color background = renderer.GetBackgroundColor();
    const g3d_Color normal = g3d_Color(1, 1, 1, 1).GetContrastingColor(background);
    const g3d_Color selected = g3d_Color(1, 0, 0, 1).GetContrastingColor(background);
    const bool vertexPick = ske_pdo_detail::s_vertexPick;
    for (int i = 0; i < _nmrVertices; ++i) {
        const Vertex& v = _vertexRecords[static_cast<std::size_t>(i)];
        // This flag bit limits drawing to kind 1, which leaves out vertices owned by background
        // geometry.
        if ((_pickFlags & 2u) && v.kind != 1) continue;
        renderer.SetColor(v.selected ? selected : normal);
        renderer.SetLineWidth(1.5f, 0);
        if (v.selected && vertexPick) {
            renderer.DrawMarker(g3d_Marker(1), v.position, 9);
            renderer.SetLineWidth(2.5f, 0);
            renderer.DrawMarker(g3d_Marker(5), v.position, 9);
        } else {
            renderer.DrawMarker(g3d_Marker(vertexPick ? 5 : 4), v.position, 9);
        }
    }
    // From here on, only the marks for a failed profile: the open ends of its unclosed profiles
    // and the recorded profile points.
    if (!_sketch->GetProfileFailure()) return;
    renderer.SetColor(selected);
    renderer.SetLineWidth(6.0f, 0);
    for (int p = 1; p <= _sketch->NmrProfiles(); ++p) {
        if (_sketch->IsProfileClosed(p)) continue;
        for (const bool atEnd : {false, true}) {
            const int r = FindVertexRecord(_sketch->GetProfileOpenEnd(p, atEnd));
            // An open end can lack a record, because LoadVertices filters vertices; it then gets
            // no mark.
            if (r >= 0) renderer.DrawMarker(g3d_Marker(9), _vertexRecords[static_cast<std::size_t>(r)].position, 9);
        }
    }
    // Starts at 1 to pass over the origin that LoadPoints puts in slot 0.
    for (int i = 1; i < _nmrPoints; ++i)
        if (_pointRecords[static_cast<std::size_t>(i)].kind == PROFILE_POINT)
            renderer.DrawMarker(g3d_Marker(4), _pointRecords[static_cast<std::size_t>(i)].position, 9);
}

// Draws the geometry records with line style and parameter at 0 as the base state; a record that
// changes them must set styled so that they are reset before the next one.
void ske_SketchPDO::DraftGeoms(gdr_Renderer& renderer) const {
    renderer.SetLineStyle(0);
    renderer.SetLineParameter(0.0f);
    const bool constructions = _sketch->GetConstructionsDisplayOn();
    for (const Geom& g : _geomRecords) {
        if (g.drawType == TEMP_CONSTRUCTION) continue;
        // Background geometry appears only while it is selected.
        if (g.drawType == BACKGROUND && !g.selected) continue;
        bool styled = false;
        if (g.drawType == CONSTRUCTION) {
            if (!constructions) continue;
            renderer.SetLineStyle(1);
            styled = true;
        } else if (g.drawType == CENTERLINE_CONSTRUCTION) {
            if (!constructions) continue;
            renderer.SetLineStyle(3);
            renderer.SetLineParameter(0.5f);
            styled = true;
        }
        g3d_Color c;
        // Comes after the construction branches on purpose: a plain sketch overrides their line
        // style and uses red whatever the selection or colour index.
        if (_type == kPlain) {
            c.Set(1, 0, 0, 1);
            renderer.SetLineStyle(2);
            styled = true;
        } else if (g.selected) {
            c.Set(1, 0, 0, 1);
        } else {
            ColorFromIndex(c, g.colour);
        }
        renderer.SetColor(c);
        // A single point cannot form a line, so it is drawn as a marker; a record without points
        // draws nothing.
        if (g.points.size() == 1) {
            renderer.SetLineWidth(7.0f, 0);
            renderer.DrawMarker(g3d_Marker(8), g.points[0], 9);
        } else if (!g.points.empty()) {
            renderer.DrawPoints(3, static_cast<int>(g.points.size()), g.points.data(), 0, 0);
        }
        if (styled) {
            renderer.SetLineStyle(0);
            renderer.SetLineParameter(0.0f);
        }
    }
}
