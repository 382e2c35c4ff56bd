// The stored records of the sketch, its display options and its parameters, and the completion
// of a sketch once read.
//
// Reading trusts nothing the record names: the sketch restores its pointers from stored ids, and
// an id naming nothing would leave a null pointer that later work follows, while a counter at or
// below a stored id would make the next add collide. So every table entry must carry its own
// key, every id a curve, relation or parameter names must be held by the sketch (a vertex's owner
// ids that name no curve are dropped), and a sketch that fails is refused with the model database's error (nothing
// half-built is handed out); counters are raised above the ids in use. Entries are read as objects of their own (not as
// objects the read session shares), so that two sketches read from one database never share an entity, and a record
// that two entries name is refused.
#include <algorithm>
#include <string>

#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TableWriter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DisplayOptions.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Parameter.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Spline.h"
#include "skc/impl/skc_StoredEnums.h"
#include "skc/impl/skc_Vertex.h"

using namespace skc_Store;

namespace {

// skc_Sketch
const cls_FieldHandle kId(0, "_id");
const cls_FieldHandle kGeoms(1, "_geoms");
const cls_FieldHandle kVertices(2, "_vertices");
const cls_FieldHandle kDimensions(3, "_dimensions");
const cls_FieldHandle kConstraints(4, "_constraints");
const cls_FieldHandle kParameters(5, "_parameters");
const cls_FieldHandle kLastGeomId(6, "_lastgeomid");
const cls_FieldHandle kLastVertexId(7, "_lastvertexid");
const cls_FieldHandle kLastDimId(8, "_lastdimid");
const cls_FieldHandle kLastConstraintId(9, "_lastconstraintid");
const cls_FieldHandle kLastParameterId(10, "_lastParameterid");
const cls_FieldHandle kXAxisId(11, "_xAxisId");
const cls_FieldHandle kYAxisId(12, "_yAxisId");
const cls_FieldHandle kTransform(13, "_transform");
const cls_FieldHandle kSketchToGrid(14, "_sketch2grid_transform");
const cls_FieldHandle kDisplayOptions(15, "_displayOptions");
const cls_FieldHandle kBaseBBox(16, "_baseBBox");
const cls_FieldHandle kViewType(17, "_viewType");
const cls_FieldHandle kIsConsistent(18, "_is_consistent");
const cls_FieldHandle kCheckAutoConstraint(19, "_check_autoconstraint");
// the box record (gsl_BBox, 778:7): its two corners
constexpr std::uint32_t kBBoxTypeId = 0x30A0007u;
const cls_FieldHandle kBoxMin(0, "_min");
const cls_FieldHandle kBoxMax(1, "_max");
// skc_DisplayOptions
const cls_FieldHandle kShowGrid(0, "_showGrid");
const cls_FieldHandle kGridSize(1, "_gridSize");
const cls_FieldHandle kSheetSize(2, "_sheetSize");
const cls_FieldHandle kSheetAuto(3, "_sheetAuto");
const cls_FieldHandle kGridAuto(4, "_gridAuto");
const cls_FieldHandle kGridFrequency(5, "_gridFrequency");
const cls_FieldHandle kDimensionTextHeight(6, "_dimensionTextHeight");
const cls_FieldHandle kDimensionPrecision(7, "_dimensionPrecision");
const cls_FieldHandle kShowMinorGrid(8, "_showMinorGrid");
const cls_FieldHandle kMinNumMinorGridLines(9, "_minNumMinorGridLines");
const cls_FieldHandle kMaxNumMinorGridLines(10, "_maxNumMinorGridLines");
// skc_Parameter
const cls_FieldHandle kName(0, "_name");
const cls_FieldHandle kAssociatedDim(1, "_associatedDim");
const cls_FieldHandle kExpression(2, "_expression");
const cls_FieldHandle kDimId(3, "_dimId");
const cls_FieldHandle kVarNames(4, "_varNames");
const cls_FieldHandle kOriginalExpression(5, "_originalExpression");
const cls_FieldHandle kParamId(6, "_paramId");
const cls_FieldHandle kStatus(7, "_status");

[[noreturn]] void Refuse(const std::string& what) {
    DBM_FAIL("The stored sketch is damaged: " + what + ".");
}

// Reads a table of the sketch: each entry an object of its own, empty holders kept under their
// keys.
template <class Table>
void ReadTable(const cls_ReadVisitor& visitor, const cls_FieldHandle& field, Table& table) {
    using H = typename Table::Map::mapped_type;
    using T = std::remove_pointer_t<decltype(std::declval<const H&>().Get())>;
    cls_ListReader reader{cls_ReadVisitor(visitor, field)};
    if (reader.Count() != 0 && reader.Collection() != 3) Refuse("a table of the sketch is stored as a list");
    while (reader.More()) {
        const std::uint64_t key = reader.Key();
        if (key > 0x7fffffffu) Refuse("an entry's id " + std::to_string(key) + " is out of range");
        H holder(reader.template NextObject<T>());
        if (!table.Items().emplace(static_cast<unsigned>(key), std::move(holder)).second)
            Refuse("the id " + std::to_string(key) + " stands twice in one table");
    }
}

// Writes a table under a fresh id: tables are the sketch's own and never shared.
template <class Table, class Base>
void WriteTable(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const Table& table) {
    cls_WriteVisitor sub(visitor, field);
    if (!sub.StartWrite(cls_TableTypeId, cls_Uid())) return;
    sub.CheckCollectionType(3);
    cls_TableWriter writer(sub);
    for (const auto& [key, holder] : table.Items()) {
        if (holder) {
            cls_WriteVisitor entry = writer.WriteRequest(key);
            holder->DBWrite(entry);
        } else {
            writer.WriteNull(key, Base::TypeId());
        }
    }
}

template <class Table>
int NextFreeId(const Table& table, int counter) {
    const int above = table.Items().empty() ? 0 : static_cast<int>(table.Items().rbegin()->first) + 1;
    return std::max({counter, above, 0});
}

template <class Table>
void CheckKeys(const Table& table, const char* kind) {
    for (const auto& [key, holder] : table.Items())
        if (holder && holder->GetID() != static_cast<int>(key))
            Refuse(std::string(kind) + " stored under the id " + std::to_string(key) + " carries the id " +
                   std::to_string(holder->GetID()));
}

}  // namespace

// --- skc_DisplayOptions: the background picture is never stored and reads back empty.

skc_DisplayOptions::skc_DisplayOptions(const cls_ReadVisitor& visitor)
    : _showGrid(visitor.Read(kShowGrid, false)),
      _showMinorGrid(visitor.Read(kShowMinorGrid, false)),
      _gridSize(visitor.Read(kGridSize, 0.0)),
      _sheetSize(visitor.Read(kSheetSize, 0.0)),
      _sheetAuto(visitor.Read(kSheetAuto, false)),
      _gridAuto(visitor.Read(kGridAuto, false)),
      _gridFrequency(visitor.Read(kGridFrequency, 0)),
      _minNumMinorGridLines(visitor.Read(kMinNumMinorGridLines, 0)),
      _maxNumMinorGridLines(visitor.Read(kMaxNumMinorGridLines, 0)),
      _dimensionTextHeight(visitor.Read(kDimensionTextHeight, 0.0)),
      _dimensionPrecision(visitor.Read(kDimensionPrecision, 0)),
      _backgroundImage(nullptr, 4, false),
      m_Uid(visitor.GetUid()) {}

void skc_DisplayOptions::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kShowGrid, _showGrid);
    visitor.Write(kGridSize, _gridSize);
    visitor.Write(kSheetSize, _sheetSize);
    visitor.Write(kSheetAuto, _sheetAuto);
    visitor.Write(kGridAuto, _gridAuto);
    visitor.Write(kGridFrequency, _gridFrequency);
    visitor.Write(kDimensionTextHeight, _dimensionTextHeight);
    visitor.Write(kDimensionPrecision, _dimensionPrecision);
    visitor.Write(kShowMinorGrid, _showMinorGrid);
    visitor.Write(kMinNumMinorGridLines, _minNumMinorGridLines);
    visitor.Write(kMaxNumMinorGridLines, _maxNumMinorGridLines);
}

// --- skc_Parameter: outside any sketch and solver until the sketch binds it again.

skc_Parameter::skc_Parameter(const cls_ReadVisitor& visitor)
    : m_Uid(visitor.GetUid()),
      m_Name(visitor.Read(kName, cow_String())),
      m_AssociatedDim(visitor.Read(kAssociatedDim, cow_String())),
      m_Expression(visitor.Read(kExpression, cow_String())),
      m_DimId(visitor.Read(kDimId, 0)),
      m_VarNames(ReadTexts(visitor, kVarNames)),
      m_OriginalExpression(visitor.Read(kOriginalExpression, cow_String())),
      m_ParamId(visitor.Read(kParamId, 0)),
      m_Status(ReadEnum<skc_Status>(visitor, kStatus)) {}

void skc_Parameter::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kName, m_Name);
    visitor.Write(kAssociatedDim, m_AssociatedDim);
    visitor.Write(kExpression, m_Expression);
    visitor.Write(kDimId, m_DimId);
    WriteTexts(visitor, kVarNames, m_VarNames);
    visitor.Write(kOriginalExpression, m_OriginalExpression);
    visitor.Write(kParamId, m_ParamId);
    WriteEnum(visitor, kStatus, m_Status);
}

// --- skc_Sketch

skc_Sketch::skc_Sketch(const cls_ReadVisitor& visitor)
    : gml_BaseSketch(cls_ReadVisitor(visitor)),
      m_LastGeomId(static_cast<int>(visitor.Read(kLastGeomId, 0u))),
      m_LastVertexId(static_cast<int>(visitor.Read(kLastVertexId, 0u))),
      m_LastDimId(static_cast<int>(visitor.Read(kLastDimId, 0u))),
      m_LastConstraintId(static_cast<int>(visitor.Read(kLastConstraintId, 0u))),
      m_LastParameterId(static_cast<int>(visitor.Read(kLastParameterId, 0u))),
      m_XAxisId(static_cast<unsigned>(visitor.Read(kXAxisId, 0))),
      m_YAxisId(static_cast<unsigned>(visitor.Read(kYAxisId, 0))),
      m_Transform(ReadMatrix(visitor, kTransform)),
      m_SketchToGrid(ReadMatrix(visitor, kSketchToGrid)),
      m_DisplayOptions(cls_ReadVisitor(visitor, kDisplayOptions)),
      m_ViewType(ReadEnum<skc_ViewEnm>(visitor, kViewType)),
      m_Id(static_cast<unsigned>(visitor.Read(kId, 0))),
      m_IsConsistent(visitor.Read(kIsConsistent, false)),
      m_CheckAutoConstraint(visitor.Read(kCheckAutoConstraint, false)),
      m_Uid(visitor.GetUid()) {
    const cls_ReadVisitor box(visitor, kBaseBBox);
    if (box.HasRecord()) {
        const gsl_Point low = ReadPoint(box, kBoxMin), high = ReadPoint(box, kBoxMax);
        if (low.X() <= high.X() && low.Y() <= high.Y() && low.Z() <= high.Z()) m_BaseBBox = gsl_BBox(low, high);
    }
    ReadTable(visitor, kGeoms, m_Geoms);
    ReadTable(visitor, kVertices, m_Vertices);
    ReadTable(visitor, kDimensions, m_Dimensions);
    ReadTable(visitor, kConstraints, m_Constraints);
    {
        cls_ListReader reader{cls_ReadVisitor(visitor, kParameters)};
        m_Parameters.Items().reserve(reader.Count());
        while (reader.More()) m_Parameters.Items().emplace_back(reader.NextObject<skc_Parameter>());
    }
    // No dimension system and no profiles (as members say); the first evaluation builds it.
    RaiseCounters();
    RecoverPointersFromIds();
    CheckStoredIds();
    UpdateFromSolver(false);
    UpdateTimeStamp();
}

void skc_Sketch::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        cls_WriteVisitor base(visitor, gml_BaseSketch::TypeId());
        gml_BaseSketch::DBWrite(base);
    }
    RenewCopiedUids(visitor);
    visitor.Write(kId, static_cast<int>(m_Id));
    WriteTable<GeomTable, skc_Geom>(visitor, kGeoms, m_Geoms);
    WriteTable<VertexTable, skc_Vertex>(visitor, kVertices, m_Vertices);
    WriteTable<DimTable, skc_Dim>(visitor, kDimensions, m_Dimensions);
    WriteTable<ConstraintTable, skc_Constraint>(visitor, kConstraints, m_Constraints);
    {
        cls_WriteVisitor sub(visitor, kParameters);
        if (sub.StartWrite(cls_ListTypeId, cls_Uid())) {
            sub.CheckCollectionType(1);
            cls_ListWriter writer(sub);
            for (const auto& holder : m_Parameters.Items()) writer.WriteObject(holder.Get());
        }
    }
    visitor.Write(kLastGeomId, static_cast<unsigned>(m_LastGeomId));
    visitor.Write(kLastVertexId, static_cast<unsigned>(m_LastVertexId));
    visitor.Write(kLastDimId, static_cast<unsigned>(m_LastDimId));
    visitor.Write(kLastConstraintId, static_cast<unsigned>(m_LastConstraintId));
    visitor.Write(kLastParameterId, static_cast<unsigned>(m_LastParameterId));
    visitor.Write(kXAxisId, static_cast<int>(m_XAxisId));
    visitor.Write(kYAxisId, static_cast<int>(m_YAxisId));
    WriteMatrix(visitor, kTransform, m_Transform);
    WriteMatrix(visitor, kSketchToGrid, m_SketchToGrid);
    {
        cls_WriteVisitor sub(visitor, kDisplayOptions);
        m_DisplayOptions.DBWrite(sub);
    }
    if (m_BaseBBox.IsEmpty()) {
        visitor.WriteNull(kBaseBBox, kBBoxTypeId);
    } else {
        cls_WriteVisitor sub(visitor, kBaseBBox);
        if (sub.StartWrite(kBBoxTypeId, cls_Uid())) {
            WritePoint(sub, kBoxMin, m_BaseBBox.Min());
            WritePoint(sub, kBoxMax, m_BaseBBox.Max());
        }
    }
    WriteEnum(visitor, kViewType, m_ViewType);
    visitor.Write(kIsConsistent, m_IsConsistent);
    visitor.Write(kCheckAutoConstraint, m_CheckAutoConstraint);
}

void skc_Sketch::RenewCopiedUids(const cls_WriteVisitor&) const {
    // A copy of an entity, relation or parameter takes some or all of its source's ids (which
    // levels differs by class), and one save keeps one record per id: a copy inside this sketch,
    // or this sketch and a copy of it in one save, would read back as its source. The entries
    // belong to this sketch alone and the ids are storage identity only, so every entry takes
    // fresh ones for each save.
    for (const auto& [key, curve] : m_Geoms.Items())
        if (curve) curve->RenewUids();
    for (const auto& [key, vertex] : m_Vertices.Items())
        if (vertex) vertex->RenewUids();
    for (const auto& [key, dimension] : m_Dimensions.Items())
        if (dimension) dimension->RenewUids();
    for (const auto& [key, constraint] : m_Constraints.Items())
        if (constraint) constraint->RenewUids();
    for (const auto& parameter : m_Parameters.Items())
        if (parameter) parameter->RenewUids();
}

void skc_Sketch::RaiseCounters() {
    m_LastGeomId = NextFreeId(m_Geoms, m_LastGeomId);
    m_LastVertexId = NextFreeId(m_Vertices, m_LastVertexId);
    m_LastDimId = NextFreeId(m_Dimensions, m_LastDimId);
    m_LastConstraintId = NextFreeId(m_Constraints, m_LastConstraintId);
    int above = std::max(m_LastParameterId, 0);
    for (const auto& parameter : m_Parameters.Items())
        if (parameter && parameter->GetParamId() >= above) above = parameter->GetParamId() + 1;
    m_LastParameterId = above;
}

void skc_Sketch::CheckStoredIds() {
    CheckKeys(m_Geoms, "a curve");
    CheckKeys(m_Vertices, "a vertex");
    CheckKeys(m_Dimensions, "a dimension");
    CheckKeys(m_Constraints, "a constraint");
    for (const auto& [key, curve] : m_Geoms.Items()) {
        if (!curve) continue;
        if (const auto* spline = dynamic_cast<const skc_Spline*>(curve.Get()))
            if (!spline->HasSoundControlData())
                Refuse("the control data of the spline " + std::to_string(key) + " cannot make a curve");
        for (int i = 0; i < curve->NmrVertices(); ++i)
            if (!curve->ConstGetVertex(i))
                Refuse("the curve " + std::to_string(key) + " names a vertex the sketch does not hold");
    }
    // An owner id naming no curve is what a curve deleted on its own leaves behind in a sketch
    // that works: it is dropped (as an inconsistent sketch's are), not refused.
    for (const auto& [key, vertex] : m_Vertices.Items()) {
        if (!vertex) continue;
        const cow_List<int> owners = vertex->OwnerIdsInOrder();
        for (int i = 0; i < owners.Length(); ++i)
            if (!vertex->GetOwner(owners[i])) vertex->RemoveOwner(owners[i]);
    }
    auto checkRelation = [](const skc_Relation& relation, const char* kind, unsigned key) {
        for (int i = 0; i < relation.NmrEntities(); ++i)
            if (!relation.GetEntity(i))
                Refuse(std::string(kind) + " " + std::to_string(key) + " names an entity the sketch does not hold");
    };
    for (const auto& [key, constraint] : m_Constraints.Items())
        if (constraint) checkRelation(*constraint, "the constraint", key);
    for (const auto& [key, dimension] : m_Dimensions.Items()) {
        if (!dimension) continue;
        checkRelation(*dimension, "the dimension", key);
        // An angle is measured between straight curves only.
        if (const auto* angle = dynamic_cast<const skc_DimAng*>(dimension.Get()))
            if (!angle->GetFirstLine()->IsStraight() || !angle->GetSecondLine()->IsStraight())
                Refuse("the angular dimension " + std::to_string(key) + " names a curve that is not straight");
    }
    for (const auto& parameter : m_Parameters.Items()) {
        if (!parameter) continue;
        if (parameter->GetDimensionId() != -1 && !parameter->GetDimension())
            Refuse("the parameter \"" + parameter->GetName().AsStdString() +
                   "\" names a dimension the sketch does not hold");
        if (!skc_Parameter::IsStoredExpressionSound(parameter->GetParsedExpression(), parameter->GetExpression(),
                                                    parameter->GetVarNames()))
            Refuse("the expression of the parameter \"" + parameter->GetName().AsStdString() + "\" cannot be read");
    }
}
