/*
 * Holds a geometry sequence as entity indices grouped by instance and turns it into element
 * objects, hit sets and script text on request. Nothing geometric is stored: an index becomes a
 * hit record, the owner's representation resolves that to a component, and MakeElement places it
 * in the owner's frame. A live array first compares its stored ids with the model's present count,
 * and Index, Slice, Concat and GetIndex hand over to a fresh copy when the two differ. The printed
 * text depends on the global journal form, so the text cached at construction is used only while
 * that form is current.
 */
#include "brp/impl/brp_GeomSeqIntObj.h"

#include <cstdlib>
#include <string>

#include "app/cmdC/cmdC_WIP.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CommandSequence.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_AccessErrorException.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_IndexErrorException.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"
#include "app/ses/sesC_JournalOptions.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

namespace {

void Report(const char* text) { cmdC_WIP::Get().Error(atr_String(text), 0); }

// The script name of the array, used as the last part of every array path. Only vertices and edges
// have an ignored variant; faces and cells print the same whatever the flag says.
const char* ArrayNameOf(brp_HitRecord::brp_CType kind, bool ignored) {
    switch (kind) {
        case brp_HitRecord::VERTEX: return ignored ? "ignoredVertices" : "vertices";
        case brp_HitRecord::EDGE: return ignored ? "ignoredEdges" : "edges";
        case brp_HitRecord::FACE: return "faces";
        default: return "cells";
    }
}

// Adapters from the script tables to the const methods. The static cast is unchecked and relies on
// these tables being attached to geometry sequences only, which SetArrayName does through
// DescribeType.
struct SeqHandlers {
    static const brp_GeomSeqIntObj& Self(const omu_InterfaceObj& o) { return static_cast<const brp_GeomSeqIntObj&>(o); }
    static omu_Primitive* FindAt(omu_InterfaceObj& o, omu_Arguments& a) { return Self(o).FindAt(a); }
    static omu_Primitive* Index(omu_InterfaceObj& o, omu_Arguments& a) { return Self(o).GetIndex(a); }
    static omu_Primitive* FromMask(omu_InterfaceObj& o, omu_Arguments& a) { return Self(o).GetSequenceFromMask(a); }
    static omu_Primitive* PointsOn(const omu_InterfaceObj& o) { return Self(o).PointsOn(); }
};
// The row of nulls closes the table, here and in kSeqMembers, so new entries go before it.
const omu_MethodTableEntry kSeqMethods[] = {{"findAt", &SeqHandlers::FindAt},
                                            {"index", &SeqHandlers::Index},
                                            {"getSequenceFromMask", &SeqHandlers::FromMask},
                                            {nullptr, nullptr}};
const omu_MemberTableEntry kSeqMembers[] = {{"pointsOn", &SeqHandlers::PointsOn, nullptr}, {nullptr, nullptr, nullptr}};

}  // namespace

brp_GeomSeqIntObj::brp_GeomSeqIntObj(const brp_Owner& owner, Kind kind, omu_ListArrayInt ids, bool ignored)
    : omu_IdSeqIntObj(std::move(ids)), m_Owner(owner), m_Kind(kind), m_Ignored(ignored) {
    // The empty name makes SetArrayName build the text from the ids in the current journal form;
    // the form argument 1 is not used on that path.
    SetArrayName(cow_String(), false, 1, false);
}

brp_GeomSeqIntObj::brp_GeomSeqIntObj(const brp_Owner& owner, Kind kind, omu_ListArrayInt ids, const cow_String& name,
                                     bool, bool ignored)
    : omu_IdSeqIntObj(std::move(ids)), m_Owner(owner), m_Kind(kind), m_Ignored(ignored), m_Suffix(name),
      m_SuffixFinal(true) {
    // The text is cached for form 2, the mask form. In another form FullRepr does not match the
    // cache and prints from the ids through MyRepr.
    SetArrayName(name, false, 2, true);
}

// The ".findAt" prefix is added here, so callers pass only the argument text in its parentheses.
// The result is cached for form 0, the coordinate form.
brp_GeomSeqIntObj::brp_GeomSeqIntObj(const brp_Owner& owner, Kind kind, const cow_String& findAtText,
                                     omu_ListArrayInt ids, bool ignored)
    : omu_IdSeqIntObj(std::move(ids)), m_Owner(owner), m_Kind(kind), m_Ignored(ignored),
      m_Suffix(cow_String(std::string(".findAt") + findAtText.CStr())), m_SuffixFinal(true) {
    SetArrayName(m_Suffix, false, 0, true);
}

// Fills the id list with 0 to n-1 for the entities present now: a model with 3 edges gives 0, 1,
// 2. The instance entry is appended even when n is 0, so GetSingleInstanceId and later refreshes
// still have an instance to work on.
brp_GeomSeqIntObj::brp_GeomSeqIntObj(const omu_Shortcut& arrayPath, const brp_Owner& owner, int instanceId, Kind kind,
                                     bool ignored)
    : omu_IdSeqIntObj(omu_ListArrayInt(), arrayPath), m_Owner(owner), m_Kind(kind), m_Ignored(ignored), m_Live(true) {
    const int n = CurrentCount(instanceId);
    cow_List<int> all;
    for (int i = 0; i < n; ++i) all.Append(i);
    m_Ids.Append(omu_IntAndArrayInt(instanceId, all));
    SetArrayName(arrayPath.Path(), true, 1, false);
}

brp_GeomSeqIntObj::~brp_GeomSeqIntObj() = default;

// Shared last step of the constructors. The array name, the instances path and m_WholeArray must
// be set before the text is built, since FullRepr and ArrayPath read them. FullRepr is virtual,
// but during construction the call resolves to this class's own version.
void brp_GeomSeqIntObj::SetArrayName(const cow_String& name, bool wholeArray, int form, bool prefixWithArrayPath) {
    DescribeType(TypeName(), kSeqMethods, kSeqMembers, nullptr, nullptr);
    DoNotJournal("findAt");
    DoNotJournal("getSequenceFromMask");
    m_ArrayName = cow_String(ArrayNameOf(m_Kind, m_Ignored));
    m_InstancesPath = cow_String(m_Owner.ModelShortcut().Path() + ".rootAssembly.instances");
    m_WholeArray = wholeArray;
    // A text that cannot be built now (an owner or instance not there yet) is built when asked.
    try {
        if (name.IsEmpty()) {
            m_CachedPath = FullRepr();
            m_CachedForm = sesC_JournalOptions::GetRecoverGeometry();
        } else {
            m_CachedPath = prefixWithArrayPath ? cow_String(std::string(ArrayPath(-1).CStr()) + name.CStr()) : name;
            m_CachedForm = form;
        }
    } catch (const nex_Exception&) {
        // An empty cache never matches in FullRepr, so the text is worked out again at each
        // request, and an exception from it then reaches the caller.
        m_CachedPath = cow_String();
    }
}

// Uses the cached text only if it was made for the journal form now set. Otherwise a whole array
// prints as its path in every form, and an explicit list is written out by MyRepr.
cow_String brp_GeomSeqIntObj::FullRepr() const {
    if (!m_CachedPath.IsEmpty() && m_CachedForm == sesC_JournalOptions::GetRecoverGeometry()) return m_CachedPath;
    if (m_WholeArray) return ArrayPath(-1);
    return MyRepr();
}

int brp_GeomSeqIntObj::InstanceCount() const { return m_Ids.NumEntries(); }

cow_String brp_GeomSeqIntObj::ArrayPath(int instanceId) const {
    // Raises the access error with the last path that could be built, so a sequence whose instance
    // has since been deleted is still named by its old path. Before any path was built, the
    // default text serves instead.
    const auto refuse = [this]() -> cow_String {
        throw omu_AccessErrorException(atr_String(m_LastArrayPath.IsEmpty() ? DefaultRepr().CStr() : m_LastArrayPath.CStr()));
    };
    if (instanceId == -1) {
        // A sequence over none or several instances has no one array.
        if (InstanceCount() != 1) return refuse();
        instanceId = GetSingleInstanceId();
    }
    std::string path;
    // Id 1000 takes the owner's own path, with no instance name in it. Other ids are looked up in
    // the owner's feature list, and the feature's quoted name follows the instances path.
    if (instanceId == 1000) {
        path = m_Owner.Path() + "." + m_ArrayName.CStr();
    } else {
        const ftr_FeatureList* list = brp_OwnerFeatureList(m_Owner);
        const ftr_Feature* feature = list && instanceId >= 0 ? list->Get(static_cast<unsigned>(instanceId)) : nullptr;
        if (!feature) return refuse();
        path = std::string(m_InstancesPath.CStr()) + brp_QuotedName(feature->GetName()) + "." + m_ArrayName.CStr();
    }
    // Kept for the error text of refuse, which is why the member is mutable.
    m_LastArrayPath = cow_String(path);
    return m_LastArrayPath;
}

// Counts what the model holds now, independent of m_Ids. A negative id, an absent model or, for an
// ignored sequence, an absent virtual topology integrator gives 0, so a live array over them is
// simply empty.
int brp_GeomSeqIntObj::CurrentCount(int instanceId) const {
    const gml_GeometricModel* model = instanceId < 0 ? nullptr : brp_ConstGetGM(brp_OwnerRep(m_Owner), instanceId);
    if (!model) return 0;
    gml_VirtualCompIntegrator* integrator = model->GetVirtualCompIntegrator();
    if (m_Ignored && !integrator) return 0;
    switch (m_Kind) {
        case brp_HitRecord::VERTEX:
            return m_Ignored ? integrator->SoftVertices().length() : model->GetComps(VERTEX_TYPE).length();
        case brp_HitRecord::EDGE: return m_Ignored ? integrator->SoftEdgeCount() : model->NumberOfEdges();
        case brp_HitRecord::FACE: return model->NumberOfFaces();
        case brp_HitRecord::CELL: return model->GetComps(CELL_TYPE).length();
        default: return 0;
    }
}

// For a live array this may differ from the number of stored ids; Refreshed relies on that
// difference.
int brp_GeomSeqIntObj::Length() const {
    if (m_Live) return CurrentCount(GetSingleInstanceId());
    return omu_IdSeqIntObj::Length();
}

// Compares counts, not the entities themselves. The copy it returns holds exactly the present
// count, so the callers' recursion into it ends after one step while the model stays the same.
std::unique_ptr<brp_GeomSeqIntObj> brp_GeomSeqIntObj::Refreshed() const {
    if (!m_Live || Length() == omu_IdSeqIntObj::Length()) return nullptr;
    return std::unique_ptr<brp_GeomSeqIntObj>(
        brp_MakeGeomSeq(m_Shortcut, m_Owner, GetSingleInstanceId(), m_Kind, m_Ignored));
}

const gml_GeometricComponent* brp_GeomSeqIntObj::Component(int instanceId, int index) const {
    const ftr_EvaluatedRep* rep = brp_OwnerRep(m_Owner);
    if (!rep) return nullptr;
    // The index is 0-based here; records made by brp_MakeSeqHit carry index + 1.
    return brp_GetGC(*rep, brp_MakeSeqHit(m_Kind, instanceId, index, m_Ignored));
}

omu_Primitive* brp_GeomSeqIntObj::Element(int instanceId, int index) const {
    const brp_HitRecord hit = brp_MakeSeqHit(m_Kind, instanceId, index, m_Ignored);
    const ftr_EvaluatedRep* rep = brp_OwnerRep(m_Owner);
    const gml_GeometricComponent* component = rep ? brp_GetGC(*rep, hit) : nullptr;
    // The message is the 1-based number: a missing index 4 is reported as "5".
    if (!component) throw omu_IndexErrorException(atr_String(std::to_string(index + 1).c_str()));
    return MakeElement(hit, *component, rep->GetTransform(static_cast<unsigned>(instanceId)),
                       component->GetArbitraryPointIn());
}

omu_Primitive* brp_GeomSeqIntObj::MakeElement(const brp_HitRecord& hit, const gml_GeometricComponent& component,
                                              const gsl_Matrix& placement, const gsl_Point& inPart) const {
    // The point is copied before it is transformed, because the normal below has to be evaluated
    // at the point in the part's frame.
    gsl_Point point = inPart;
    point.Transform(placement);
    gsl_Vector side(0, 0, 0);
    // The side matters only for two-sided faces in the coordinate form, where the element can then
    // tell its two sides apart by the normal. In every other case it stays the zero vector.
    if (m_Kind == brp_HitRecord::FACE && sesC_JournalOptions::GetRecoverGeometry() == 0) {
        const auto* face = static_cast<const gml_FaceGI*>(&component);
        if (face->TwoSided()) {
            try {
                gsl_Vector normal;
                face->EvaluateNormal(normal, inPart);
                side = normal.RotateAndTransform(placement);
            } catch (const nex_Exception&) {
                // A face whose normal cannot be evaluated still gives an element, only without a
                // side.
                side = gsl_Vector(0, 0, 0);
            }
        }
    }
    return brp_MakeGeomObj(m_Owner, hit, point, side);
}

omu_Primitive* brp_GeomSeqIntObj::Index(int position) const {
    if (auto fresh = Refreshed()) return fresh->Index(position);
    int instanceId = 0, index = 0;
    // Uses the stored length rather than the virtual one; past the refresh check the two agree.
    // The call turns the position into an instance id and an index within it.
    ConvertSubscrIndex(position, omu_IdSeqIntObj::Length(), instanceId, index);
    omu_Primitive* element = Element(instanceId, index);
    if (std::getenv("CONVERT_ID")) cmdC_WIP::Get().Warning(atr_String("skip"));
    return element;
}

// Yields an explicit list even from a live array, so the slice keeps its indices when the model
// later changes.
omu_Primitive* brp_GeomSeqIntObj::Slice(int i, int j) const {
    if (auto fresh = Refreshed()) return fresh->Slice(i, j);
    return brp_MakeGeomSeq(m_Owner, m_Kind, Subscripts(i, j), m_Ignored);
}

omu_Primitive* brp_GeomSeqIntObj::Concat(const omu_SeqIntObj& other) const {
    if (auto fresh = Refreshed()) return fresh->Concat(other);
    // Each failed check reports and gives no sequence: going on would need a geometry sequence
    // of this owner and kind that is not there.
    if (!other.IsA(TypeName())) {
        Report("Geometry sequences of different types cannot be concatenated");
        return nullptr;
    }
    const auto& geom = static_cast<const brp_GeomSeqIntObj&>(other);
    if (!(geom.m_Owner == m_Owner)) {
        Report("Geometry sequences with different parents cannot be concatenated");
        return nullptr;
    }
    if (geom.m_Kind != m_Kind) {
        Report("Geometry sequences of different types cannot be concatenated");
        return nullptr;
    }
    // Works on a copy, so neither operand changes. The other sequence may be a stale live array,
    // hence its own refresh.
    omu_ListArrayInt ids = m_Ids;
    if (auto otherFresh = geom.Refreshed()) ids.AppendOrMerge(otherFresh->m_Ids);
    else ids.AppendOrMerge(geom.m_Ids);
    return brp_MakeGeomSeq(m_Owner, m_Kind, ids, m_Ignored);
}

// Builds the text from the ids, never from a stored suffix, in the form now set. A form other than
// 0, 1 or 2 gives an empty text.
cow_String brp_GeomSeqIntObj::MyRepr() const {
    const int form = sesC_JournalOptions::GetRecoverGeometry();
    std::string out;
    if (form == 0) {
        for (int e = 0; e < m_Ids.NumEntries(); ++e) {
            const omu_IntAndArrayInt& entry = m_Ids.Entry(e);
            // An instance without ids is left out here, since it would otherwise leave a "+" or an
            // empty call.
            if (entry.Size() == 0) continue;
            const std::string path = ArrayPath(entry.Key()).CStr();
            // The owner's representation and the instance's placement once per instance; the
            // components and their points in one pass before the text, so that the kernel's
            // reads of a long sequence follow one another.
            const ftr_EvaluatedRep* rep = brp_OwnerRep(m_Owner);
            const gsl_Matrix placement = rep ? rep->GetTransform(static_cast<unsigned>(entry.Key())) : gsl_Matrix();
            std::vector<const gml_GeometricComponent*> components(static_cast<std::size_t>(entry.Size()));
            std::vector<gsl_Point> points(components.size());
            for (int m = 0; m < entry.Size(); ++m) {
                const brp_HitRecord hit = brp_MakeSeqHit(m_Kind, entry.Key(), entry.Ids()[m], m_Ignored);
                const gml_GeometricComponent* component = rep ? brp_GetGC(*rep, hit) : nullptr;
                if (!component) throw omu_IndexErrorException(atr_String(std::to_string(entry.Ids()[m] + 1).c_str()));
                components[static_cast<std::size_t>(m)] = component;
                points[static_cast<std::size_t>(m)] = component->GetArbitraryPointIn();
            }
            // Splits the elements into calls of at most kFindAtChunk: 300 elements of one instance
            // give one call of 254 and one of 46, joined by "+".
            for (int k = 0; k < entry.Size(); k += kFindAtChunk) {
                if (!out.empty()) out += "+";
                out += path + ".findAt(";
                for (int m = k; m < entry.Size() && m < k + kFindAtChunk; ++m) {
                    const auto at = static_cast<std::size_t>(m);
                    std::unique_ptr<omu_Primitive> element(
                        MakeElement(brp_MakeSeqHit(m_Kind, entry.Key(), entry.Ids()[m], m_Ignored), *components[at],
                                    placement, points[at]));
                    const cow_String suffix = static_cast<const brp_GeomInterfaceObj&>(*element).PathSuffix();
                    // The element's suffix begins with the 7 characters of ".findAt", which the
                    // enclosing call has already written; only its argument part is kept.
                    out.append(suffix.View().substr(suffix.Length() > 7 ? 7 : suffix.Length()));
                    out += ",";
                }
                out += ")";
            }
        }
    } else if (form == 1) {
        int runInstance = 0, first = -1, last = -1;
        const auto flush = [&]() {
            // With first at -1 no run is open, so the initial call and an empty sequence write
            // nothing.
            if (first < 0) return;
            if (!out.empty()) out += "+";
            out += std::string(ArrayPath(runInstance).CStr()) + "[" + std::to_string(first) + ":" +
                   std::to_string(last + 1) + "]";
        };
        for (int e = 0; e < m_Ids.NumEntries(); ++e) {
            const omu_IntAndArrayInt& entry = m_Ids.Entry(e);
            for (int k = 0; k < entry.Size(); ++k) {
                const int index = entry.Ids()[k];
                // Extends the run only for the next index of the same instance. Indices 2, 3, 4, 7
                // print as "path[2:5]+path[7:8]", the end being exclusive. A repeated or
                // descending index starts a new run, which preserves the order of the elements.
                if (first >= 0 && entry.Key() == runInstance && index == last + 1) {
                    last = index;
                    continue;
                }
                flush();
                runInstance = entry.Key();
                first = last = index;
            }
        }
        // Writes the last run, which no following index has closed.
        flush();
    } else if (form == 2) {
        for (int e = 0; e < m_Ids.NumEntries(); ++e) {
            const omu_IntAndArrayInt& entry = m_Ids.Entry(e);
            if (e > 0) out += "+";
            omi_BlkBitVect bits;
            // Bits are the 0-based indices themselves, matching what GetSequenceFromMask reads
            // back. A mask has no order, so the elements print as a set.
            for (int k = 0; k < entry.Size(); ++k)
                if (entry.Ids()[k] >= 0) bits.Set(entry.Ids()[k]);
            out += ArrayPath(entry.Key()).CStr();
            if (bits.IsEmpty()) out += "[0:0]";
            else out += std::string(".getSequenceFromMask(mask=") + gdy_createCommandSequenceInMask("", bits, 0).CStr() + ")";
        }
    }
    return cow_String(out);
}

// Leaves out the leading array path, which the caller writes. A stored suffix is returned as it
// stands in form 0, and in the other forms when it is final; otherwise the text comes from the
// ids.
cow_String brp_GeomSeqIntObj::Repr() const {
    const int form = sesC_JournalOptions::GetRecoverGeometry();
    if (form == 0 && !m_Suffix.IsEmpty()) return m_Suffix;
    if (form != 0 && m_Suffix.IsEmpty() && omu_IdSeqIntObj::Length() == 0) return cow_String();
    if (form != 0 && m_SuffixFinal) return m_Suffix;
    std::string out;
    if (form == 0) {
        out = ".findAt(";
        for (int e = 0; e < m_Ids.NumEntries(); ++e)
            for (int k = 0; k < m_Ids.Entry(e).Size(); ++k) {
                std::unique_ptr<omu_Primitive> element(Element(m_Ids.Entry(e).Key(), m_Ids.Entry(e).Ids()[k]));
                const cow_String suffix = static_cast<const brp_GeomInterfaceObj&>(*element).PathSuffix();
                out.append(suffix.View().substr(suffix.Length() > 7 ? 7 : suffix.Length()));
                out += ",";
            }
        return cow_String(out + ")");
    }
    bool firstOne = true;
    for (int e = 0; e < m_Ids.NumEntries(); ++e)
        for (int k = 0; k < m_Ids.Entry(e).Size(); ++k) {
            const int index = m_Ids.Entry(e).Ids()[k];
            // Only the first element omits its path. Unlike MyRepr, each index gets its own range:
            // 2 and 3 of one instance give "[2:3]+path[3:4]".
            if (!firstOne) out += std::string("+") + ArrayPath(m_Ids.Entry(e).Key()).CStr();
            firstOne = false;
            out.append("[").append(std::to_string(index)).append(":").append(std::to_string(index + 1)).append("]");
        }
    return cow_String(out);
}

omu_Primitive* brp_GeomSeqIntObj::GetIndex(omu_Arguments& args) const {
    if (auto fresh = Refreshed()) return fresh->GetIndex(args);
    omu_InterfaceObj* object = nullptr;
    args.Begin("index");
    args.Optional();
    bool got = false;
    // A value error from the argument reader is treated like an absent object, so the script sees
    // the one message below in both cases.
    try {
        got = args.Get("object", brp_GeomInterfaceObj::TypeName(), object);
    } catch (const omu_ValueErrorException&) {
        got = false;
    }
    if (!got || !object) {
        Report("Argument should be a vertex, edge, face or cell");
        return nullptr;
    }
    args.End();
    const brp_HitRecord& wanted = static_cast<const brp_GeomInterfaceObj*>(object)->Hit();
    int position = 0;
    // The position runs on across instances. With indices 2 and 5 in instance 0 and index 0 in
    // instance 1, the element of instance 1 with hit number 1 is at position 2. Kind, instance,
    // number and ignored flag must all match, and the first match wins.
    for (int e = 0; e < m_Ids.NumEntries(); ++e)
        for (int k = 0; k < m_Ids.Entry(e).Size(); ++k, ++position)
            if (wanted.Type() == m_Kind && wanted.InstanceId() == static_cast<unsigned>(m_Ids.Entry(e).Key()) &&
                static_cast<int>(wanted.Index()) == m_Ids.Entry(e).Ids()[k] + 1 &&
                wanted.SoftVirtualTopology() == m_Ignored)
                return new omu_PrimInt(position);
    Report("Index does not exist");
    return nullptr;
}

std::vector<std::unique_ptr<omu_Primitive>> brp_GeomSeqIntObj::GetGeomIntObjs() const {
    std::vector<std::unique_ptr<omu_Primitive>> out;
    const int n = Length();
    // Each Index call makes its own refresh check, and an entity that is gone raises the index
    // error, so the list is never returned with gaps.
    for (int p = 0; p < n; ++p) out.emplace_back(Index(p));
    return out;
}

void brp_GeomSeqIntObj::GetComponents(cow_List<gml_InstanceGC>& components) const {
    for (int e = 0; e < m_Ids.NumEntries(); ++e)
        for (int k = 0; k < m_Ids.Entry(e).Size(); ++k)
            if (const gml_GeometricComponent* c = Component(m_Ids.Entry(e).Key(), m_Ids.Entry(e).Ids()[k]))
                components.Append(gml_InstanceGC(c, static_cast<std::uint32_t>(m_Ids.Entry(e).Key())));
}

void brp_GeomSeqIntObj::GetCompositeHits(gdy_CompositeHitSet& hits, int side) const {
    for (int e = 0; e < m_Ids.NumEntries(); ++e)
        for (int k = 0; k < m_Ids.Entry(e).Size(); ++k) {
            const brp_HitRecord hit = brp_MakeSeqHit(m_Kind, m_Ids.Entry(e).Key(), m_Ids.Entry(e).Ids()[k], m_Ignored, side);
            auto* composite = new gdy_BitVecCompHit(hit.GetCompositeHitCTX(gdy_COMPOSITE_BITVEC));
            composite->AddHit(static_cast<int>(hit.Index()));
            hits.AddCompositeHit(composite);  // joins the instance's hit of the same kind and side
        }
}

// Adds to the bits already set and clears none. The numbers are 1-based here, unlike the 0-based
// masks of the script text.
void brp_GeomSeqIntObj::GetGeomIds(int instanceId, omi_BlkBitVect& bits) const {
    for (int e = 0; e < m_Ids.NumEntries(); ++e)
        if (m_Ids.Entry(e).Key() == instanceId)
            for (int k = 0; k < m_Ids.Entry(e).Size(); ++k) bits.Set(m_Ids.Entry(e).Ids()[k] + 1);
}

// The element objects are temporary and go when the vector does; only their points are handed on
// in the new tuple.
omu_Primitive* brp_GeomSeqIntObj::PointsOn() const {
    std::vector<std::unique_ptr<omu_Primitive>> elements = GetGeomIntObjs();
    auto* out = new omu_PrimTuple(0);
    for (const auto& e : elements) out->Append(static_cast<const brp_GeomInterfaceObj&>(*e).PointOn());
    return out;
}
