// skc_Sketch: translating, rotating, scaling and mirroring a selection, in place or as a copy,
// copying one sketch into another, and deleting a selection.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <typeinfo>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Parameter.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Spline.h"
#include "skc/impl/skc_Vertex.h"

namespace {

// Lists the members of a bit set in ascending order; First and FindNext give a negative number
// when no bit is left, so an empty set gives an empty list. With bits 2 and 5 set the result is
// {2, 5}. The list is a snapshot: callers may change the set or the sketch's tables while walking
// it.
std::vector<int> Ids(const omi_BlkBitVect& set) {
    std::vector<int> ids;
    for (int i = set.First(); i >= 0; i = set.FindNext(i + 1)) ids.push_back(i);
    return ids;
}

// Moves the centre to the origin, scales, then moves back, so the centre itself stays put. With
// centre (10, 0) and factor 2, the point (13, 4) becomes (3, 4), then (6, 8), then (16, 8). The
// factor is set for X and Y alone, so Z keeps its value.
gsl_Matrix ScaleAbout(const gsl_Point& centre, double factor) {
    gsl_Matrix m = gsl_Matrix::Translation(gsl_Vector(-centre.X(), -centre.Y(), -centre.Z()));
    gsl_Matrix s;
    s.Set(0, 0, factor);
    s.Set(1, 1, factor);
    m.Concatenate(s);
    m.Concatenate(gsl_Matrix::Translation(gsl_Vector(centre.X(), centre.Y(), centre.Z())));
    return m;
}

// Having the id of the sketch's X or Y axis is not enough: the curve must also be a construction
// line and internal to the sketch. CopyTransform relies on this to tell a real axis from an
// ordinary curve.
bool IsAxis(const skc_Sketch& sketch, int id, bool x) {
    const skc_Geom* axis = x ? sketch.X_AXIS() : sketch.Y_AXIS();
    return axis && axis->GetID() == id && dynamic_cast<const skc_ConstructionLine*>(axis) && axis->IsInternalEntity();
}

} // namespace

void skc_Sketch::Translate(const omi_BlkBitVect& geoms, const gsl_Vector& vector, bool copy,
                           const omi_BlkBitVect& vertices) {
    const gsl_Matrix m = gsl_Matrix::Translation(vector);
    if (copy) {
        // CopyTransform fills both id maps, but nothing is built on the pairs here, so they are
        // dropped. Mirror is the caller that uses them.
        omi_IntTable<int> vm, gm;
        CopyTransform(this, geoms, m, skc_Translate, vm, gm, vertices, 1.0);
    } else {
        TransformInPlace(geoms, m, skc_Translate, vertices, 1.0);
    }
}

void skc_Sketch::Rotate(const omi_BlkBitVect& geoms, const gsl_Point& centre, double degrees, bool copy,
                        const omi_BlkBitVect& vertices) {
    gsl_Matrix m;
    // The angle arrives in degrees and is converted to radians, so 90 becomes pi / 2. The axis
    // runs along Z through the centre, which keeps the result in the sketch plane.
    m.AxisRotation(centre, gsl_Vector(0, 0, 1), degrees * std::numbers::pi / 180.0);
    if (copy) {
        omi_IntTable<int> vm, gm;
        CopyTransform(this, geoms, m, skc_Rotate, vm, gm, vertices, 1.0);
    } else {
        TransformInPlace(geoms, m, skc_Rotate, vertices, 1.0);
    }
}

void skc_Sketch::Scale(const omi_BlkBitVect& geoms, const gsl_Point& centre, double factor, bool copy,
                       const omi_BlkBitVect& vertices) {
    // The factor travels twice: inside the matrix for vertices and curves, and as a number of its
    // own for the dimensions, whose values are scaled apart from their placement.
    const gsl_Matrix m = ScaleAbout(centre, factor);
    if (copy) {
        omi_IntTable<int> vm, gm;
        CopyTransform(this, geoms, m, skc_Scale, vm, gm, vertices, factor);
    } else {
        TransformInPlace(geoms, m, skc_Scale, vertices, factor);
    }
}

void skc_Sketch::Mirror(const omi_BlkBitVect& geoms, int mirrorLineId, bool copy, const omi_BlkBitVect& vertices) {
    skc_Geom* line = GetGeom(mirrorLineId);
    // A curve that is not a line gives no reflection: refused before anything changes.
    if (!line || !line->IsStraight()) {
        cmdC_WIP::Get().Error(atr_String("The mirror line should be straight"), 0);
        return;
    }
    gsl_Matrix m;
    // A half turn in space about a line in the sketch plane acts on that plane as a reflection.
    // With the X axis as mirror line, (2, 3, 0) goes to (2, -3, 0). It also flips the plane's
    // normal, which is why curves are reversed after mirroring.
    m.AxisRotation(line->GetMidPoint(), line->GetDirection(), std::numbers::pi);
    if (!copy) {
        TransformInPlace(geoms, m, skc_Mirror, vertices, 1.0);
        return;
    }
    omi_IntTable<int> vm, gm;
    CopyTransform(this, geoms, m, skc_Mirror, vm, gm, vertices, 1.0);
    skc_DimFactory factory(*this);
    // Ordered maps make the symmetry constraints come in ascending order of the source ids.
    std::map<int, int> vertexPairs(vm.begin(), vm.end()), geomPairs(gm.begin(), gm.end());
    for (const auto& [from, to] : vertexPairs)
        factory.CreateConstraint(GetVertex(from), GetVertex(to), line, skc_ConstraintType::SYMMETRY, true);
    // An axis of this sketch is mapped to itself by CopyTransform, and a curve cannot be made
    // symmetric to itself, so such pairs are skipped.
    for (const auto& [from, to] : geomPairs)
        if (from != to) factory.CreateConstraint(GetGeom(from), GetGeom(to), line, skc_ConstraintType::SYMMETRY, false);
    // The mirror line is held while the new symmetry constraints are solved, so that the solver
    // cannot meet them by moving the line. It is released, and the sketch evaluated again, only if
    // Fix reported success.
    const bool fixed = line->Fix(m_System);
    Evaluate(skc_FullEvaluation);
    if (fixed) {
        line->Unfix(m_System);
        Evaluate(skc_ReEvaluation);
    }
}

// Copies the selection from source, which may be this sketch, in two passes: first all vertices
// and curves are cloned and added, filling the id maps, then ids are remapped and pointers
// restored. Vertices and curves name each other by id, so neither can be remapped until both maps
// are complete. Constraints, dimensions and parameters follow, since they refer to what was copied
// before them. The vertex set is taken by value and grows here without touching the caller's.
void skc_Sketch::CopyTransform(const skc_Sketch* source, const omi_BlkBitVect& geoms, const gsl_Matrix& transform,
                               skc_TransformOp op, omi_IntTable<int>& vertexMap, omi_IntTable<int>& geomMap,
                               omi_BlkBitVect vertices, double factor) {
    if (!source) return;
    const std::vector<int> geomIds = Ids(geoms);
    // A selection as large as the source's curve count is taken as the whole sketch. All its
    // vertices then come along, including those no curve uses, whereas a partial selection adds
    // just the vertices of its curves. Parameters are copied only for a whole sketch going into
    // another one.
    const bool whole = static_cast<int>(geomIds.size()) == source->NmrGeoms(true);
    const bool copyParameters = whole && source != this;
    if (whole) {
        source->GetVertexIds(vertices);
    } else {
        for (int id : geomIds)
            if (const skc_Geom* g = source->ConstGetGeom(id))
                for (int i = 0; i < g->NmrVertices(); ++i)
                    if (const skc_Vertex* v = g->ConstGetVertex(i)) vertices.Set(v->GetID());
    }
    // The set is read before anything is added, as the source may be this sketch.
    const std::vector<int> vertexIds = Ids(vertices);
    std::vector<skc_Vertex*> newVertices;
    for (int id : vertexIds) {
        const skc_Vertex* v = source->ConstGetVertex(id);
        if (!v) continue;
        skc_Vertex* copy = v->Clone();
        copy->SetReferenceVertex(nullptr);
        if (!AddVertex(copy)) continue;
        // The id is read after AddVertex has accepted the copy, so the map points at the id held
        // in this sketch. A refused copy gets no entry.
        vertexMap.Insert(id, copy->GetID());
        newVertices.push_back(copy);
    }
    std::vector<skc_Geom*> newGeoms;
    for (int id : geomIds) {
        const skc_Geom* g = source->ConstGetGeom(id);
        if (!g) continue;
        skc_Geom* copy = g->Clone();
        if (copy->GetDrawType() == skc_DrawType::BG) copy->SetDrawType(skc_DrawType::FG);
        copy->SetReferenceGeom(nullptr);
        if (!AddGeom(copy)) continue;
        newGeoms.push_back(copy);
        // Whatever refers to the source's axis should refer to this sketch's own axis, not to the
        // copied line, so the map leads there. Without such an axis here, the copy's id is used.
        if (IsAxis(*source, id, true) && X_AXIS())
            geomMap.Insert(id, X_AXIS()->GetID());
        else if (IsAxis(*source, id, false) && Y_AXIS())
            geomMap.Insert(id, Y_AXIS()->GetID());
        else
            geomMap.Insert(id, copy->GetID());
    }
    // The order inside the loop matters: owner ids are remapped first, pointers are then looked up
    // from the new ids, and the solver receives the vertex only at its transformed position.
    for (skc_Vertex* v : newVertices) {
        v->RemapOwners(geomMap, *this);
        v->RecoverPointersFromIds(*this);
        v->ApplyTransform(transform);
        v->AddToDcm(*this);
    }
    for (skc_Geom* g : newGeoms) {
        g->RemapIds(vertexMap);
        g->RecoverPointersFromIds(*this);
        g->ApplyTransform(transform);
        g->AddToDcm(*this);
        // The half turn used for mirroring changes an arc's sense of turning, so the copy is
        // reversed. The typeid test matches skc_Arc exactly and leaves out classes derived from
        // it.
        if (op == skc_Mirror && typeid(*g) == typeid(skc_Arc)) g->Reverse();
    }
    // The ids are collected before the loop because it adds constraints, and with this sketch as
    // source that is the very table being read. Otherwise the walk could meet its own copies.
    std::vector<int> constraintIds;
    for (const auto& [id, c] : source->m_Constraints.Items()) constraintIds.push_back(static_cast<int>(id));
    std::sort(constraintIds.begin(), constraintIds.end());
    for (int id : constraintIds) {
        const skc_Constraint* c = source->ConstGetConstraint(id);
        if (!c || (c->IsInternal() && c->GetType() == skc_ConstraintType::FIXED)) continue;
        // A result of 2 leaves the constraint out and 0 takes it over without a test. Any other
        // result is kept only if the constraint already holds for the transformed geometry; if
        // not, it is removed by id, as AddConstraint has taken it by then.
        const int kind = c->ClassifySelection(*source, vertices, geoms);
        if (kind == 2) continue;
        skc_Constraint* copy = c->Clone();
        if (!AddConstraint(copy)) continue;
        copy->RemapIds(geomMap, vertexMap);
        copy->RecoverPointersFromIds(*this);
        if (kind == 0 || copy->IsGeometricallySatisfied())
            copy->AddToDcm(*this);
        else
            DeleteConstraint(copy->GetID());
    }
    // Pairs source dimension ids with those of their copies, for the parameter paths below. It
    // stays empty for a mirror, which copies no dimensions.
    std::map<int, int> dimensionMap;
    if (op != skc_Mirror) {
        for (int id : source->GetDimensionIds()) {
            const skc_Dim* d = source->ConstGetDimension(id);
            if (!d || d->ClassifySelection(*source, vertices, geoms) != 0) continue;
            skc_Dim* copy = d->Clone();
            // Angles do not change with size: at factor 2 a length of 10 becomes 20, while an
            // angle of 30 degrees stays as it is.
            if (!dynamic_cast<skc_DimAng*>(copy)) copy->Scale(factor);
            copy->Transform(transform);
            if (!AddDimension(copy)) continue;
            copy->RemapIds(geomMap, vertexMap);
            copy->RecoverPointersFromIds(*this);
            copy->AddToDcm(*this);
            dimensionMap[id] = copy->GetID();
        }
    }
    if (!copyParameters) return;
    cow_String after;
    for (const auto& holder : source->m_Parameters.Items()) {
        if (!holder) continue;
        const skc_Parameter& p = *holder;
        // Parameters are looked up by name, so one already present here wins and the source's is
        // skipped with a warning.
        if (ConstGetParameter(p.GetName())) {
            cmdC_WIP::Get().Warning(
                atr_String("The parameter %s alreay exists in the destination sketch and will not be copied.")
                    .ReplaceNonTranslated("%s", atr_String(p.GetName())));
            continue;
        }
        skc_Parameter* copy;
        if (!p.GetDimensionPath().IsEmpty()) {
            std::string path = p.GetDimensionPath().AsStdString();
            const int old = skc_Parameter::GetDimensionFromPath(p.GetDimensionPath(), source);
            // Only a dimension that was copied has an entry here. For others the path is passed on
            // unchanged.
            const auto found = dimensionMap.find(old);
            if (old >= 0 && found != dimensionMap.end()) {
                const std::string from = std::to_string(old), to = std::to_string(found->second);
                if (const std::size_t at = path.find(from); at != std::string::npos) path.replace(at, from.size(), to);
            }
            copy = new skc_Parameter(p.GetName(), cow_String(path), p.GetExpression(), this);
        } else {
            copy = p.Clone();
        }
        // A refused parameter still belongs to this function and is deleted. After a success its
        // name becomes the position for the next one, which keeps the source's order.
        if (!AddParameter(copy, after)) {
            delete copy;
            continue;
        }
        after = copy->GetName();
        copy->RecoverPointersFromIds(*this);
        if (skc_Dim* d = copy->GetDimension(); d && d->IsReference()) d->AddToDcm(*this);
        copy->AddToDcm(*this);
    }
}

// Moves vertices, then curves, then adjusts constraints and dimensions, and evaluates last, so
// that the solver starts from geometry and values that already agree.
void skc_Sketch::TransformInPlace(const omi_BlkBitVect& geoms, const gsl_Matrix& transform, skc_TransformOp op,
                                  omi_BlkBitVect vertices, double factor) {
    const std::vector<int> geomIds = Ids(geoms);
    for (int id : geomIds)
        if (skc_Geom* g = GetGeom(id)) {
            // Gathering vertices in a set means a corner shared by two selected lines is
            // transformed once, not twice.
            for (int i = 0; i < g->NmrVertices(); ++i)
                if (skc_Vertex* v = g->GetVertex(i)) vertices.Set(v->GetID());
            if (dynamic_cast<skc_Spline*>(g)) DeleteDcmData();
        }
    for (int id : Ids(vertices))
        if (skc_Vertex* v = GetVertex(id)) v->ApplyTransform(transform);
    for (int id : geomIds)
        if (skc_Geom* g = GetGeom(id)) {
            g->ApplyTransform(transform);
            if (op == skc_Mirror) g->Reverse();
        }
    // Turning or mirroring changes directions, and a remaining horizontal or vertical constraint
    // would pull the geometry back during evaluation. The angle is not looked at, so a rotation by
    // 180 degrees drops them too. Internal constraints stay. Ids are collected first because
    // deleting changes the table being walked.
    if (op == skc_Rotate || op == skc_Mirror) {
        std::vector<int> doomed;
        for (const auto& [id, c] : m_Constraints.Items())
            if (c && !c->IsInternal() &&
                (c->GetType() == skc_ConstraintType::HORIZONTAL || c->GetType() == skc_ConstraintType::VERTICAL) &&
                c->ClassifySelection(*this, vertices, geoms) != 2)
                doomed.push_back(static_cast<int>(id));
        for (int id : doomed) DeleteConstraint(id);
    }
    for (int id : GetDimensionIds()) {
        skc_Dim* d = GetDimension(id);
        if (!d || d->ClassifySelection(*this, vertices, geoms) != 0) continue;
        if (!dynamic_cast<skc_DimAng*>(d)) d->Scale(factor);
        d->Transform(transform);
        if (op == skc_Mirror) d->Mirror();
        // The parameter tied to this dimension must take over the new value before the evaluation
        // below.
        if (skc_Parameter* p = GetParameterName(id)) p->UpdateValue();
    }
    Evaluate(skc_FullEvaluation, static_cast<skc_SolutionType>(1), geoms, vertices);
}

// Works out everything that depends on the selection first, then deletes dependents before what
// they refer to: dimensions, constraints, curves, and vertices last.
void skc_Sketch::Delete(const omi_BlkBitVect& geoms, omi_BlkBitVect vertices, const omi_BlkBitVect& dimensions,
                        const omi_BlkBitVect& constraints) {
    const std::vector<int> geomIds = Ids(geoms);
    for (int id : geomIds)
        if (skc_Geom* g = GetGeom(id))
            for (int i = 0; i < g->NmrVertices(); ++i)
                if (skc_Vertex* v = g->GetVertex(i); v && v->GetOwner(id)) {
                    // A vertex is deleted along with its curve only when no owner is left. If
                    // curves 3 and 4 share a corner and only 3 goes, the corner stays with owner
                    // 4.
                    v->RemoveOwner(id);
                    if (v->NmrOwners() == 0) vertices.Set(v->GetID());
                }
    omi_BlkBitVect dims = dimensions;
    for (int id : GetDimensionIds()) {
        const skc_Dim* d = ConstGetDimension(id);
        if (!d || dims.Test(id)) continue;
        for (int i = 0; i < d->NmrEntities(); ++i) {
            const skc_Entity* e = d->GetEntity(i);
            if (!e) continue;
            // Vertices and curves are numbered separately, so vertex 5 and curve 5 can both exist;
            // the kind decides which set is tested. One entity about to go is enough to doom the
            // dimension.
            const bool vertex = dynamic_cast<const skc_Vertex*>(e) != nullptr;
            if ((vertex && vertices.Test(e->GetID())) || (!vertex && geoms.Test(e->GetID()))) dims.Set(id);
        }
    }
    omi_BlkBitVect doomed = constraints;
    for (const auto& [id, c] : m_Constraints.Items())
        if (c && (constraints.Test(static_cast<int>(id)) || c->IsConstrainingAnyOfThese(geoms, vertices, *this))) {
            doomed.Set(static_cast<int>(id));
            // Children of a doomed constraint go with it. Only this one level is collected here.
            const cow_List<int> children = c->GetChildIds();
            for (int i = 0; i < children.Length(); ++i) doomed.Set(children[i]);
        }
    for (int id : Ids(dims)) DeleteDimension(id);
    for (int id : Ids(doomed)) DeleteConstraint(id);
    for (int id : geomIds) DeleteGeom(id);
    // A vertex the caller selected is kept if a remaining curve still owns it.
    for (int id : Ids(vertices))
        if (const skc_Vertex* v = ConstGetVertex(id); v && v->NmrOwners() == 0) DeleteVertex(id);
    UpdateTimeStamp();
}

// Finds a curve that uses both vertices, or null if there is none or either argument is null. When
// several do, such as two arcs joining the same two ends, the first in the order of a's owners is
// returned.
skc_Geom* skc_Sketch::GetCommonOwner(const skc_Vertex* a, const skc_Vertex* b) const {
    if (!a || !b) return nullptr;
    const cow_List<int> owners = a->GetOwnerIds();
    for (int i = 0; i < owners.Length(); ++i)
        if (b->GetOwner(owners[i])) return a->GetOwner(owners[i]);
    return nullptr;
}
