/*
 * Turns a sketch into flat records keyed by id. Load empties the object, fills the tables for
 * curves, dimensions, constraints and vertices, and joins the boxes that three of those loaders
 * grow. The records hold raw pointers into the sketch, so they are good only as long as its
 * entities are. A temporary construction line is different: its record owns it, so the line has to
 * be deleted when that record is dropped or replaced.
 */
#include "skc/impl/skc_SketchDO.h"

#include <algorithm>

#include "app/omi/omi_Singleton.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Parameter.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_TrimExtend.h"
#include "skc/impl/skc_Vertex.h"

namespace {
g3d_Point ToG3d(double x, double y, double z, float w = 1.0f) {
    return g3d_Point(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), w);
}
g3d_Point ToG3d(const gsl_Point& p, float w = 1.0f) { return ToG3d(p.X(), p.Y(), p.Z(), w); }
}  // namespace

// Starts empty whatever sketch is given; Load fills the tables.
skc_SketchDO::skc_SketchDO(const skc_Sketch*) {}

// The tables would free their records but not the temporary lines those records own, so Clear has
// to run.
skc_SketchDO::~skc_SketchDO() { Clear(); }

void skc_SketchDO::Clear() {
    ClearGeoms();
    ClearVertices();
    ClearDims();
    ClearConstraints();
    ClearPoints();
    m_Box.Clear();
    m_TrimExtend.reset();
    // Load comes through here too, so recording has to be switched on again after each load.
    m_Recording = false;
    m_AlongCurve.clear();
    m_AlongX.clear();
}

void skc_SketchDO::ClearGeoms() {
    // A temporary construction line belongs to its record; sketch curves belong to the sketch.
    for (auto& [id, rec] : m_Geoms)
        if (rec->drawType == skc_DrawType::TEMP_CONS) delete rec->curve;
    m_Geoms.clear();
}

void skc_SketchDO::ClearVertices() { m_Vertices.clear(); }
void skc_SketchDO::ClearDims() { m_Dims.clear(); }
void skc_SketchDO::ClearConstraints() { m_Constraints.clear(); }

// A null sketch leaves the object empty and without a trim engine.
void skc_SketchDO::Load(skc_Sketch* sketch) {
    Clear();
    if (!sketch) return;
    gsl_BBox geoms, dims, vertices;
    LoadGeoms(*sketch, geoms);
    LoadDims(*sketch, dims);
    LoadConstraints(*sketch);
    LoadVertices(*sketch, vertices);
    m_Box.Add(geoms);
    m_Box.Add(dims);
    m_Box.Add(vertices);
    m_TrimExtend = std::make_unique<skc_TrimExtend>(sketch, false);
}

void skc_SketchDO::LoadGeoms(const skc_Sketch& sketch, gsl_BBox& box) {
    ClearGeoms();
    if (sketch.NmrGeoms(false) == 0) return;
    std::vector<double> buffer;
    for (int id : sketch.GetGeomIds(true)) {
        const skc_Geom* curve = sketch.ConstGetGeom(id);
        // An internal curve gets no record, so its id is not found in the table.
        if (!curve || curve->IsInternalEntity()) continue;
        auto rec = std::make_unique<skc_DisplayGeom>();
        // A negative count would wrap to a huge size in the cast below, hence the floor of zero.
        const int n = std::max(0, curve->NmrDisplayPoints());
        buffer.assign(3 * static_cast<std::size_t>(n), 0.0);
        const int written = n > 0 ? curve->GetDisplayPoints(buffer.data(), sketch) : 0;
        // The result counts doubles, not points, and is held to the buffer's size: with n = 4 the
        // buffer has 12 doubles, so a result of 9 gives 3 points and -1 gives none.
        rec->pointCount = std::clamp(written, 0, 3 * n) / 3;
        const bool construction = dynamic_cast<const skc_ConstructionLine*>(curve) != nullptr;
        rec->points.reserve(rec->pointCount);
        for (int i = 0; i < rec->pointCount; ++i) {
            const g3d_Point p = ToG3d(buffer[3 * i], buffer[3 * i + 1], buffer[3 * i + 2]);
            rec->points.push_back(p);
            // Construction lines run to the sheet's edge: they would blow the box up.
            if (!construction) box.Add(gsl_Point(p.X(), p.Y(), 0.0));
        }
        rec->colorCode = curve->IsWellDefined() ? 4 : 1;
        rec->id = id;
        rec->curve = const_cast<skc_Geom*>(curve);
        // ClearGeoms decides ownership by this value, so a curve of the sketch must not carry
        // TEMP_CONS.
        rec->drawType = curve->GetDrawType();
        m_Geoms[id] = std::move(rec);
    }
}

void skc_SketchDO::LoadDims(const skc_Sketch& sketch, gsl_BBox& box) {
    ClearDims();
    if (sketch.NmrDimensions() == 0) return;
    // Hidden dimensions still get records; the option only decides whether they widen the box. It
    // is read here once, so a later change takes effect with the next load.
    const bool show = omi_Singleton<skc_SessionOptions>::Instance().m_ShowDimensions;
    const double grid = sketch.DisplayOptions()._gridSize;
    std::vector<double> buffer;
    for (int id : sketch.GetDimensionIds()) {
        const skc_Dim* dim = sketch.ConstGetDimension(id);
        if (!dim) continue;
        auto rec = std::make_unique<skc_DisplayDim>();
        if (const auto* ang = dynamic_cast<const skc_DimAng*>(dim)) {
            const int n = std::max(0, ang->NmrArcDisplayPoints());
            buffer.assign(3 * static_cast<std::size_t>(n), 0.0);
            const int written = n > 0 ? ang->GetArcDisplayPoints(buffer.data(), sketch) : 0;
            rec->arcPointCount = std::clamp(written, 0, 3 * n) / 3;
            for (int i = 0; i < rec->arcPointCount; ++i)
                rec->arcPoints.push_back(ToG3d(buffer[3 * i], buffer[3 * i + 1], buffer[3 * i + 2]));
        }
        rec->id = id;
        rec->dim = dim;
        const skc_Parameter* parameter = sketch.GetParameterName(id);
        // The parameter is looked up under the dimension's own id; a dimension without one does
        // not count as overdefined.
        const bool overdefined = parameter && parameter->GetStatus() == skc_Status::OD;
        rec->colorCode = (dim->GetStatus() == skc_RelationStatus::INVALID || overdefined) ? 3 : 0;
        gsl_Point a, b, c;
        int code = 0;
        // Needed even when dimensions are hidden, because c also places the text.
        dim->GetLeaderPoints(grid, a, b, c, code);
        rec->textAnchor = ToG3d(c, 1.0f);
        if (show) {
            box.Add(a).Add(b).Add(c);
            gsl_Point e1, e2, e3, e4;
            if (dim->GetExtensionLines(grid, e1, e2, e3, e4)) box.Add(e1).Add(e2).Add(e3).Add(e4);
        }
        m_Dims[id] = std::move(rec);
    }
}

void skc_SketchDO::LoadConstraints(const skc_Sketch& sketch) {
    ClearConstraints();
    if (sketch.NmrConstraints(true) == 0) return;
    for (int id : sketch.GetConstraintIds(true)) {
        const skc_Constraint* c = sketch.ConstGetConstraint(id);
        if (!c) continue;
        auto rec = std::make_unique<skc_DisplayConstraint>();
        rec->id = id;
        rec->constraint = c;
        // An internal constraint is recorded with its flag set, unlike an internal curve, which
        // LoadGeoms skips.
        rec->internal = c->IsInternal();
        rec->colorCode = c->GetStatus() == skc_RelationStatus::INVALID ? 3 : 0;
        m_Constraints[id] = std::move(rec);
    }
}

void skc_SketchDO::LoadVertices(const skc_Sketch& sketch, gsl_BBox& box) {
    ClearVertices();
    for (int id : sketch.GetVertexIds()) {
        const skc_Vertex* v = sketch.ConstGetVertex(id);
        if (!v) continue;
        auto rec = std::make_unique<skc_DisplayVertex>();
        rec->position = ToG3d(v->Coords());
        rec->id = id;
        rec->displayKind = v->GetDrawType() == skc_DrawType::BG ? 2 : 1;
        // A vertex that is not a spot gets its record but leaves the box as it is.
        if (v->IsSpot()) box.Add(v->Coords());
        m_Vertices[id] = std::move(rec);
    }
}

// The id shares the table with the sketch's curves, so an equal id hides that curve's record until
// the next load. The box is not widened.
void skc_SketchDO::AddTempConstructionLine(skc_ConstructionLine* line, int id, skc_IPFlavor flavor,
                                           const skc_Sketch* sketch) {
    if (!line) return;
    auto rec = std::make_unique<skc_DisplayGeom>();
    rec->curve = line;  // owned from here on, also when the sketch is missing
    rec->drawType = skc_DrawType::TEMP_CONS;
    rec->colorCode = 1;
    rec->id = id;
    rec->flavor = flavor;
    // Without a sketch, or with fewer than six doubles written, the record stays without points
    // but still owns the line.
    if (sketch) {
        double ends[6] = {};
        if (line->GetDisplayPoints(ends, *sketch) >= 6) {
            rec->points = {ToG3d(ends[0], ends[1], ends[2]), ToG3d(ends[3], ends[4], ends[5])};
            rec->pointCount = 2;
        }
    }
    auto& slot = m_Geoms[id];
    // A temporary line already held under this id is freed before its record goes, unless the same
    // line is being added again: deleting it would leave the new record dangling. A sketch curve
    // is left to the sketch.
    if (slot && slot->drawType == skc_DrawType::TEMP_CONS && slot->curve != line) delete slot->curve;
    slot = std::move(rec);
}

// Ids keep the order in which they were recorded, and a repeated pair is appended again. With
// recording off, not even an empty list is made.
void skc_SketchDO::AddAlongCurveSymbol(int entityId, int constraintId) {
    if (m_Recording) m_AlongCurve[entityId].push_back(constraintId);
}

void skc_SketchDO::AddAlongXSymbol(int entityId, int constraintId) {
    if (m_Recording) m_AlongX[entityId].push_back(constraintId);
}
