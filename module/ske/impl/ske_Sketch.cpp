// The old sketch object: construction, the undo copy, assignment, settings, counts, the time
// stamp and the display data. Tables, ids and lookups: ske_SketchTables.cpp.
#include "ske/impl/ske_Sketch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/ddb/DDB_DeepCopy.h"
#include "app/omi/omi_Utils.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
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
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_Nurbs.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_SketchPDO.h"
#include "ske/impl/ske_Spline.h"
#include "ske/impl/ske_Spot.h"
#include "ske/impl/ske_Util.h"

namespace {

constexpr int kDebugFlag = 779;
// Messages appear only from level 2 of the flag upwards; level 1 stays silent here.
bool Debugging() { return typ_DebugFlags::GetDebugFlags(kDebugFlag) >= 2; }

// A new geometry of the same kind as g (the copy constructor of its kind); null for a kind this
// sketch does not build.
template <class Kind>
bool IsKind(const ske_Geom& g) {
    // The type ids must be equal, so an object of a class derived from Kind does not match. This
    // keeps the copies and assignments below from cutting such an object down to its base part.
    return g.DynTypeId() == Kind::TypeId();
}

// The casts check nothing at run time, so the caller must first have established that both objects
// are of this Kind.
template <class Kind>
void Assign(ske_Geom& target, const ske_Geom& source) {
    static_cast<Kind&>(target) = static_cast<const Kind&>(source);
}

// The caller owns the new object. The undo constructor skips a geometry that gives null and closes
// the gap, which shifts later table positions, and assignment pairs entities by position. A new
// geometry kind therefore needs a branch here and in AssignOfKind.
ske_Geom* CopyOfKind(const ske_Geom& g) {
    if (IsKind<ske_Line>(g)) return new ske_Line(static_cast<const ske_Line&>(g));
    if (IsKind<ske_Arc>(g)) return new ske_Arc(static_cast<const ske_Arc&>(g));
    if (IsKind<ske_Blend>(g)) return new ske_Blend(static_cast<const ske_Blend&>(g));
    if (IsKind<ske_Circle>(g)) return new ske_Circle(static_cast<const ske_Circle&>(g));
    if (IsKind<ske_Spot>(g)) return new ske_Spot(static_cast<const ske_Spot&>(g));
    if (IsKind<ske_Ellipse>(g)) return new ske_Ellipse(static_cast<const ske_Ellipse&>(g));
    if (IsKind<ske_Spline>(g)) return new ske_Spline(static_cast<const ske_Spline&>(g));
    if (IsKind<ske_Nurbs>(g)) return new ske_Nurbs(static_cast<const ske_Nurbs&>(g));
    return nullptr;
}

// Assigns through the assignment of the kind; false when the kinds differ or are unknown.
bool AssignOfKind(ske_Geom& target, const ske_Geom& source) {
    // The branches below test only the source, so this comparison is what makes the cast of the
    // target valid too.
    if (target.DynTypeId() != source.DynTypeId()) return false;
    if (IsKind<ske_Line>(source))
        Assign<ske_Line>(target, source);
    else if (IsKind<ske_Arc>(source))
        Assign<ske_Arc>(target, source);
    else if (IsKind<ske_Blend>(source))
        Assign<ske_Blend>(target, source);
    else if (IsKind<ske_Circle>(source))
        Assign<ske_Circle>(target, source);
    else if (IsKind<ske_Spot>(source))
        Assign<ske_Spot>(target, source);
    else if (IsKind<ske_Ellipse>(source))
        Assign<ske_Ellipse>(target, source);
    else if (IsKind<ske_Spline>(source))
        Assign<ske_Spline>(target, source);
    else if (IsKind<ske_Nurbs>(source))
        Assign<ske_Nurbs>(target, source);
    else
        return false;
    return true;
}

template <class D>
bool IsDimKind(const ske_Dim& d) {
    return d.DynTypeId() == D::TypeId();
}

// The dimension kinds work as the geometry kinds do: the caller owns the result, and null makes
// the undo constructor leave the dimension out.
ske_Dim* CopyOfKind(const ske_Dim& d) {
    if (IsDimKind<ske_DimHor>(d)) return new ske_DimHor(static_cast<const ske_DimHor&>(d));
    if (IsDimKind<ske_DimVer>(d)) return new ske_DimVer(static_cast<const ske_DimVer&>(d));
    if (IsDimKind<ske_DimObl>(d)) return new ske_DimObl(static_cast<const ske_DimObl&>(d));
    if (IsDimKind<ske_DimAng>(d)) return new ske_DimAng(static_cast<const ske_DimAng&>(d));
    if (IsDimKind<ske_DimRad>(d)) return new ske_DimRad(static_cast<const ske_DimRad&>(d));
    return nullptr;
}

template <class D>
void AssignDim(ske_Dim& target, const ske_Dim& source) {
    static_cast<D&>(target) = static_cast<const D&>(source);
}

// Dimensions are paired by position like geometry, and false makes operator= stop where it is.
bool AssignOfKind(ske_Dim& target, const ske_Dim& source) {
    if (target.DynTypeId() != source.DynTypeId()) return false;
    if (IsDimKind<ske_DimHor>(source))
        AssignDim<ske_DimHor>(target, source);
    else if (IsDimKind<ske_DimVer>(source))
        AssignDim<ske_DimVer>(target, source);
    else if (IsDimKind<ske_DimObl>(source))
        AssignDim<ske_DimObl>(target, source);
    else if (IsDimKind<ske_DimAng>(source))
        AssignDim<ske_DimAng>(target, source);
    else if (IsDimKind<ske_DimRad>(source))
        AssignDim<ske_DimRad>(target, source);
    else
        return false;
    return true;
}

}  // namespace

// The tables must exist before SetSheetGridSize runs, because that call recalculates the
// interesting points and dimensions. It also replaces a negative grid size, which the initialiser
// has stored as given.
ske_Sketch::ske_Sketch(const gsl_Matrix* transform, double sheetSize, double gridSize)
    : _grid_size(gridSize), _sheet_size(sheetSize) {
    InitTables(transform);
    SetSheetGridSize(sheetSize, gridSize);
}

// The capacities are copied, so the new tables hold all of the source's entities without growing.
// The entity counts are not: they start at 0 and rise with each entity that was really copied.
// Other fields missing from the list keep their defaults, so the copy has interesting point mode
// 0, no group, no profiles and no undo copy of its own.
ske_Sketch::ske_Sketch(const ske_Sketch& source, unsigned int)
    : gml_BaseSketch(source),
      _duplicate(source._duplicate),
      _id(source._id),
      _grid_size(source._grid_size),
      _sheet_size(source._sheet_size),
      _sheet_auto(source._sheet_auto),
      _grid_auto(source._grid_auto),
      _grid_display_on(source._grid_display_on),
      _grid_frequency(source._grid_frequency),
      _constructions_display_on(source._constructions_display_on),
      _dimension_text_height(source._dimension_text_height),
      _dimension_digits(source._dimension_digits),
      _display_dimensions(source._display_dimensions),
      _old_style_ids_on(source._old_style_ids_on),
      _geoms_size(source._geoms_size),
      _dims_size(source._dims_size),
      _vertices_size(source._vertices_size),
      _ips_size(source._ips_size),
      _profiles_size(source._profiles_size),
      _address_map_size(source._address_map_size),
      _bbox(source._bbox),
      _rigid_transform(source._rigid_transform),
      _inverse_transform(source._inverse_transform),
      _viewType(source._viewType) {
    // The placement and its inverse have already been copied, so no transform is passed that would
    // set them again.
    InitTables(nullptr);
    // The source's grid transform is not carried over; the copy starts with the identity.
    _sketch2grid_transform = gsl_Matrix::Identity();
    // The copies keep their links into the source (handles, owners): nothing is relinked.
    for (int i = 0; i < source._nmr_geoms; ++i)
        if (ske_Geom* g = CopyOfKind(*source._geoms[i])) _geoms[_nmr_geoms++] = g;
    for (int i = 0; i < source._nmr_vertices; ++i) _vertices[_nmr_vertices++] = new ske_SkVertex(*source._vertices[i]);
    // The loops above wrote to the entity tables directly, so the parallel id arrays are still
    // zero until this call. Dimensions have no such array and can follow later.
    RefreshIds();
    for (int i = 0; i < source._nmr_dims; ++i)
        if (ske_Dim* d = CopyOfKind(*source._dims[i])) _dims[_nmr_dims++] = d;
    // Taking over the stamp, instead of making a new one, lets IsIdenticalTo match the copy with
    // its source.
    _timestamp = source.GetTimeStamp();
}

// The capacity fields must be set before this runs, and the entity counts must be 0, since every
// table is allocated afresh and nothing held before is freed.
void ske_Sketch::InitTables(const gsl_Matrix* transform) {
    _geoms = NewTable<ske_Geom*>(_geoms_size);
    _geom_ids = NewTable<unsigned int>(_geoms_size);
    _vertices = NewTable<ske_SkVertex*>(_vertices_size);
    _vertex_ids = NewTable<unsigned int>(_vertices_size);
    _dims = NewTable<ske_Dim*>(_dims_size);
    // Tables made with new[] must be released with delete[], and those from NewTable with
    // FreeTable; the destructor keeps to this pairing. The empty parentheses set the elements to
    // null or zero.
    _ips = new ske_InterestingPoint*[_ips_size]();
    _chain = NewTable<ProfileEntry>(_geoms_size);
    _group = NewTable<GroupEntry>(_geoms_size);
    _address_map = new AddressMapEntry[_address_map_size]();
    _profile_sizes = new int[_profiles_size]();
    _profile_chains = new ProfileEntry*[_profiles_size]();
    _profile_closed = new int[_profiles_size]();
    _profile_enclosure = new int[_profiles_size]();
    _profile_open_ends = new OpenEnds[_profiles_size]();
    if (transform) {
        SetRigidTransform(*transform);
        _sketch2grid_transform = gsl_Matrix::Identity();
    }
}

// Entities are deleted before the table that points to them. The chain, the stored profiles, the
// group and the address map only borrow their geometry pointers, so just their own storage is
// released.
ske_Sketch::~ske_Sketch() {
    for (int i = 0; i < _nmr_geoms; ++i) delete _geoms[i];
    FreeTable(_geoms);
    FreeTable(_geom_ids);
    for (int i = 0; i < _nmr_vertices; ++i) delete _vertices[i];
    FreeTable(_vertices);
    FreeTable(_vertex_ids);
    for (int i = 0; i < _nmr_ips; ++i) delete _ips[i];
    delete[] _ips;
    for (int i = 0; i < _nmr_dims; ++i) delete _dims[i];
    FreeTable(_dims);
    FreeTable(_chain);
    // The group table is raw calloc memory for which no destructors run, so the flag arrays its
    // entries own must be freed one by one.
    for (int i = 0; i < _nmr_group; ++i) delete[] _group[i].handleFlags;
    FreeTable(_group);
    delete[] _profile_sizes;
    for (int i = 0; i < _nmr_profiles; ++i) delete[] _profile_chains[i];
    delete[] _profile_chains;
    delete[] _profile_closed;
    delete[] _profile_enclosure;
    delete[] _profile_open_ends;
    delete[] _address_map;
    // The undo copy is a whole sketch and goes through this same destructor; deleting null does
    // nothing.
    delete _undo_sketch;
}

// Entities are paired by table position, not by id. Of the sketch's own settings only the id and
// the base box are taken over; grid, sheet, display settings and placement are left alone here.
// After an early return the entities before the mismatch already hold the source's values.
ske_Sketch& ske_Sketch::operator=(const ske_Sketch& source) {
    if (this == &source) return *this;
    gml_BaseSketch::operator=(source);
    _id = source._id;
    _bbox = source._bbox;

    // A count mismatch is only reported here; the loops below decide what happens to the surplus
    // or the shortage.
    if (Debugging() && _nmr_geoms != source._nmr_geoms)
        pnt_debugPrint << "Warning: ske_Sketch::operator= Mismatch in nmr geoms " << _nmr_geoms << " = "
                       << source._nmr_geoms << '\n';
    for (int i = 0; i < source._nmr_geoms; ++i) {
        // A table shorter than the source's stops the assignment as a kind mismatch does.
        if (i >= _nmr_geoms || !AssignOfKind(*_geoms[i], *source._geoms[i])) return *this;
        _geom_ids[i] = _geoms[i]->GetID();  // the assignment brings the source's id
        _geoms[i]->UpdateColor();
    }
    // Geometry beyond the source's count has no counterpart and is marked rather than deleted.
    // With 5 geometries here and 3 in the source, the first three are assigned and the last two
    // become DOOMED.
    for (int i = source._nmr_geoms; i < _nmr_geoms; ++i) _geoms[i]->SetDrawType(DOOMED);

    if (Debugging() && _nmr_vertices != source._nmr_vertices)
        pnt_debugPrint << "Warning: ske_Sketch::operator= - Mismatch in nmr vertices " << _nmr_vertices << " = "
                       << source._nmr_vertices << '\n';
    for (int i = 0; i < source._nmr_vertices; ++i) {
        if (i >= _nmr_vertices) return *this;
        *_vertices[i] = *source._vertices[i];
        _vertex_ids[i] = _vertices[i]->GetID();
    }
    // This waits until the vertices hold the source's values, because the geometries share them.
    // Doomed geometries are regenerated as well.
    for (int i = 0; i < _nmr_geoms; ++i) _geoms[i]->Regenerate();

    for (int i = 0; i < source._nmr_dims; ++i)
        if (i >= _nmr_dims || !AssignOfKind(*_dims[i], *source._dims[i])) return *this;
    for (int i = source._nmr_dims; i < _nmr_dims; ++i) _dims[i]->SetDrawType(DOOMED_DIM);

    // Surplus vertices were not marked in their loop; this call carries the DOOMED state on to
    // them, so it must come after the marking of the geometry.
    RecalculateIPsDims();
    UpdateTimeStamp();
    return *this;
}

// No entity values are compared, so the time stamp has to reveal an edit that leaves the counts
// alone. Setters that do not stamp, such as SetGridSize, make no difference here. The counts
// include doomed entities that are still in the tables.
bool ske_Sketch::IsIdenticalTo(const ske_Sketch& other) const {
    return GetID() == other.GetID() && NmrGeoms() == other.NmrGeoms() && NmrVertices() == other.NmrVertices() &&
           NmrDimensions() == other.NmrDimensions() && GetTimeStamp() == other.GetTimeStamp();
}

ske_Geom* ske_Sketch::CopyGeomOfKind(const ske_Geom& g) { return CopyOfKind(g); }

ske_Dim* ske_Sketch::CopyDimOfKind(const ske_Dim& d) { return CopyOfKind(d); }

// The virtual DynTypeId tells the generic copy routine which class it is dealing with, and the
// downcast relies on the result being a ske_Sketch.
gml_BaseSketch* ske_Sketch::DeepCopy() const {
    return static_cast<ske_Sketch*>(DDB_DeepCopyPtr(this, DynTypeId()));
}

// The order matters: the recalculation first spreads DOOMED to dependent entities, and Tidy then
// removes them all. The source itself is not changed, and the caller owns the result.
gml_BaseSketch* ske_Sketch::DeepCopy(int id) {
    auto* copy = static_cast<ske_Sketch*>(DeepCopy());
    copy->RecalculateIPsDims();
    copy->Tidy(true, true, true, true);
    copy->SetID(static_cast<unsigned int>(id));
    return copy;
}

// The inverse is stored, not computed on demand, so the placement must be changed through here to
// keep the two in step. No time stamp is made.
void ske_Sketch::SetRigidTransform(const gsl_Matrix& transform) {
    _rigid_transform = transform;
    _inverse_transform = transform.InverseRigidTransform();
}

// Walks up the series until the sheet spans 60 steps or fewer. A sheet of 100 gives 2 (100 / 1 is
// too many, 100 / 2 is 50), and 300 gives 5, since exactly 60 is accepted. A zero, negative or NaN
// sheet never enters the loop and gives 0.00001.
double ske_Sketch::DefaultGridSize(double sheet) {
    // The 1-2-5 series, each step a mantissa times a power of ten so that the sizes come out
    // exact (2, 5, 20) rather than as products of rounded factors.
    static const double kMantissa[3] = {1.0, 2.0, 5.0};
    int step = 0, exponent = -5;
    double g = 0.00001;
    while (sheet / g > 60.0) {
        // After the mantissa 5 the series wraps to 1 and the exponent rises, as from 0.00005 to
        // 0.0001.
        if (++step == 3) {
            step = 0;
            ++exponent;
        }
        g = kMantissa[step] * std::pow(10.0, exponent);
        if (!std::isfinite(g)) return std::numeric_limits<double>::max();  // an infinite sheet
    }
    return g;
}

void ske_Sketch::SetSheetGridSize(double sheet, double grid) {
    _sheet_size = sheet;
    // The new sheet size is stored before this call so that the recalculation works with it.
    RecalculateIPsDims();
    // A grid size of 0 is kept as given; a negative or NaN value falls through to the default.
    if (grid >= 0.0) {
        _grid_size = grid;
    } else {
        _grid_size = DefaultGridSize(sheet);
        if (Debugging()) {
            pnt_PrettyPrint::StartDebug("module/ske/impl/ske_Sketch", __LINE__);
            pnt_debugPrint << "ske_Sketch::SetSheetGridSize - default grid size = " << _grid_size << '\n';
            pnt_PrettyPrint::EndDebug();
        }
    }
    UpdateTimeStamp();
}

gsl_BBox ske_Sketch::AutoSizeBox() const {
    gsl_BBox box;
    if (_nmr_geoms > 0) {
        // The extent the display object shows (its ordinary type), with the base box.
        const ske_SketchPDO display(*this, ske_SketchPDO::kOrdinary);
        box.Add(display.GetBBox());
        box.Add(_bbox);
    }
    // Only x and y of the grid's origin are used, placed in the sketch plane and then moved by the
    // sketch's placement. As this point is added in every case, even an empty sketch gives a box
    // with one point in it.
    const gsl_Vector t = _sketch2grid_transform.GetTranslation();
    box.Add(_rigid_transform.Transform(gsl_Point(t.StoredX(), t.StoredY(), 0.0)));
    return box;
}

// Only the change from off to on computes a size; switching on again keeps the current one. The
// grid becomes a twentieth of the box size, so 200 gives 10. A result below the tolerance leaves
// the old grid, yet the automatic mode is still switched on.
void ske_Sketch::SetGridAuto(bool on) {
    if (on && !_grid_auto) {
        const double v = 2.0 * AutoSizeBox().Size() / 40.0;
        if (v >= ske_Util::Tol()) SetGridSize(v);
    }
    _grid_auto = on;
}

// Works like SetGridAuto but with twice the box size: 200 gives a sheet of 400, which is 40 of the
// grid steps SetGridAuto derives from the same box. Neither of the two stamps the sketch.
void ske_Sketch::SetSheetAuto(bool on) {
    if (on && !_sheet_auto) {
        const double v = 2.0 * AutoSizeBox().Size();
        if (v >= ske_Util::Tol()) SetSheetSize(v);
    }
    _sheet_auto = on;
}

// A frequency below 1 is ignored and leaves the time stamp alone. An accepted value stamps even
// when it equals the old one.
void ske_Sketch::SetGridFrequency(int frequency) {
    if (frequency < 1) return;
    _grid_frequency = frequency;
    UpdateTimeStamp();
}

void ske_Sketch::SetGridDisplayOn(bool on) {
    _grid_display_on = on;
    UpdateTimeStamp();
}

void ske_Sketch::SetConstructionsDisplayOn(bool on) {
    _constructions_display_on = on;
    UpdateTimeStamp();
}

// Zero is accepted; a negative height is ignored without a stamp.
void ske_Sketch::SetDimensionTextHeight(double height) {
    if (height < 0.0) return;
    _dimension_text_height = height;
    UpdateTimeStamp();
}

// Zero digits are allowed; a negative count is ignored without a stamp.
void ske_Sketch::SetDimensionPrecision(int digits) {
    if (digits < 0) return;
    _dimension_digits = digits;
    UpdateTimeStamp();
}

void ske_Sketch::SetDisplayDimensions(bool on) {
    _display_dimensions = on;
    UpdateTimeStamp();
}

// Grid2SketchTransform computes the inverse on each call, so no second matrix has to be updated
// here.
void ske_Sketch::SetSketch2GridTransform(const gsl_Matrix& m) {
    _sketch2grid_transform = m;
    UpdateTimeStamp();
}

// Doomed geometry stays in the table until it is tidied away, so this can be lower than NmrGeoms.
int ske_Sketch::NmrVisibleGeoms() const {
    int n = 0;
    for (int i = 0; i < _nmr_geoms; ++i)
        if (_geoms[i]->GetDrawType() != DOOMED) ++n;
    return n;
}

int ske_Sketch::NmrVisibleVertices() const {
    int n = 0;
    for (int i = 0; i < _nmr_vertices; ++i) {
        const ske_SkVertex* v = _vertices[i];
        if (v->GetDrawType() == DOOMED_VERTEX) continue;
        // An ownerless live vertex (a geometry not yet built on it) counts as visible.
        const ske_Geom* first = v->Owner(1);
        if (first && first->GetDrawType() == TEMP_CONSTRUCTION) continue;
        ++n;
    }
    return n;
}

// A double holds whole numbers exactly up to 2^53, which suits the exact comparison of stamps in
// IsIdenticalTo.
void ske_Sketch::UpdateTimeStamp() { _timestamp = static_cast<double>(omi_gettimecounter()); }

// Geometry is tried first and then the dimensions, by a plain search because they have no id
// array. The order cannot change the result, as the entity tables share their id counters. An id
// found in neither is ignored, and no stamp is made.
void ske_Sketch::Color(int id, int colour) {
    if (ske_Geom* g = GetGeomForEdit(id)) {
        g->SetColor(colour);
        return;
    }
    for (int i = 0; i < _nmr_dims; ++i) {
        if (_dims[i]->GetID() == static_cast<unsigned int>(id)) {
            _dims[i]->SetColor(colour);
            return;
        }
    }
}

void ske_Sketch::GetGeomDisplayData(int& n, ske_Geom**& geoms, int*& ids, int*& colours, int*& drawTypes,
                                    int*& ends, double*& polylines) const {
    // For an empty sketch the output pointers are left untouched, so the caller must set them to
    // null beforehand if it frees them regardless. When all geometry is doomed, n is 0 too, but
    // the arrays have been allocated and must be freed.
    n = 0;
    if (_nmr_geoms == 0) return;
    std::size_t reals = 0;
    // The first pass adds up an upper bound of three reals per point. A negative point count is
    // raised to 0, as its conversion to size_t would give a huge number.
    for (int i = 0; i < _nmr_geoms; ++i) reals += 3 * static_cast<std::size_t>(std::max(_geoms[i]->MaxPolylinePoints(), 0));
    // The arrays have room for every geometry, but only the first n entries are filled; the rest
    // are uninitialised. The geometry pointers remain owned by the sketch.
    geoms = new ske_Geom*[_nmr_geoms];
    ids = new int[_nmr_geoms];
    colours = new int[_nmr_geoms];
    drawTypes = new int[_nmr_geoms];
    ends = new int[_nmr_geoms];
    polylines = new double[std::max<std::size_t>(reals, 1)];
    int written = 0;
    for (int i = 0; i < _nmr_geoms; ++i) {
        ske_Geom* g = _geoms[i];
        if (g->GetDrawType() == DOOMED) continue;
        // The return value counts reals, not points, and must stay within the bound from the first
        // pass, because nothing checks the buffer's end here.
        written += g->GetPolyline(polylines + written);
        // The ends are running point totals. Polylines of 2 and 5 points give 2 and 7, so the
        // second starts at point 2 and stops before point 7.
        ends[n] = written / 3;
        geoms[n] = g;
        ids[n] = static_cast<int>(g->GetID());
        colours[n] = g->GetColor();
        drawTypes[n] = g->GetDrawType();
        ++n;
    }
}

bool ske_Sketch::GetInterestingPoint(int index, gsl_Point& point, int& kind, gsl_Point& secondPoint, int& id,
                                     ske_Geom*& geomA, ske_Geom*& geomB) const {
    // The index is a table position counted from 1, not the entry's id. Outside the range no
    // output is written.
    if (index < 1 || index > _nmr_ips) return false;
    const ske_InterestingPoint& ip = *_ips[index - 1];
    point = ip.point;
    kind = ip.kind;
    secondPoint = ip.secondPoint;
    id = ip.id;
    geomA = ip.geomA;
    geomB = ip.geomB;
    return true;
}

int ske_Sketch::GetProfileOpenEnd(int profile, bool atEnd) const {
    // The range tests must come first, since they guard the array access after them. Result 0 thus
    // stands for an unknown profile as well as for a closed one.
    if (profile < 1 || profile > _nmr_profiles || _profile_closed[profile - 1] != 0) return 0;
    return atEnd ? _profile_open_ends[profile - 1].end : _profile_open_ends[profile - 1].start;
}
