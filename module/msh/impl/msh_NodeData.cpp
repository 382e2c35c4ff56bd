/*
 * Keeps a msh_Node record (kind and surface parameters) beside the nodes of the base store,
 * matched by index. Appending extends the coordinates and the records together, and the delete
 * methods renumber or reset the records after the base store has changed. Data flows both ways
 * between position and parameters: projection moves a node and then refreshes or invalidates its
 * parameters, while reprojection computes positions from valid parameters. The record count is
 * held separately from the node count, so several methods test the index against m_Count before
 * they touch a record. Stored data takes the form of parallel lists, one entry per record.
 */
#include "msh/impl/msh_NodeData.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayList.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_AssertException.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "app/uti/uti_CoordCont3D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {

constexpr const char* kSource = "msh/impl/msh_NodeData";
constexpr int kDebugFlag = 800;
// The surface type of a virtual face whose members do not lie on one surface: it has no
// parameters of its own.
constexpr int kNoCommonSurface = 6;
// Nodes projected between two polls for a user interrupt (the poll follows the next one).
constexpr int kPollInterval = 100;

// The reading constructor, DBWrite and BuildClassMetadata share these handles, so the three agree
// on the names and order of the stored fields.
const cls_FieldHandle kGrowth(0, "gr");
const cls_FieldHandle kParamX(1, "paramX");
const cls_FieldHandle kParamY(2, "paramY");
const cls_FieldHandle kNodeType(3, "nodeType");
const cls_FieldHandle kParamSet(4, "paramSet");

using FloatList = cls_xp1DArrayList<float, 53>;
using IntList = cls_xp1DArrayList<int, 54>;
using NameList = cls_xp1DArrayList<std::string, 55>;

[[noreturn]] void Fail(const std::string& what) {
    NEX_THROW(nex_AssertException(atr_String("msh_NodeData: " + what)));
}

// A stored list must hold one entry per node.
void CheckStoredLength(std::size_t length, unsigned nodes, const char* name) {
    if (length != nodes)
        throw dbm_DatabaseException("msh_NodeData: the stored list \"" + std::string(name) + "\" has " +
                                    std::to_string(length) + " entries for " + std::to_string(nodes) + " nodes");
}

}  // namespace

// --- construction ------------------------------------------------------------------------------

msh_NodeData::msh_NodeData(unsigned n, double growthRatio)
    : bme_NodeData(3, n + 1), m_Capacity(static_cast<int>(n) + 1), m_Growth(growthRatio),
      m_Records(new msh_Node[n + 1]) {}

// Copies the full capacity but only the m_Count records in use; the remaining slots are default
// records. The uids are not taken over, so the copy does not share the stored identity of the
// source.
msh_NodeData::msh_NodeData(const msh_NodeData& other)
    : bme_NodeData(other), m_Capacity(other.m_Capacity), m_Growth(other.m_Growth), m_Count(other.m_Count) {
    if (m_Capacity > 0) {
        m_Records.reset(new msh_Node[static_cast<std::size_t>(m_Capacity)]);
        std::copy(other.m_Records.get(), other.m_Records.get() + m_Count, m_Records.get());
    }
}

// Reads the base store first, because its node count is what the four record lists are checked
// against. The uids of the object and of its lists are kept and used again by DBWrite.
msh_NodeData::msh_NodeData(const cls_ReadVisitor& visitor)
    : bme_NodeData(cls_ReadVisitor(visitor)), m_Growth(visitor.Read(kGrowth, 2.0)), m_Uid(visitor.GetUid()) {
    const FloatList us(cls_ReadVisitor(visitor, kParamX), &m_ParamXUid);
    const FloatList vs(cls_ReadVisitor(visitor, kParamY), &m_ParamYUid);
    const NameList kinds(cls_ReadVisitor(visitor, kNodeType), &m_NodeTypeUid);
    const IntList set(cls_ReadVisitor(visitor, kParamSet), &m_ParamSetUid);
    const unsigned nodes = GetNumNodes();
    CheckStoredLength(us.Count(), nodes, "paramX");
    CheckStoredLength(vs.Count(), nodes, "paramY");
    CheckStoredLength(kinds.Count(), nodes, "nodeType");
    CheckStoredLength(set.Count(), nodes, "paramSet");
    // Counts and capacities are held as int, so a larger node count could not be represented.
    if (nodes > static_cast<unsigned>(INT_MAX)) throw dbm_DatabaseException("msh_NodeData: too many stored nodes");
    // Filled in a local array and moved into the member only when complete, so a kind name that
    // fails to convert by throwing leaks nothing.
    std::unique_ptr<msh_Node[]> records(nodes ? new msh_Node[nodes] : nullptr);
    for (unsigned i = 0; i < nodes; ++i) {
        msh_Node& r = records[i];
        r.paramX = us[i];
        r.paramY = vs[i];
        r.nodeType = msh_MeshNodeType_Enum::FromStoredName(cow_String(kinds[i].c_str())).Get();
        r.paramSet = set[i] != 0;
    }
    m_Records = std::move(records);
    m_Capacity = m_Count = static_cast<int>(nodes);
}

msh_NodeData::~msh_NodeData() = default;

bme_NodeData* msh_NodeData::Clone() const { return new msh_NodeData(*this); }

msh_NodeData& msh_NodeData::operator=(const msh_NodeData& other) {
    if (*this != other) {
        std::unique_ptr<msh_Node[]> records(other.m_Capacity > 0 ? new msh_Node[static_cast<std::size_t>(other.m_Capacity)]
                                                                 : nullptr);
        if (records) std::copy(other.m_Records.get(), other.m_Records.get() + other.m_Count, records.get());
        m_Records = std::move(records);
        m_Count = other.m_Count;
        m_Capacity = other.m_Capacity;
        m_Growth = other.m_Growth;
    }
    return *this;
}

// Compares the records alone, by kind and by parameters within 1e-6. Coordinates, capacity, growth
// ratio and paramSet play no part, so equal here does not mean the same positions.
bool msh_NodeData::operator==(const msh_NodeData& other) const {
    if (m_Count != other.m_Count) return false;
    for (int i = 0; i < m_Count; ++i)
        if (!m_Records[static_cast<std::size_t>(i)].IsEqual(other.m_Records[static_cast<std::size_t>(i)], 1e-6f))
            return false;
    return true;
}

// --- records -----------------------------------------------------------------------------------

void msh_NodeData::CheckRecord(unsigned node) const {
    // The bound is the record count, not the node count: a node without a record is refused too.
    if (node >= static_cast<unsigned>(m_Count))
        Fail("node " + std::to_string(node) + " has no record (" + std::to_string(m_Count) + " records)");
}

const msh_Node& msh_NodeData::GetNode(unsigned node) const {
    CheckRecord(node);
    return m_Records[node];
}

// The reference points into the record array, so it dangles once an append or SetLength
// reallocates.
msh_Node& msh_NodeData::GetNodeToModify(unsigned node) {
    CheckRecord(node);
    return m_Records[node];
}

msh_MeshNodeType msh_NodeData::GetNodeType(unsigned node) const { return GetNode(node).nodeType; }

void msh_NodeData::GetParams(unsigned node, float& u, float& v) const { GetNode(node).GetParams(u, v); }

// Reserves room and never shrinks: a request within the current capacity returns unchanged, and
// the record count stays as it was. New slots hold default records. The argument is converted to
// int, so zero and values that turn negative are reported in debug mode and otherwise ignored.
void msh_NodeData::SetLength(unsigned n) {
    const int length = static_cast<int>(n);
    if (length <= 0) {
        if (typ_DebugFlags::GetDebugFlags(kDebugFlag) >= 2) {
            pnt_PrettyPrint::StartDebug(kSource, __LINE__);
            pnt_debugPrint << "Error in msh_NodeData::SetLength\n"
                           << "cannot allocate an Data of size " << length << "\n";
            pnt_PrettyPrint::EndDebug();
        }
        return;
    }
    if (m_Records && m_Capacity >= length) return;
    std::unique_ptr<msh_Node[]> records(new msh_Node[static_cast<std::size_t>(length)]);
    const int kept = std::min(m_Count, length);
    if (m_Records) std::copy(m_Records.get(), m_Records.get() + kept, records.get());
    m_Records = std::move(records);
    m_Capacity = length;
    m_Count = kept;
}

// Changes only the count and allocates nothing, so SetLength has to provide the room first.
// Raising the count exposes slots as they are, including records left over from before an earlier
// lowering.
void msh_NodeData::SetNumNodeRecords(int n) {
    if (n > m_Capacity) mut_ThrowMesException("msh_NodeData: Array bound exceeded.", kSource, __LINE__);
    if (n < 0) Fail("a record count of " + std::to_string(n));
    m_Count = n;
}

// Takes ownership of the array, which must come from new[] because the member releases it with
// delete[]. The check comes before the takeover, so if it throws the caller still owns the array.
void msh_NodeData::SetNodeRecords(msh_Node* records, int count, int capacity) {
    if (capacity < 0 || count < 0 || count > capacity || (capacity > 0 && !records))
        Fail("records of count " + std::to_string(count) + " and capacity " + std::to_string(capacity));
    m_Records.reset(records);
    m_Count = count;
    m_Capacity = capacity;
}

// The first allocation is 128 records; later ones multiply the capacity by the growth ratio, so
// 128 with a ratio of 2 becomes 256. The record must not be a reference into this object's own
// array, because growing frees that array before the record is copied.
void msh_NodeData::AppendRecord(const msh_Node& record) {
    if (m_Count >= m_Capacity) {
        int grown = 128;
        if (m_Capacity > 0) {
            // A ratio of 1 or less (or one read from a damaged record) still adds a record.
            const double scaled = static_cast<double>(m_Capacity) * m_Growth;
            grown = scaled > m_Capacity && scaled < static_cast<double>(INT_MAX) ? static_cast<int>(scaled)
                                                                                 : m_Capacity + 1;
        }
        SetLength(static_cast<unsigned>(grown));
    }
    m_Records[static_cast<std::size_t>(m_Count++)] = record;
}

// --- appending ---------------------------------------------------------------------------------

unsigned msh_NodeData::Append(float x, float y, float z, float u, float v, msh_MeshNodeType kind) {
    const unsigned index = bme_NodeData::AppendNode(x, y, z);
    AppendRecord(msh_Node(u, v, kind));
    return index;
}

// The parameters stay at (0, 0) and unset; only the kind is known for such a node.
unsigned msh_NodeData::Append(float x, float y, float z, msh_MeshNodeType kind) {
    const unsigned index = bme_NodeData::AppendNode(x, y, z);
    msh_Node record;
    record.nodeType = kind;
    AppendRecord(record);
    return index;
}

// For planar data: the parameters double as x and y, with z = 0.
unsigned msh_NodeData::Append(float u, float v, msh_MeshNodeType kind) { return Append(u, v, 0.0f, u, v, kind); }

unsigned msh_NodeData::Append(const msh_NodeData& other, unsigned i) {
    // Taken as a copy, since other may be this same object and AppendRecord may then free the
    // array that a reference would point into.
    const msh_Node record = other.GetNode(i);
    const float* p = other.Coord(i);
    const unsigned index = bme_NodeData::AppendNode(p[0], p[1], p[2]);
    AppendRecord(record);
    return index;
}

unsigned msh_NodeData::Append(const msh_NodeData& other, unsigned i, msh_MeshNodeType kind) {
    msh_Node record = other.GetNode(i);
    record.nodeType = kind;
    const float* p = other.Coord(i);
    const unsigned index = bme_NodeData::AppendNode(p[0], p[1], p[2]);
    AppendRecord(record);
    return index;
}

void msh_NodeData::Append(const msh_NodeData& other) {
    const unsigned n = other.GetNumNodes();  // other may be this node data
    for (unsigned i = 0; i < n; ++i) Append(other, i);
}

unsigned msh_NodeData::AppendNode(float x, float y, float z, int label) {
    const unsigned index = bme_NodeData::AppendNode(x, y, z, label);
    AppendRecord(msh_Node());
    return index;
}

unsigned msh_NodeData::AppendNode(float x, float y, float z) {
    const unsigned index = bme_NodeData::AppendNode(x, y, z);
    AppendRecord(msh_Node());
    return index;
}

void msh_NodeData::AppendNodes(const uti_CoordCont3D& coords) {
    const int added = static_cast<int>(coords.Size());
    // When the new records would reach the capacity, room for twice the number added is reserved,
    // so a following batch of the same size needs no reallocation. With 10 records, 5 added and a
    // capacity of 12, the new capacity is 20.
    if (m_Count + added >= m_Capacity) SetLength(static_cast<unsigned>(m_Count + 2 * added));
    for (int i = 0; i < added; ++i) AppendRecord(msh_Node());
    bme_NodeData::AppendNodes(coords);
}

// The record keeps one record per node: nodes taken from a plain node store get default ones.
void msh_NodeData::AppendNodes(const bme_NodeData& other) {
    // Read before the base call, because other may be this object and its node count would then
    // have grown already.
    const int added = static_cast<int>(other.GetNumNodes());
    bme_NodeData::AppendNodes(other);
    if (added > 0 && m_Count + added >= m_Capacity) SetLength(static_cast<unsigned>(m_Count + 2 * added));
    for (int i = 0; i < added; ++i) AppendRecord(msh_Node());
}

// --- deleting ----------------------------------------------------------------------------------

void msh_NodeData::DeleteNode(unsigned node) {
    bme_NodeData::DeleteNode(node);  // refuses a node outside the store before anything changes
    // Removing one node sets the records of all nodes back to unset and NOT_KNOWN. As they are
    // then identical, dropping the last one serves as well as dropping the node's own. Callers
    // that need kinds or parameters afterwards have to assign them again.
    for (int i = 0; i < m_Count; ++i) {
        msh_Node& r = m_Records[static_cast<std::size_t>(i)];
        r.paramX = r.paramY = 0.0f;
        r.paramSet = false;
        r.nodeType = NOT_KNOWN;
    }
    if (m_Count > 0) --m_Count;
}

// The map gives each old node its new index, or a negative value if the node goes. For the map 0,
// -1, 1 the record of node 2 moves to slot 1 and a count of 3 becomes 2.
void msh_NodeData::DeleteNodes(const int* oldToNew) {
    // Taken before the base call shrinks the store, since the map has one entry per old node.
    const unsigned nodes = GetNumNodes();
    bme_NodeData::DeleteNodes(oldToNew);  // refuses a map that is not a renumbering, changing nothing
    const int old = std::min(m_Count, static_cast<int>(nodes));
    // A separate array is filled so that no record is overwritten before it has been moved.
    std::unique_ptr<msh_Node[]> records(m_Capacity > 0 ? new msh_Node[static_cast<std::size_t>(m_Capacity)] : nullptr);
    int count = m_Count;
    for (int i = 0; i < old; ++i) {
        const int target = oldToNew[i];
        if (target < 0)
            --count;
        else
            records[static_cast<std::size_t>(target)] = m_Records[static_cast<std::size_t>(i)];
    }
    m_Records = std::move(records);
    m_Count = count;
}

// Returns a copy of the coordinates, three floats per node, in memory from mem_Malloc that the
// caller has to release. An empty store gives null.
float* msh_NodeData::GetNodalPositions() const {
    const std::size_t n = 3u * GetNumNodes();
    if (n == 0) return nullptr;
    auto* out = static_cast<float*>(mem_Malloc(n * sizeof(float)));
    std::copy(GetCoordArray(), GetCoordArray() + n, out);
    return out;
}

// --- projection --------------------------------------------------------------------------------

void msh_NodeData::Poll(int& counter) const {
    // The counter belongs to the calling loop and runs from 0 to 100, so the 101st call is the one
    // that polls.
    if (counter != kPollInterval) {
        ++counter;
        return;
    }
    counter = 0;
    cmdC_WIP::Get().CheckInterrupt(kSource, __LINE__);
}

void msh_NodeData::ProjectOne(const gml_FaceGI& face, unsigned node, bool evaluate, bool ontoFace) {
    const float* c = Coord(node);
    const gsl_Point point(c[0], c[1], c[2]);
    // Starting from the node's own position means the node stays put if the projection leaves foot
    // unset.
    gsl_Point foot = point;
    if (ontoFace)
        face.ProjectOntoFace(point, foot);
    else
        face.ProjectOntoSurf(point, foot);
    SetNodalCoord(node, static_cast<float>(foot.X()), static_cast<float>(foot.Y()), static_cast<float>(foot.Z()));
    // A node without a record is still moved; there are just no parameters to update.
    if (node >= static_cast<unsigned>(m_Count)) return;
    msh_Node& r = m_Records[node];
    // Without evaluation the old parameters would describe the position before the move, so they
    // are marked invalid rather than kept. The same happens on a face with no common surface,
    // which has no parameters to evaluate.
    if (evaluate && face.Type() != kNoCommonSurface) {
        gsl_Point uv;
        // The parameters come from the foot in double precision, not from the coordinates rounded
        // to float.
        face.EvaluateParameters(uv, foot);
        r.paramX = static_cast<float>(uv.X());
        r.paramY = static_cast<float>(uv.Y());
        r.paramSet = true;
    } else {
        r.paramSet = false;
    }
}

void msh_NodeData::ProjectAll(const gml_FaceGI& face, bool evaluate, Pick pick, bool ontoFace) {
    int counter = 0;
    const unsigned n = GetNumNodes();
    for (unsigned i = 0; i < n; ++i) {
        // A node without a record has no known kind, so it does not count as internal.
        if (pick == Pick::kInternal && (i >= static_cast<unsigned>(m_Count) || m_Records[i].nodeType != INTERNAL))
            continue;
        ProjectOne(face, i, evaluate, ontoFace);
        Poll(counter);
    }
}

void msh_NodeData::ProjectIntNodesOntoFace(const gml_FaceGI& face, bool evaluate) {
    ProjectAll(face, evaluate, Pick::kInternal, true);
}

void msh_NodeData::ProjectIntNodes(const gml_FaceGI& face, bool evaluate) {
    ProjectAll(face, evaluate, Pick::kInternal, false);
}

void msh_NodeData::ProjectNodesOntoSurface(const gml_FaceGI& face, bool evaluate) {
    ProjectAll(face, evaluate, Pick::kAll, false);
}

void msh_NodeData::ProjectNodesOntoSurface(const gml_FaceGI& face, const unsigned* nodes, unsigned count,
                                           bool evaluate) {
    if (!nodes) return;
    for (unsigned k = 0; k < count; ++k) CheckRecord(nodes[k]);  // a bad list changes nothing
    int counter = 0;
    for (unsigned k = 0; k < count; ++k) {
        // Unlike the whole-store overload, this one leaves alone listed nodes of any kind but
        // ON_FACE.
        if (m_Records[nodes[k]].nodeType != ON_FACE) continue;
        ProjectOne(face, nodes[k], evaluate, false);
        Poll(counter);
    }
}

// Neither the node's kind nor the presence of a record is tested here: the caller decides that the
// node belongs on this surface.
void msh_NodeData::ProjectNodesOntoSurface(const gml_FaceGI& face, unsigned node, bool evaluate) {
    ProjectOne(face, node, evaluate, false);
}

// The guide node's position is handed to the foot search as a hint. If no foot is found the node
// stays where it is, and its record is not touched either way.
void msh_NodeData::ProjectNodeOntoCurve(const gml_CoedgeGI& coedge, unsigned node, unsigned guide) {
    const float* c = Coord(node);
    const float* g = Coord(guide);
    gsl_Point foot;
    double t = 0.0;
    if (coedge.FootParam(gsl_Point(c[0], c[1], c[2]), gsl_Point(g[0], g[1], g[2]), foot, t, true))
        SetNodalCoord(node, static_cast<float>(foot.X()), static_cast<float>(foot.Y()), static_cast<float>(foot.Z()));
}

// Variant without a guide: the empty point only fills the argument, and the last flag is false to
// go with it.
void msh_NodeData::ProjectNodeOntoCurve(const gml_CoedgeGI& coedge, unsigned node) {
    const float* c = Coord(node);
    gsl_Point foot;
    double t = 0.0;
    if (coedge.FootParam(gsl_Point(c[0], c[1], c[2]), gsl_Point(), foot, t, false))
        SetNodalCoord(node, static_cast<float>(foot.X()), static_cast<float>(foot.Y()), static_cast<float>(foot.Z()));
}

// The reverse of ProjectOne: the stored parameters are taken as right and the position is
// recomputed from them. Nodes whose parameters are unset are left where they are, and on a face
// without a common surface nothing happens at all. The loop stops at the smaller of the two
// counts, so it needs both a record and a node.
void msh_NodeData::Reproject(const gml_FaceGI& face, Pick pick) {
    if (face.Type() == kNoCommonSurface) return;
    const int n = std::min(m_Count, static_cast<int>(GetNumNodes()));
    for (int i = 0; i < n; ++i) {
        const msh_Node& r = m_Records[static_cast<std::size_t>(i)];
        if (!r.paramSet || (pick == Pick::kInternal && r.nodeType != INTERNAL)) continue;
        gsl_Point p;
        face.EvaluatePositionAtUV(p, r.paramX, r.paramY);
        SetNodalCoord(static_cast<unsigned>(i), static_cast<float>(p.X()), static_cast<float>(p.Y()),
                      static_cast<float>(p.Z()));
    }
}

void msh_NodeData::ReprojectFromParams(const gml_FaceGI& face) { Reproject(face, Pick::kAll); }

void msh_NodeData::ReprojectIntNodesFromParams(const gml_FaceGI& face) { Reproject(face, Pick::kInternal); }

// --- averaging ---------------------------------------------------------------------------------

namespace {
// Weighted mean in which mine already stands for k values and theirs adds one more. With mine = 2,
// k = 3 and theirs = 6 the result is (3 * 2 + 6) / 4 = 3. Calling it with k = 1, 2, 3 and so on
// builds up the mean of a series.
float Average(float mine, float theirs, unsigned k) {
    return static_cast<float>((static_cast<double>(k) * mine + theirs) / (static_cast<double>(k) + 1.0));
}
}  // namespace

void msh_NodeData::AverageWithNode(unsigned node, const msh_NodeData& other, unsigned otherNode, unsigned k) {
    const float* a = Coord(node);
    const float* b = other.Coord(otherNode);
    // All three values are computed before the node is moved, so the result does not depend on
    // writing through a or b.
    const float x = Average(a[0], b[0], k), y = Average(a[1], b[1], k), z = Average(a[2], b[2], k);
    const msh_Node* theirs = otherNode < static_cast<unsigned>(other.m_Count) ? &other.m_Records[otherNode] : nullptr;
    SetNodalCoord(node, x, y, z);
    if (node >= static_cast<unsigned>(m_Count)) return;
    msh_Node& mine = m_Records[node];
    // Parameters are averaged only for a node on a face when both sides have valid ones. In any
    // other case they no longer match the new position and are marked unset. The averaged position
    // itself is not projected, so it may lie off a curved surface.
    if (mine.nodeType == ON_FACE && mine.paramSet && theirs && theirs->paramSet) {
        mine.paramX = Average(mine.paramX, theirs->paramX, k);
        mine.paramY = Average(mine.paramY, theirs->paramY, k);
    } else {
        mine.paramSet = false;
    }
}

void msh_NodeData::AverageWithNodeOnCoedge(const gml_CoedgeGI& coedge, unsigned node, const msh_NodeData& other,
                                           unsigned otherNode, unsigned k) {
    const float* a = Coord(node);
    const float* b = other.Coord(otherNode);
    const float x = Average(a[0], b[0], k), y = Average(a[1], b[1], k), z = Average(a[2], b[2], k);
    if (x == b[0] && y == b[1] && z == b[2]) return;
    const gsl_Point average(x, y, z);
    gsl_Point foot;
    double t = 0.0;
    // The average of two points on a curve generally lies off it, so the foot of the average is
    // used, with the other node as guide. If there is no foot, the plain average is kept. The
    // record is not changed.
    if (coedge.FootParam(average, gsl_Point(b[0], b[1], b[2]), foot, t, true))
        SetNodalCoord(node, static_cast<float>(foot.X()), static_cast<float>(foot.Y()), static_cast<float>(foot.Z()));
    else
        SetNodalCoord(node, x, y, z);
}

// --- stored record -----------------------------------------------------------------------------

void msh_NodeData::DBWrite(const cls_WriteVisitor& visitor) const {
    // Nothing is written when StartWrite declines the object.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        // The base part goes first, under its own type id, with a visitor that lives only for this
        // block.
        cls_WriteVisitor base(visitor, bme_NodeData::TypeId());
        bme_NodeData::DBWrite(base);
    }
    // The lists get one entry per record, while the reading constructor demands one per node. The
    // two counts must therefore agree when the object is written, or it cannot be read back.
    const std::size_t n = static_cast<std::size_t>(std::max(m_Count, 0));
    std::vector<float> us(n), vs(n);
    std::vector<std::string> kinds(n);
    std::vector<int> set(n);
    for (std::size_t i = 0; i < n; ++i) {
        const msh_Node& r = m_Records[i];
        us[i] = r.paramX;
        vs[i] = r.paramY;
        // Kinds are stored by name rather than by number; FromStoredName turns them back on
        // reading.
        kinds[i] = msh_MeshNodeType_Enum(r.nodeType).GetString().CStr();
        set[i] = r.paramSet ? 1 : 0;
    }
    visitor.Write(kGrowth, m_Growth);
    {
        cls_WriteVisitor sub(visitor, kParamX);
        // Each list is written under the uid it was read with, if it came from a stored object.
        FloatList(std::move(us), m_ParamXUid).DBWrite(sub);
    }
    {
        cls_WriteVisitor sub(visitor, kParamY);
        FloatList(std::move(vs), m_ParamYUid).DBWrite(sub);
    }
    {
        cls_WriteVisitor sub(visitor, kNodeType);
        NameList(std::move(kinds), m_NodeTypeUid).DBWrite(sub);
    }
    {
        cls_WriteVisitor sub(visitor, kParamSet);
        IntList(std::move(set), m_ParamSetUid).DBWrite(sub);
    }
}

// Describes the stored form to the registrar: the growth ratio as a plain value and four lists
// whose last number matches the list type used for reading and writing (53 float, 54 int, 55
// string). A change to a list type has to be made here as well.
void msh_NodeData::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<msh_NodeData>("msh_NodeData", TypeId(), ClassVersion(), nullptr,
                                                      bme_NodeData::TypeId()))
        .AddAttribute(kGrowth, 10, 1, 0)
        .AddAttribute(kParamX, 15, cls_ListTypeId, 53)
        .AddAttribute(kParamY, 15, cls_ListTypeId, 53)
        .AddAttribute(kNodeType, 15, cls_ListTypeId, 55)
        .AddAttribute(kParamSet, 15, cls_ListTypeId, 54);
}
