// Regeneration of a geometry set: the members are found again (through the components captured
// at construction the first time, through the descriptors afterwards), members not found or in
// locked instances are reported in the regeneration message, virtual edges and faces are
// replaced by their real children, and the set's marks are installed on the kernel entities.
#include <new>
#include <string>

#include "app/atr/atr_Translate.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_HitRecord.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "brp/impl/brp_Utils.h"
#include "geu/impl/geu_CellDescriptor.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_FaceDescriptor.h"
#include "geu/impl/geu_FeatureDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_SetMarks.h"
#include "rgn/ftr/impl/rgnF_GeomSet.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"

namespace {

// Source name and lines passed to the out-of-memory exception. They are fixed constants and do not
// follow edits to this file.
constexpr const char* kSource = "module/rgn/ftr/impl/rgnF_GeomSet";
constexpr int kRegenerateLine = 1294;
constexpr int kLocateLine = 1377;
constexpr unsigned kLockBits = 4;

// Allocation failures injected by tests: positive for descriptor lookups, negative for input
// recoveries of Regenerate.
int s_FailLookups = 0;
int s_FailRecoveries = 0;

// Puts the numbers in place of the "%d" placeholders, in order (the text itself is never used
// as a format).
std::string Substitute(const std::string& text, int first, int second) {
    // With 4 and 3, "edges: %d, found %d" becomes "edges: 4, found 3". A third placeholder would
    // be copied unchanged, because only two values exist.
    std::string out;
    const int values[] = {first, second};
    int next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'd' && next < 2) {
            out += std::to_string(values[next++]);
            // Steps over the 'd'; the loop's own increment steps over the '%'.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Switches the descriptors' point matching off for the lifetime of the guard.
struct IgnoreUsePoint {
    // The setting is static, shared by all descriptors. The destructor sets it to false instead of
    // restoring an earlier value, so guards must not be nested.
    IgnoreUsePoint() { geu_GeomDescriptor::SetIgnoreUsePoint(true); }
    ~IgnoreUsePoint() { geu_GeomDescriptor::SetIgnoreUsePoint(false); }
    IgnoreUsePoint(const IgnoreUsePoint&) = delete;
    IgnoreUsePoint& operator=(const IgnoreUsePoint&) = delete;
};

}  // namespace

// Each call arms one counter and clears the other: 3 fails the next three lookups, -2 the next two
// recoveries, and 0 turns both off.
void rgnF_GeomSet::FailAllocationsForTest(int lookups) {
    if (lookups >= 0) {
        s_FailLookups = lookups;
        s_FailRecoveries = 0;
    } else {
        s_FailLookups = 0;
        s_FailRecoveries = -lookups;
    }
}

bool rgnF_GeomSet::Regenerate(ftr_FeatureList* list, bool /*force*/) {
    // Set before the recovery because RecoverMembers and LocateEntity read it: it lets locked
    // members be looked up, turns on the message and keeps point matching active. Every way out
    // below clears it again.
    m_Regenerating = true;
    try {
        rgnF_Recovered out;
        if (s_FailRecoveries > 0) {
            --s_FailRecoveries;
            throw std::bad_alloc();
        }
        // Asks for all instances. Members of locked instances are still looked up, but they are
        // left out of the output and so count as not found.
        RecoverInput(out, false, -1);
        // A reinforcement set that brought no names gets them from the found components. This has
        // to precede the expansion, since the names are keyed by component positions that the
        // expansion changes.
        if (m_IsReinforcement && out.names.IsEmpty()) {
            m_SetTypeBits |= rgnF_REINFORCEMENT_NAMES;
            if (list) rgnF_GetReinforcementNameMap(*list, out.components, out.instances, out.names);
        }
        ExpandVirtualComponents(out.components, out.codes, out.names);
        gml_InstallSidedSet(out.components, static_cast<int>(GetID()), out.codes, m_HowToSplit, m_HowToMerge,
                            out.names);
    } catch (const std::bad_alloc&) {
        // Cleared before the throw, because an exception leaving this handler does not reach the
        // catch-all below.
        m_Regenerating = false;
        nex_OutOfMemoryException().Throw(kSource, kRegenerateLine);
    } catch (...) {
        m_Regenerating = false;
        throw;
    }
    m_Regenerating = false;
    return true;
}

void rgnF_GeomSet::RecoverInput(rgnF_Recovered& out, bool includeLocked, int instanceKey) {
    RecoverMembers(out, includeLocked, instanceKey, true, [this](Kind kind, int i) {
        // Cells carry no exclusion flag, so they are passed as not excluded.
        return gdy_HitRecord::ExcludedLowerDimEntity(kind != CELLS && ExclusionFlag(kind, i) != 0);
    });
}

void rgnF_GeomSet::RecoverMembers(rgnF_Recovered& out, bool includeLocked, int instanceKey, bool bodyRule,
                                  const std::function<int(Kind, int)>& value) {
    // Starts true and turns false at the first member that is no body candidate, so a set with no
    // member to test stays true.
    if (bodyRule) m_IsBodySet = true;
    const bool ignoreLock = m_Regenerating || includeLocked;
    // ReportCountChanges leaves the message alone when nothing is missing, so the text of an
    // earlier regeneration must be cleared here.
    if (m_Regenerating) SetRegenerationMessage(std::string());
    int found[4] = {0, 0, 0, 0};
    auto walk = [&](Kind kind, auto& descriptors) {
        for (std::size_t i = 0; i < descriptors.size(); ++i) {
            geu_GeomDescriptor* d = descriptors[i].get();
            // Null slots and members of other instances are skipped without being counted. A null
            // slot still counts in the stored totals, so a regeneration reports it as missing.
            if (!d || (instanceKey != -1 && static_cast<int>(d->PartInst()) != instanceKey)) continue;
            const int index = static_cast<int>(i);
            bool locked = false;
            gml_GeometricComponent* gc = RecoverEntity(d, index, kind, ignoreLock, locked);
            // Tested before the lock filter, so a member of a locked instance also affects the
            // flag when it was looked up. Excluded members and reinforcement sets do not.
            if (bodyRule && gc && ExclusionFlag(kind, index) == 0 && !m_IsReinforcement && m_IsBodySet)
                m_IsBodySet = gc->IsBodyCandidate();
            if ((!includeLocked && locked) || !gc) continue;
            ++found[kind];
            out.components.append(gc);
            out.instances.append(static_cast<int>(d->PartInst()));
            out.codes.append(value(kind, index));
            out.agreement.append(d->IsVirtualComp() == gc->IsComposite() ? 1 : 0);
            // Names follow their component's position, which is what the marks are installed by.
            if ((kind == EDGES || kind == FACES) && !m_Names.IsEmpty())
                if (const cow_List<cow_String>* names = m_Names.ConstGet(index))
                    out.names.Insert(out.components.length() - 1, *names);
        }
    };
    // The order of these walks fixes the order of the output lists, and with it the positions that
    // key the names.
    walk(VERTICES, m_Vertices);
    walk(EDGES, m_Edges);
    walk(FACES, m_Faces);
    walk(CELLS, m_Cells);
    if (m_Regenerating) ReportCountChanges(found[0], found[1], found[2], found[3]);
    // Captured components serve one recovery only; later ones go through the descriptors. A
    // recovery limited to one instance drops them as well.
    for (auto& captured : m_Captured) captured.clear();
}

gml_GeometricComponent* rgnF_GeomSet::RecoverEntity(geu_GeomDescriptor* descriptor, int index, Kind kind,
                                                    bool ignoreLock, bool& locked) {
    const ftr_FeatureList* list = GetFeatureList();
    // Without a feature list nothing counts as locked.
    locked = list && list->IsLocked(descriptor->PartInst(), kLockBits);
    if (locked && !ignoreLock) return nullptr;
    // RecoverGC reads this through IsLockedRecovery, so it must be set before the lookup. It is
    // true only for a locked member that is looked up regardless of its lock.
    m_LockedRecovery = ignoreLock && locked;
    // Members added after construction, and sets copied or read, have nothing captured: they go
    // through their descriptors also in the first regeneration.
    const bool captured = index >= 0 && static_cast<std::size_t>(index) < m_Captured[kind].size();
    if (GetState() == 1 || !captured) return LocateEntity(descriptor);
    return CapturedComponent(index, kind);
}

gml_GeometricComponent* rgnF_GeomSet::CapturedComponent(int index, Kind kind) {
    m_LockedRecovery = false;
    const auto& captured = m_Captured[kind];
    if (index < 0 || static_cast<std::size_t>(index) >= captured.size()) return nullptr;
    // The components are held as const while the recovery outputs take non-const pointers.
    return const_cast<gml_GeometricComponent*>(captured[static_cast<std::size_t>(index)]);
}

gml_GeometricComponent* rgnF_GeomSet::LocateEntity(geu_GeomDescriptor* descriptor) const {
    const ftr_FeatureList* list = GetFeatureList();
    const gml_GeometricModel* model =
        list && descriptor ? brp_ConstGetGM(&list->ConstEvaluatedRep(), descriptor->PartInst()) : nullptr;
    // Null means not found, and RecoverMembers then leaves the member out.
    if (!model) return nullptr;
    try {
        // Both paths below share this lambda, so an injected failure takes the same route as a
        // real one.
        auto lookup = [&]() {
            if (s_FailLookups > 0) {
                --s_FailLookups;
                throw std::bad_alloc();
            }
            return RecoverGC(descriptor, model);
        };
        if (m_Regenerating) return lookup();
        // Outside a regeneration the lookup runs with point matching off; the guard switches it
        // back even when the lookup throws.
        IgnoreUsePoint guard;
        return lookup();
    } catch (const std::bad_alloc&) {
        nex_OutOfMemoryException().Throw(kSource, kLocateLine);
    }
}

gml_GeometricComponent* rgnF_GeomSet::RecoverGC(geu_GeomDescriptor* descriptor, const gml_GeometricModel* model) const {
    if (!model || !descriptor) return nullptr;
    // Only edges on id 1000 under the connector rule take the special search. Other descriptor
    // kinds fail the cast and fall through to the unique lookup.
    if (!m_Edges.empty() && descriptor->PartInst() == 1000u && ConnectorRule())
        if (auto* edge = dynamic_cast<geu_EdgeDescriptor*>(descriptor)) return edge->FindConnectorEdge(*model);
    return descriptor->FindEntityUnique(model, IsLockedRecovery());
}

void rgnF_GeomSet::ExpandVirtualComponents(omu_ObjVarray<gml_GeometricComponent>& components,
                                           omu_Varray<int>& values, rgnF_NameMap& names) {
    // Example: components A, V, B with values 0, 1, 0, a name list under key 1 and V composite
    // with two children give A, V1, V2, B with values 0, 1, 1, 0 and that list under keys 1 and 2.
    bool any = false;
    for (int i = 0; i < components.length() && !any; ++i) any = components[i] && components[i]->IsComposite();
    if (!any) return;
    omu_ObjVarray<gml_GeometricComponent> outComponents;
    omu_Varray<int> outValues;
    rgnF_NameMap outNames;
    auto add = [&](gml_GeometricComponent* gc, int i) {
        outComponents.append(gc);
        outValues.append(i < values.length() ? values[i] : 0);
        if (const cow_List<cow_String>* list = names.ConstGet(i)) outNames.Insert(outComponents.length() - 1, *list);
    };
    for (int i = 0; i < components.length(); ++i) {
        gml_GeometricComponent* gc = components[i];
        if (gc && gc->IsComposite()) {
            if (const auto* coedge = dynamic_cast<const vtp_Coedge*>(gc)) {
                // Expands one level only, and a composite without children disappears from the
                // output.
                for (int c = 0; c < coedge->ChildCount(); ++c) add(coedge->Child(c), i);
                continue;
            }
            if (const auto* face = dynamic_cast<const vtp_Face*>(gc)) {
                for (int c = 0; c < face->ChildCount(); ++c) add(face->Child(c), i);
                continue;
            }
        }
        // Null entries, ordinary components and composites of any other type keep their place in
        // the order.
        add(gc, i);
    }
    // The results are built aside and assigned last, because the loop still reads the old values
    // and names by their old positions.
    components = outComponents;
    values = outValues;
    if (!names.IsEmpty()) names = outNames;
}

void rgnF_GeomSet::ReportCountChanges(int vertices, int edges, int faces, int cells) {
    const int stored[] = {NumVertices(), NumEdges(), NumFaces(), NumCells()};
    const int found[] = {vertices, edges, faces, cells};
    // Comparing totals is enough: each descriptor yields at most one component, so no kind can
    // gain what another has lost.
    if (stored[0] + stored[1] + stored[2] + stored[3] == found[0] + found[1] + found[2] + found[3]) return;
    static const char* const kTexts[] = {
        "  Original number of vertices: %d, found %d",
        "  Original number of edges: %d, found %d",
        "  Original number of faces: %d, found %d",
        "  Original number of cells: %d, found %d",
    };
    std::string message = GetName();
    for (int k = 0; k < 4; ++k) {
        if (stored[k] == found[k]) continue;
        message += "\n";
        // The text is translated with its placeholders still in it, and the numbers go in
        // afterwards, so the lookup key does not vary with the counts.
        message += Substitute(atr_TranslatedString(kTexts[k]).AsStdString(), stored[k], found[k]);
    }
    SetRegenerationMessage(message);
}

void rgnF_GetReinforcementNameMap(const ftr_FeatureList& list, const omu_ObjVarray<gml_GeometricComponent>& components,
                                  const omu_Varray<int>& instances, rgnF_NameMap& names) {
    for (int i = 0; i < components.length(); ++i) {
        const gml_GeometricComponent* gc = components[i];
        // Skipped components still use up their index, so the keys remain positions in the
        // component list.
        if (!gc || (gc->CompType() != FACE_TYPE && gc->CompType() != COEDGE_TYPE)) continue;
        // A component without an instance entry is treated as belonging to id 1000.
        const int instance = i < instances.length() ? instances[i] : 1000;
        names.Insert(i, brp_GetReinforcementsOnGC(gc, instance, list, true));
    }
}
