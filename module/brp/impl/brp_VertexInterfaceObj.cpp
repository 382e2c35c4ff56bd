/*
 * Gives scripts their view of the vertices of a part: a single vertex, a hidden vertex and an
 * array of vertices. A script call enters through the static handlers in the tables, which cast
 * the generic object to its class and forward to a method. The single vertex keeps a hit record
 * rather than geometry, so a query looks the component up again in the current representation. The
 * constructors written here register the type name and tables last, once the base part is built.
 */
#include "brp/impl/brp_VertexInterfaceObj.h"

#include "app/gsl/gsl_Matrix.h"
#include "app/nex/nex_TextException.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_TopologyQuery.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

// The cast in Self is unchecked, so these handlers may be registered only for
// brp_VertexInterfaceObj and classes derived from it.
struct VertexHandlers {
    static const brp_VertexInterfaceObj& Self(const omu_InterfaceObj& o) {
        return static_cast<const brp_VertexInterfaceObj&>(o);
    }
    static omu_Primitive* GetEdges(omu_InterfaceObj& o, omu_Arguments& a) {
        a.Begin("getEdges");
        a.End();
        return Self(o).GetEdges();
    }
    static omu_Primitive* PointOn(const omu_InterfaceObj& o) { return Self(o).PointOn(); }
    static omu_Primitive* Index(const omu_InterfaceObj& o) { return Self(o).IndexNumber(); }
};
const omu_MethodTableEntry kVertexMethods[] = {{"getEdges", &VertexHandlers::GetEdges}, {nullptr, nullptr}};
const omu_MemberTableEntry kVertexMembers[] = {
    {"pointOn", &VertexHandlers::PointOn, nullptr}, {"index", &VertexHandlers::Index, nullptr}, {nullptr, nullptr, nullptr}};
const omu_MethodTableEntry kEmptyMethods[] = {{nullptr, nullptr}};

// Casts to the shared sequence base and not to the vertex array, which lets arrays of other kinds
// register the same table.
omu_Primitive* Closest(omu_InterfaceObj& o, omu_Arguments& a) { return static_cast<brp_GeomSeqIntObj&>(o).GetClosest(a); }

}  // namespace

// Defined outside the unnamed namespace because other array classes use it; the extern declaration
// in the header gives these const arrays external linkage.
const omu_MethodTableEntry brp_kClosestMethods[] = {{"getClosest", &Closest}, {nullptr, nullptr}};
const omu_MemberTableEntry brp_kNoMembers[] = {{nullptr, nullptr, nullptr}};

brp_VertexInterfaceObj::brp_VertexInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point)
    : brp_GeomInterfaceObj(owner, hit, point), m_Suffix(DefaultSuffix()) {
    Describe();
}

brp_VertexInterfaceObj::brp_VertexInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit)
    : brp_GeomInterfaceObj(owner, hit), m_Suffix(DefaultSuffix()) {
    Describe();
}

brp_VertexInterfaceObj::~brp_VertexInterfaceObj() = default;

// Not virtual, and TypeName is static, so this registers "Vertex" even while a derived object is
// being built.
void brp_VertexInterfaceObj::Describe() { DescribeType(TypeName(), kVertexMethods, kVertexMembers, nullptr, nullptr); }

cow_String brp_VertexInterfaceObj::FullRepr() const {
    return cow_String(std::string(OwnerPath().CStr()) + ".vertices" + m_Suffix.CStr());
}

// The point is taken from the model in the part's own frame and moved by Placement() before it is
// packed. The result is a tuple holding one point, not the bare point. Gone() must not return,
// since the next line uses the pointer.
omu_Primitive* brp_VertexInterfaceObj::PointOn() const {
    const gml_VertexGI* vertex = brp_GetVertexGI(Rep(), Hit());
    if (!vertex) Gone();
    gsl_Point p = vertex->GetArbitraryPointIn();
    p.Transform(Placement());
    auto* out = new omu_PrimTuple(1);
    out->Set(0, brp_PointTuple(p));
    return out;
}

// The query sets one bit per edge index, so a closed edge that starts and ends at this vertex is
// listed once. With bits 2 and 7 set, the result is (2, 7).
omu_Primitive* brp_VertexInterfaceObj::QueryEdges() const {
    const gml_GeometricModel& model = Model();
    const gml_GeometricComponent& vertex = Component();
    omi_BlkBitVect edges;
    gml_TopologyQuery(&model).VertexEdges(static_cast<unsigned>(vertex.GetGCIndex()), edges);
    return brp_IndexTuple(edges);
}

brp_IgnoredVertexIntObj::brp_IgnoredVertexIntObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point)
    : brp_VertexInterfaceObj(owner, hit, point) {
    // Runs after the base constructor has registered the "Vertex" tables, and names tables without
    // getEdges, pointOn or index.
    DescribeType(TypeName(), kEmptyMethods, brp_kNoMembers, nullptr, nullptr);
}

brp_IgnoredVertexIntObj::brp_IgnoredVertexIntObj(const brp_Owner& owner, const brp_HitRecord& hit)
    : brp_VertexInterfaceObj(owner, hit) {
    DescribeType(TypeName(), kEmptyMethods, brp_kNoMembers, nullptr, nullptr);
}

brp_IgnoredVertexIntObj::~brp_IgnoredVertexIntObj() = default;

cow_String brp_IgnoredVertexIntObj::FullRepr() const {
    return cow_String(std::string(OwnerPath().CStr()) + ".ignoredVertices" + PathSuffix().CStr());
}

// GetEdges() in the base forwards to this virtual method, so a C++ call through a
// brp_VertexInterfaceObj reference raises as well.
omu_Primitive* brp_IgnoredVertexIntObj::QueryEdges() const {
    nex_TextException(atr_String("getEdges method is not supported for IgnoredVertex type"))
        .Throw("brp/impl/brp_IgnoredVertexIntObj", __LINE__);
}

brp_VertexArrayIntObj::brp_VertexArrayIntObj(const brp_Owner& owner, omu_ListArrayInt ids, bool ignored)
    : brp_GeomSeqIntObj(owner, brp_HitRecord::VERTEX, std::move(ids), ignored) {
    Describe();
}
brp_VertexArrayIntObj::brp_VertexArrayIntObj(const brp_Owner& owner, omu_ListArrayInt ids, const cow_String& name,
                                             bool flag, bool ignored)
    : brp_GeomSeqIntObj(owner, brp_HitRecord::VERTEX, std::move(ids), name, flag, ignored) {
    Describe();
}
// Only the place of the string tells this overload from the previous one: before the ids it is
// findAt, after them a name.
brp_VertexArrayIntObj::brp_VertexArrayIntObj(const brp_Owner& owner, const cow_String& findAt, omu_ListArrayInt ids,
                                             bool ignored)
    : brp_GeomSeqIntObj(owner, brp_HitRecord::VERTEX, findAt, std::move(ids), ignored) {
    Describe();
}
brp_VertexArrayIntObj::brp_VertexArrayIntObj(const omu_Shortcut& arrayPath, const brp_Owner& owner, int instanceId,
                                             bool ignored)
    : brp_GeomSeqIntObj(arrayPath, owner, instanceId, brp_HitRecord::VERTEX, ignored) {
    Describe();
}
brp_VertexArrayIntObj::~brp_VertexArrayIntObj() = default;
// Hidden and ordinary vertex arrays register the same name and tables; the ignored flag goes to
// the base only.
void brp_VertexArrayIntObj::Describe() { DescribeType(TypeName(), brp_kClosestMethods, brp_kNoMembers, nullptr, nullptr); }
