// The placement object, its stored record and older version, the sketch it finds in its feature,
// and the search for the ties (sktF_PlacementEvaluate.cpp computes the offset and the report).
#include "skt/ftr/impl/sktF_Placement.h"

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_String.h"
#include "app/dbc/dbc_ClassConverter.h"
#include "app/dbc/dbc_Converter.h"
#include "app/dbc/dbc_DatabaseConverter.h"
#include "app/dbc/dbc_Row.h"
#include "app/ddb/DDB_DeepCopy.h"
#include "app/ftr/ftr_Feature.h"
#include "app/nex/nex_DynamicCast.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gmu/impl/gmu_Feature.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"

// Records hold these names, not the numbers: DBWrite stores AsString and the reading constructor
// looks the name up again. Renaming an entry would make existing records unreadable; the null row
// ends the table.
OMU_PRIMENUM_DEFINE_TABLE(sktF_PlacementMethod, 1) = {
    {"FROM_VERTICES", FROM_VERTICES},
    {"FROM_EDGES", FROM_EDGES},
    {nullptr, 0},
};

template class omu_PrimEnum<sktF_PlacementMethod, 1>;

namespace {

// Each handle pairs an index with a stored name. Indices run from 0 to 18: three single fields,
// three ties of five fields each, then _ok, so 3 + 15 + 1 = 19.
const cls_FieldHandle kOffset(0, "_offset");
const cls_FieldHandle kMethod(1, "_method");
const cls_FieldHandle kSketchId(2, "_sketch_id");

// The five fields of one tie, from the first index of the tie.
struct TieFields {
    cls_FieldHandle found, skv, vtx, edge, datum;
};
const TieFields kHor{{3, "_found_dimhor"},
                     {4, "_dimhor_fixed_skv_id"},
                     {5, "_dimhor_fixed_vtx_descriptor"},
                     {6, "_dimhor_fixed_edge_descriptor"},
                     {7, "_dimhor_fixed_datum_pt"}};
// A tie's fields follow its first index in the order of TieFields, so the edge descriptor of this
// tie is 8 + 3 = 11.
const TieFields kVer{{8, "_found_dimver"},
                     {9, "_dimver_fixed_skv_id"},
                     {10, "_dimver_fixed_vtx_descriptor"},
                     {11, "_dimver_fixed_edge_descriptor"},
                     {12, "_dimver_fixed_datum_pt"}};
const TieFields kCoinc{{13, "_found_coinc_verts"},
                       {14, "_coinc_fixed_skv_id"},
                       {15, "_coinc_fixed_vtx_descriptor"},
                       {16, "_coinc_fixed_edge_descriptor"},
                       {17, "_coinc_fixed_datum_pt"}};
const cls_FieldHandle kOk(18, "_ok");

// Fills the tie field by field, so if a later read throws, the descriptors already read are in the
// tie and the constructor's handler can free them. The tie owns both descriptors.
void ReadTie(const cls_ReadVisitor& v, const TieFields& f, sktF_Placement::Tie& tie) {
    tie.found = v.Read(f.found, false);
    tie.skvId = v.Read(f.skv, 0u);
    tie.vtx = v.ReadObject<geu_VtxDescriptor>(f.vtx);
    tie.edge = v.ReadObject<geu_EdgeDescriptor>(f.edge);
    tie.datumPt = v.Read(f.datum, 0u);
}

// Must stay the mirror of ReadTie: same handles, same value types.
void WriteTie(const cls_WriteVisitor& v, const TieFields& f, const sktF_Placement::Tie& tie) {
    v.Write(f.found, tie.found);
    v.Write(f.skv, tie.skvId);
    v.WriteObject(f.vtx, tie.vtx);
    v.WriteObject(f.edge, tie.edge);
    v.Write(f.datum, tie.datumPt);
}

// The 19 attributes in index order: the current schema and version 800 declare the same.
void DeclareAttributes(cls_ClassMetadata& md) {
    md.AddAttribute(kOffset, cls_AttrObject, gsl_PersistentVector::TypeId(), cls_CollNone)
        .AddAttribute(kMethod, cls_AttrEnumName, 0, cls_CollNone)
        .AddAttribute(kSketchId, cls_AttrUnsigned, 0, cls_CollNone);
    // The order of this list has to follow the indices: horizontal 3 to 7, vertical 8 to 12,
    // coincidence 13 to 17.
    for (const TieFields* f : {&kHor, &kVer, &kCoinc})
        md.AddAttribute(f->found, cls_AttrBool, 0, cls_CollNone)
            .AddAttribute(f->skv, cls_AttrUnsigned, 0, cls_CollNone)
            .AddAttribute(f->vtx, cls_AttrObject, geu_VtxDescriptor::TypeId(), cls_CollNone)
            .AddAttribute(f->edge, cls_AttrObject, geu_EdgeDescriptor::TypeId(), cls_CollNone)
            .AddAttribute(f->datum, cls_AttrUnsigned, 0, cls_CollNone);
    md.AddAttribute(kOk, cls_AttrBool, 0, cls_CollNone);
}

// A version-800 record had no base level: the upgraded row names none, so reading gives the
// base a record of its own.
void* Upgrade800(const dbc_Row&, dbc_Row& newRow, int) {
    newRow.SetInt(rfm_FieldHandle("##BaseClassOID"), -1);
    return nullptr;
}

// Takes the reference of a tie from its sketch vertex: a copy of the vertex's model-vertex
// descriptor, else of its model-edge descriptor, else its datum point. An edge descriptor of the
// tie that locates by its stored point prevails over the vertex's (it is copied into the vertex).
bool TakeReference(ske_SkVertex* v, sktF_Placement::Tie& tie) {
    if (!v) return false;
    if (v->_vtx_descriptor) {
        delete tie.vtx;
        tie.vtx = new geu_VtxDescriptor(v->_vtx_descriptor);
        return true;
    }
    if (v->_edge_descriptor) {
        // Here the copy goes the other way, from the tie into the sketch's vertex, so searching
        // for ties can change a vertex even though the sketch is passed as const. This is why
        // FindConstraints keeps the edge descriptors from the previous run.
        if (tie.edge && tie.edge->UsePoint()) {
            *v->_edge_descriptor = *tie.edge;
        } else {
            delete tie.edge;
            tie.edge = new geu_EdgeDescriptor(v->_edge_descriptor);
        }
        return true;
    }
    // Datum point id 0 stands for none; a vertex with neither descriptor nor datum point gives no
    // reference.
    if (v->_dtmpt_id != 0) {
        tie.datumPt = v->_dtmpt_id;
        return true;
    }
    return false;
}

}  // namespace

sktF_Placement::sktF_Placement() = default;

// Only the id is kept. The sketch is looked up in the feature at each Regenerate, so no pointer to
// it can go stale here.
sktF_Placement::sktF_Placement(unsigned sketchId) : m_SketchId(sketchId) {}

// Takes over the sketch id and clones of the descriptors, but not the found flags, vertex ids,
// datum points or offset; Regenerate works those out again.
sktF_Placement::sktF_Placement(const sktF_Placement& other) : gml_BasePlacement(), m_SketchId(other.m_SketchId) {
    CopyDescriptorsFrom(other);
}

sktF_Placement& sktF_Placement::operator=(const sktF_Placement& other) {
    // Without this test, self-assignment would delete the very descriptors that are to be copied.
    if (this == &other) return *this;
    DeleteDescriptors();
    // The offset's persistent id is saved before Reset assigns a new vector and put back
    // afterwards, so the target's offset keeps its own stored identity.
    const cls_Uid offsetId = m_Offset.PersistentId();
    m_SketchId = other.m_SketchId;
    Reset();
    m_Offset.SetPersistentId(offsetId);
    m_Constrained = false;
    CopyDescriptorsFrom(other);
    return *this;
}

sktF_Placement::sktF_Placement(const cls_ReadVisitor& visitor)
    : gml_BasePlacement(cls_ReadVisitor(visitor)), m_Offset(cls_ReadVisitor(visitor, kOffset)), m_Uid(visitor.GetUid()) {
    // The enumeration first: a name outside its table throws before anything is owned.
    m_Method = sktF_PlacementMethod_Enum(visitor.Read(kMethod, cow_String("0"))).Get();
    m_SketchId = visitor.Read(kSketchId, 0u);
    try {
        ReadTie(visitor, kHor, m_Hor);
        ReadTie(visitor, kVer, m_Ver);
        ReadTie(visitor, kCoinc, m_Coinc);
    } catch (...) {
        // A constructor that throws never reaches its destructor, so descriptors read so far must
        // be freed here.
        DeleteDescriptors();
        throw;
    }
    m_Ok = visitor.Read(kOk, false);
    // This flag is not among the stored attributes; it is set regardless of what the ties hold,
    // until FindConstraints decides it afresh.
    m_Constrained = true;
}

sktF_Placement::~sktF_Placement() { DeleteDescriptors(); }

// Leaves the descriptors and the sketch id alone. Callers that want descriptors gone must delete
// them first: assignment drops both kinds, FindConstraints only the vertex ones.
void sktF_Placement::Reset() {
    m_Ok = true;
    m_Method = FROM_VERTICES;
    m_Offset = gsl_Vector(0, 0, 0);
    for (Tie* t : {&m_Hor, &m_Ver, &m_Coinc}) {
        t->found = false;
        t->skvId = 0;
        t->datumPt = 0;
    }
}

// Used by the destructor, assignment and a failed read. Setting the pointers to null makes a
// second call harmless.
void sktF_Placement::DeleteDescriptors() {
    for (Tie* t : {&m_Hor, &m_Ver, &m_Coinc}) {
        delete t->vtx;
        delete t->edge;
        t->vtx = nullptr;
        t->edge = nullptr;
    }
}

// Overwrites the target's pointers without freeing them, so they must be null or already deleted.
// A null descriptor stays null in the copy.
void sktF_Placement::CopyDescriptorsFrom(const sktF_Placement& other) {
    const Tie* from[] = {&other.m_Hor, &other.m_Ver, &other.m_Coinc};
    Tie* to[] = {&m_Hor, &m_Ver, &m_Coinc};
    for (int i = 0; i < 3; ++i) {
        to[i]->vtx = from[i]->vtx ? new geu_VtxDescriptor(from[i]->vtx) : nullptr;
        to[i]->edge = from[i]->edge ? new geu_EdgeDescriptor(from[i]->edge) : nullptr;
    }
}

gml_BasePlacement* sktF_Placement::DeepCopy() const {
    return static_cast<gml_BasePlacement*>(static_cast<sktF_Placement*>(DDB_DeepCopyPtr(this, DynTypeId())));
}

void sktF_Placement::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        cls_WriteVisitor base(visitor, gml_BasePlacement::TypeId());
        gml_BasePlacement::DBWrite(base);
    }
    {
        cls_WriteVisitor offset(visitor, kOffset);
        m_Offset.DBWrite(offset);
    }
    visitor.Write(kMethod, sktF_PlacementMethod_Enum(m_Method).AsString());
    visitor.Write(kSketchId, m_SketchId);
    WriteTie(visitor, kHor, m_Hor);
    WriteTie(visitor, kVer, m_Ver);
    WriteTie(visitor, kCoinc, m_Coinc);
    visitor.Write(kOk, m_Ok);
}

// Unlike version 800, the current class names gml_BasePlacement as its base, which matches the
// base record that DBWrite writes.
void sktF_Placement::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    DeclareAttributes(registrar.AddClassMD(new cls_TypeAdapter<sktF_Placement>(
        "sktF_Placement", TypeId(), ClassVersion(), nullptr, gml_BasePlacement::TypeId())));
}

// Shares DeclareAttributes with the current schema, so an attribute added there would also change
// how version 800 is described.
void sktF_Placement_800::OldClassMetadata(cls_ClassRegistrar& registrar) {
    DeclareAttributes(registrar.CreateClassMD("sktF_Placement", sktF_Placement::TypeId(), 800, nullptr, 1u));
}

// Binds Upgrade800 to the upgrade of version 800 records in converter 806.
void sktF_Placement_800::SchemaChanges(dbc_DatabaseConverter& converter) {
    converter.GetConverter(806).Upgrade("sktF_Placement", sktF_Placement::TypeId(), 800).BindConversionFunction(&Upgrade800);
}

ske_Sketch* sktF_Placement::FindSketch(ftr_Feature* feature) const {
    if (!feature) return nullptr;
    const gmu_Feature& f = nex_dynamicCastRef<gmu_Feature>(*feature, "module/skt/ftr/impl/sktF_Placement", 1076);
    gml_BaseSketch* sketch = nullptr;
    // The profile sketch is tried first, then the path sketch, and the search by id comes last.
    if (f.GetProfileSketch() && f.GetProfileSketch()->GetID() == m_SketchId)
        sketch = f.GetProfileSketch();
    else if (f.GetPathSketch() && f.GetPathSketch()->GetID() == m_SketchId)
        sketch = f.GetPathSketch();
    else
        sketch = f.GetSketchWithId(m_SketchId);
    // The exact type is checked before the static_cast; a sketch of another kind counts as not
    // found.
    if (!sketch || sketch->DynTypeId() != ske_Sketch::TypeId()) return nullptr;
    return static_cast<ske_Sketch*>(sketch);
}

bool sktF_Placement::Regenerate(ftr_Feature* feature, ftr_FeatureList*) {
    ske_Sketch* sketch = FindSketch(feature);
    // Without its sketch there is nothing to place: the placement and the feature stay as they are.
    if (!sketch) return false;
    FindConstraints(*sketch);
    ReportConstraints(sketch, *feature);
    feature->ClearNonPermanentParents();
    // A coincidence takes precedence: if its evaluation fails, the result is false and the
    // dimensions are not tried instead.
    if (m_Coinc.found) {
        const bool r = EvaluateCoincidentConstraint(*feature, *sketch);
        m_Ok = r;
        if (!r) m_Coinc.found = false;
        return r;
    }
    // One dimension is enough to evaluate. With no tie at all, m_Ok is returned as it stands, and
    // the Reset inside FindConstraints set it to true.
    if (m_Hor.found || m_Ver.found) m_Ok = EvaluateDimensionConstraints(*feature, *sketch);
    return m_Ok;
}

void sktF_Placement::FindConstraints(const ske_Sketch& sketch) {
    // The vertex descriptors are taken afresh; the edge descriptors stay, since taking a
    // reference compares against them.
    for (Tie* t : {&m_Hor, &m_Ver, &m_Coinc}) {
        delete t->vtx;
        t->vtx = nullptr;
    }
    // Clears what the last run found. A successful coincidence search skips the dimension search,
    // so old dimension flags would otherwise survive.
    Reset();
    m_Constrained = true;
    if (!FindCoincidentConstraint(sketch) && !FindDimensionConstraints(sketch)) m_Constrained = false;
}

bool sktF_Placement::FindCoincidentConstraint(const ske_Sketch& sketch) {
    // The search gives a vertex id, with 0 for none, and the same id fetches the vertex below.
    const int c = sketch.SearchForConstrainingCoincidence(false);
    m_Coinc.skvId = static_cast<unsigned>(c);
    m_Coinc.found = c != 0;
    if (c == 0) return false;
    // A failure here leaves the found flag set: the evaluation then fails and clears it.
    return TakeReference(sketch.GetVert(c), m_Coinc);
}

bool sktF_Placement::FindDimensionConstraints(const ske_Sketch& sketch) {
    // The two directions are searched independently, and a sketch tied in only one of them still
    // counts as found.
    const int h = sketch.SearchForConstrainingDimension(ske_Sketch::HOR_DIM, false);
    m_Hor.found = h != 0;
    m_Hor.skvId = static_cast<unsigned>(h);
    const int w = sketch.SearchForConstrainingDimension(ske_Sketch::VER_DIM, false);
    m_Ver.skvId = static_cast<unsigned>(w);
    m_Ver.found = w != 0;
    if (!m_Hor.found && !m_Ver.found) return false;
    bool ok = true;
    if (m_Hor.found) ok = TakeReference(sketch.GetVert(h), m_Hor);
    // Both references must succeed. With h = 4 and w = 7, if vertex 4 gives no reference, vertex 7
    // is not asked and both found flags are cleared, while the ids 4 and 7 remain in the ties.
    if (ok && m_Ver.found) ok = TakeReference(sketch.GetVert(w), m_Ver);
    if (!ok) {
        m_Hor.found = false;
        m_Ver.found = false;
        return false;
    }
    return true;
}
