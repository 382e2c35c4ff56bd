/*
 * Presents the nodes and elements of a mesh as script objects with members and methods, and gives
 * the path text that names them. An item keeps an owner, an instance id and a code rather than a
 * mesh pointer, so a query walks from the owner to its feature list and on to the mesh, and yields
 * null when a link is missing. The constructors register static handler tables through
 * DescribeType, and the handlers cast the generic object back to its item type. Handlers that
 * return neighbouring edges or faces reduce them to the codes the mesh keeps and build the new
 * items through MakeItem.
 */
#include "mes/impl/mes_ItemIntObj.h"

#include <cstdio>
#include <string>
#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Point.h"
#include "app/nex/nex_TextException.h"
#include "app/omu/omu_PrimValues.h"
#include "app/shp/shp_Topology.h"
#include "mes/impl/mes_ElemTypeEnm.h"

namespace {

std::string Subscript(std::uint32_t code) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%u]", static_cast<unsigned>(code));
    return buf;
}
// The range that holds just this one item: code 4 gives "[4:5]". The end is computed in 64 bits,
// so the largest code, 4294967295, gives 4294967296 instead of wrapping to 0.
std::string Slice(std::uint32_t code) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "[%u:%llu]", static_cast<unsigned>(code),
                  static_cast<unsigned long long>(code) + 1ull);
    return buf;
}
// Text of the parts one after the other.
cow_String Join(const cow_String& head, const char* word, const std::string& tail) {
    std::string s(head.CStr());
    s.append(word);
    s.append(tail);
    return cow_String(s);
}

// The tuple of the items of the given kind for the codes set in the list, in increasing order.
template <class List, class Make>
omu_PrimTuple* ItemsOf(const List& list, Make make) {
    // The tuple is sized from Count(), so the list must already be in its final, reduced form. The
    // smart pointer frees a half-filled tuple if make throws.
    auto tuple = std::make_unique<omu_PrimTuple>(list.Count());
    std::size_t i = 0;
    for (int c = list.First(); c >= 0; c = list.Next(c)) tuple->Set(i++, make(static_cast<std::uint32_t>(c)));
    return tuple.release();
}

// The code that the mesh keeps for an element edge (the lowest of the edges with its ends),
// -1 when there is none.
int CanonicalEdge(const bme_Mesh& mesh, std::uint32_t code) {
    // The single code is widened to all the edges with the same ends, then reduced to the one
    // kept. Two elements that share an edge therefore arrive at the same code, whichever of them
    // is asked.
    bme_FEMEdgeList edges(&mesh);
    edges.Set(code);
    edges.SetNonUnique();
    edges.SetUnique();
    return edges.First();
}

}  // namespace

// An owner that is not a root assembly, or that cannot be fetched, answers with its own path and
// the instance id plays no part. For a root assembly the path is built from the model's path and
// the instance's name, which is looked up by id and is empty when there is no feature list.
cow_String mes_OwnerPath(const mes_Owner& owner, unsigned instanceId) {
    const ftr_PrimaryObject* object = owner.Fetch();
    if (!object || object->Kind() != ftr_PrimaryObject::kRootAssemblyKind) return cow_String(owner.Path());
    const ftr_FeatureList* list = object->ConstGetFeatureList();
    const std::string name = list ? ftr_Accessor<ftr_Feature>::GetName(*list, instanceId) : std::string();
    std::string path = owner.ModelShortcut().Path();
    path.append(".rootAssembly.instances[");
    path.append(omu_PrimString(name).AsString(0).CStr());
    path.append("]");
    return cow_String(path);
}

// --- common item --------------------------------------------------------------------------

mes_ItemIntObj::~mes_ItemIntObj() = default;

// The subscript is the item's zero-based code, not its label: an unlabelled node shown with label
// 5 has subscript [4].
cow_String mes_ItemIntObj::FullRepr() const {
    return Join(mes_OwnerPath(m_Owner, InstanceId()), CollectionWord(), Subscript(Code()));
}

// The owner is fetched anew on each call, and null comes back when it no longer yields an object.
// Callers must test the result.
const ftr_FeatureList* mes_ItemIntObj::FeatureList() const {
    const ftr_PrimaryObject* object = m_Owner.Fetch();
    return object ? object->ConstGetFeatureList() : nullptr;
}

const bme_Mesh* mes_ItemIntObj::Mesh() const {
    const ftr_FeatureList* list = FeatureList();
    return list ? list->ConstGetMesh(InstanceId()) : nullptr;
}

// Translates a mesh-wide element index into its class and the position inside that class. The
// range check comes first, so an index past the end never reaches the lookup. Use indexInClass
// only when the result is not null.
const bme_ElementClass* mes_ItemIntObj::ElementClass(const bme_Mesh& mesh, std::uint32_t element,
                                                     unsigned& indexInClass) {
    if (element >= mesh.GetNumElems()) return nullptr;
    unsigned classIndex = 0;
    if (!mesh.GetElementData().GetClassAndElemIndex(element, classIndex, indexInClass)) return nullptr;
    return mesh.GetElementData().GetClass(classIndex);
}

// Labels are stored per class, so they are read at the position within the class and not at the
// mesh-wide index. Without labels, or when no class is found, the label is the index plus one:
// element 6 gives 7.
long mes_ItemIntObj::ElementLabel(const bme_Mesh& mesh, std::uint32_t element) {
    unsigned at = 0;
    const bme_ElementClass* cls = ElementClass(mesh, element, at);
    if (cls && cls->HasLabels()) return cls->GetLabels()[at];
    return static_cast<long>(element) + 1;
}

// Moves a point in place from the mesh's own coordinates to the position of the instance. Without
// a feature list the point stays unchanged.
void mes_ItemIntObj::Place(double xyz[3]) const {
    const ftr_FeatureList* list = FeatureList();
    gsl_Point p(xyz[0], xyz[1], xyz[2]);
    if (list) p.Transform(list->EvaluatedRep().GetTransform(InstanceId()));
    xyz[0] = p.X();
    xyz[1] = p.Y();
    xyz[2] = p.Z();
}

// Returns a newly allocated item that the caller takes over, or null for a kind not listed here.
omu_Primitive* mes_MakeItem(const mes_Owner& owner, const bmg_HitRecord& record) {
    switch (record.HitKind()) {
    case mes_NodeKind: return new mes_NodeIntObj(owner, record);
    case mes_EdgeKind: return new mes_ElemEdgeIntObj(owner, record);
    case mes_FaceKind: return new mes_ElemFaceIntObj(owner, record);
    case mes_ElementKind: return new mes_ElementIntObj(owner, record);
    default: return nullptr;
    }
}

// The new item gets this one's owner and instance id, so its code is looked up in the same mesh.
omu_Primitive* mes_ItemIntObj::MakeItem(int kind, std::uint32_t code) const {
    return mes_MakeItem(m_Owner, bmg_HitRecord(kind, InstanceId(), code, mes_DefaultSurfType));
}

// instanceName of nodes and elements: None for key 1000 or an id without a feature.
static omu_Primitive* InstanceName(const mes_ItemIntObj& item, const ftr_FeatureList* list) {
    // Callers get a None object here, not a null pointer, so a missing name still counts as a
    // value.
    const ftr_Feature* f = list && item.InstanceId() != 1000 ? list->Get(item.InstanceId()) : nullptr;
    if (!f) return new omu_PrimNone;
    return new omu_PrimString(f->GetName());
}

// --- MeshNode -------------------------------------------------------------------------------

struct mes_NodeHandlers {
    // The cast is unchecked. It holds because these tables are registered only by the
    // mes_NodeIntObj constructor.
    static const mes_NodeIntObj& Self(const omu_InterfaceObj& o) { return static_cast<const mes_NodeIntObj&>(o); }

    static omu_Primitive* Label(const omu_InterfaceObj& o) {
        const mes_NodeIntObj& self = Self(o);
        const bme_Mesh* mesh = self.Mesh();
        if (!mesh || self.Code() >= mesh->GetNumNodes()) return nullptr;
        const bme_NodeData& nodes = mesh->GetNodeData();
        // User labels count only when there is one for each node. With 5 labels for 8 nodes they
        // are all passed over, and node 3 gets label 4.
        const unsigned labelled = nodes.GetUserNodeLabelCount();
        if (labelled > 0 && labelled == nodes.GetNumNodes()) return new omu_PrimInt(nodes.GetUserNodeLabels()[self.Code()]);
        return new omu_PrimInt(static_cast<long>(self.Code()) + 1);
    }
    static omu_Primitive* Coordinates(const omu_InterfaceObj& o) {
        const mes_NodeIntObj& self = Self(o);
        const ftr_FeatureList* list = self.FeatureList();
        // Asking MeshExists first lets an instance without a mesh return before any mesh is
        // fetched.
        if (!list || !list->MeshExists(self.InstanceId())) return nullptr;
        const bme_Mesh* mesh = list->ConstGetMesh(self.InstanceId());
        float x = 0, y = 0, z = 0;
        if (!mesh || !mesh->GetNodeData().GetNodalCoord(self.Code(), x, y, z)) return nullptr;
        // Stored coordinates are single precision. They are widened before the instance transform,
        // and the result is returned in double precision.
        double xyz[3] = {x, y, z};
        self.Place(xyz);
        auto* t = new omu_PrimTuple(3);
        for (int i = 0; i < 3; ++i) t->Set(i, new omu_PrimFloat(xyz[i]));
        return t;
    }
    static omu_Primitive* Instance(const omu_InterfaceObj& o) { return InstanceName(Self(o), Self(o).FeatureList()); }
    static omu_Primitive* ElemEdges(omu_InterfaceObj& o, omu_Arguments&) {
        const mes_NodeIntObj& self = Self(o);
        if (!self.Owner().HasValue()) return nullptr;
        const bme_Mesh* mesh = self.Mesh();
        if (!mesh || self.Code() >= mesh->GetNumNodes()) return nullptr;
        // A list holding just this node seeds the edge list. SetUnique then leaves one code for an
        // edge that several elements share, so it appears once in the result.
        bme_FEMNodeList node(mesh);
        node.Set(self.Code());
        bme_FEMEdgeList edges(mesh);
        edges.SetFromNodeList(node);
        edges.SetUnique();
        return ItemsOf(edges, [&](std::uint32_t c) { return self.MakeItem(mes_EdgeKind, c); });
    }

    // The null entry ends the table, so new entries must go before it.
    static constexpr omu_MethodTableEntry kMethods[] = {{"getElemEdges", &ElemEdges}, {nullptr, nullptr}};
    static constexpr omu_MemberTableEntry kMembers[] = {{"label", &Label, nullptr},
                                                        {"coordinates", &Coordinates, nullptr},
                                                        {"instanceName", &Instance, nullptr},
                                                        {nullptr, nullptr, nullptr}};
};

mes_NodeIntObj::mes_NodeIntObj(const mes_Owner& owner, const bmg_HitRecord& record) : mes_ItemIntObj(owner, record) {
    DescribeType(TypeName(), mes_NodeHandlers::kMethods, mes_NodeHandlers::kMembers, nullptr, nullptr);
}
mes_NodeIntObj::~mes_NodeIntObj() = default;
cow_String mes_NodeIntObj::SliceSubscript() const { return cow_String(Slice(Code())); }
// Names the node as a sequence of one: code 4 ends in ".nodes[4:5]".
cow_String mes_NodeIntObj::SequencePath() const {
    return Join(mes_OwnerPath(Owner(), InstanceId()), ".nodes", Slice(Code()));
}

// --- MeshElement ----------------------------------------------------------------------------

struct mes_ElementHandlers {
    static const mes_ElementIntObj& Self(const omu_InterfaceObj& o) {
        return static_cast<const mes_ElementIntObj&>(o);
    }
    // The element's class and position in it; null without a mesh or past the element count.
    static const bme_ElementClass* Class(const mes_ElementIntObj& self, const bme_Mesh*& mesh, unsigned& at) {
        // The mesh is set even when no class is found, while the position has meaning only with a
        // class.
        mesh = self.Mesh();
        return mesh ? mes_ElementIntObj::ElementClass(*mesh, self.Code(), at) : nullptr;
    }

    // Reads the element's class with f(class, position); no object without a class or when
    // reading the mesh record raises nex_TextException (other exceptions pass on).
    template <class F>
    static omu_Primitive* FromClass(const omu_InterfaceObj& o, F f) {
        // The try block covers the class lookup and the call of f, so a text exception from either
        // one gives null. Centroid, ElemFaces and ElemEdges call Class directly and let it pass
        // on.
        try {
            const bme_Mesh* mesh = nullptr;
            unsigned at = 0;
            const bme_ElementClass* cls = Class(Self(o), mesh, at);
            return cls ? f(*mesh, *cls, at) : nullptr;
        } catch (const nex_TextException&) {
            return nullptr;
        }
    }

    static omu_Primitive* Label(const omu_InterfaceObj& o) {
        return FromClass(o, [&](const bme_Mesh& mesh, const bme_ElementClass&, unsigned) -> omu_Primitive* {
            return new omu_PrimInt(mes_ElementIntObj::ElementLabel(mesh, Self(o).Code()));
        });
    }
    static omu_Primitive* Connectivity(const omu_InterfaceObj& o) {
        return FromClass(o, [](const bme_Mesh&, const bme_ElementClass& cls, unsigned at) -> omu_Primitive* {
            // The row holds zero-based node indices, the same numbers that Centroid uses to read
            // coordinates, and not node labels.
            const int* row = cls.GetElemConnectivity(at);
            if (!row) return nullptr;
            auto t = std::make_unique<omu_PrimTuple>(cls.NumNodesPerElem());
            for (unsigned i = 0; i < cls.NumNodesPerElem(); ++i) t->Set(i, new omu_PrimInt(row[i]));
            return t.release();
        });
    }
    static omu_Primitive* Type(const omu_InterfaceObj& o) {
        // A type name outside the enumeration raises its omu_ValueErrorException.
        return FromClass(o, [](const bme_Mesh&, const bme_ElementClass& cls, unsigned) -> omu_Primitive* {
            return new mes_ElemType(cls.GetElemType());
        });
    }
    static omu_Primitive* Instance(const omu_InterfaceObj& o) { return InstanceName(Self(o), Self(o).FeatureList()); }
    // Averages the element's distinct nodes and then places the mean. For a quad collapsed to
    // nodes 4, 5, 6, 6 the sum of three points is divided by 3; counting node 6 twice would pull
    // the result towards it.
    static omu_Primitive* Centroid(omu_InterfaceObj& o, omu_Arguments&) {
        const mes_ElementIntObj& self = Self(o);
        const bme_Mesh* mesh = nullptr;
        unsigned at = 0;
        const bme_ElementClass* cls = Class(self, mesh, at);
        const int* row = cls ? cls->GetElemConnectivity(at) : nullptr;
        // Requiring at least one node also protects the division below: the first pass of the loop
        // either returns or raises distinct to 1.
        if (!row || cls->NumNodesPerElem() == 0) return nullptr;
        const bme_NodeData& nodes = mesh->GetNodeData();
        // One flag for each node of the whole mesh, so the cost of a call grows with the mesh and
        // not just with the element. Its size also serves as the upper bound for the index check.
        std::vector<bool> seen(nodes.GetNumNodes(), false);
        double sum[3] = {0, 0, 0};
        unsigned distinct = 0;
        for (unsigned i = 0; i < cls->NumNodesPerElem(); ++i) {
            const int n = row[i];
            // One index out of range, such as -1, gives up the whole centroid instead of averaging
            // the remaining nodes.
            if (n < 0 || static_cast<unsigned>(n) >= seen.size()) return nullptr;
            if (seen[n]) continue;  // a collapsed element repeats nodes: count each once
            seen[n] = true;
            float x = 0, y = 0, z = 0;
            if (!nodes.GetNodalCoord(static_cast<unsigned>(n), x, y, z)) return nullptr;
            sum[0] += x;
            sum[1] += y;
            sum[2] += z;
            ++distinct;
        }
        double xyz[3] = {sum[0] / distinct, sum[1] / distinct, sum[2] / distinct};
        // The transform is applied once to the mean, after the sums were taken in the mesh's own
        // coordinates.
        self.Place(xyz);
        auto* t = new omu_PrimTuple(3);
        // Rounded to single precision, unlike the coordinates of a node.
        for (int i = 0; i < 3; ++i) t->Set(i, new omu_PrimFloat(static_cast<float>(xyz[i])));
        return t;
    }
    static omu_Primitive* ElemFaces(omu_InterfaceObj& o, omu_Arguments&) {
        const mes_ElementIntObj& self = Self(o);
        if (!self.Owner().HasValue()) return nullptr;
        const bme_Mesh* mesh = nullptr;
        unsigned at = 0;
        const bme_ElementClass* cls = Class(self, mesh, at);
        if (!cls) return nullptr;
        const shp_Topology* shape = cls->GetShape();
        // An element that exists but has no faces to offer, such as one of dimension 1, gives an
        // empty tuple; null is kept for a missing element.
        if (!shape || shape->GetNumFaces() == 0 || shape->GetDimension() < 2) return new omu_PrimTuple(0);
        bme_FEMFaceList faces(mesh);
        // A face code is the element index times 8 plus the face number: face 2 of element 3 is
        // 26.
        for (int f = 0; f < shape->GetNumFaces(); ++f) faces.Set(self.Code() * 8u + static_cast<unsigned>(f));
        // The same widening and reduction as in CanonicalEdge, here for all faces at once. A face
        // shared with a neighbour can thus come back under the neighbour's code, and ItemsOf
        // orders the faces by code, not by their number in the element.
        faces.SetNonUnique();
        faces.SetUnique();
        return ItemsOf(faces, [&](std::uint32_t c) { return self.MakeItem(mes_FaceKind, c); });
    }
    static omu_Primitive* ElemEdges(omu_InterfaceObj& o, omu_Arguments&) {
        const mes_ElementIntObj& self = Self(o);
        if (!self.Owner().HasValue()) return nullptr;
        const bme_Mesh* mesh = nullptr;
        unsigned at = 0;
        const bme_ElementClass* cls = Class(self, mesh, at);
        if (!cls) return nullptr;
        const shp_Topology* shape = cls->GetShape();
        if (!shape || shape->GetNumFaces() == 0 || shape->GetDimension() < 1) return new omu_PrimTuple(0);
        // Bit face * 4 + edge of the mask stands for one edge slot of the shape. Neighbouring
        // faces meet in an edge, so the mask is reduced to keep such an edge from being listed
        // once for each face.
        const std::uint32_t mask = shp_InverseTopoTable::UniqueEdge(*shape, shape->ValidFaceEdgeMask());
        auto items = std::make_unique<omu_PrimTuple>();
        // Eight faces of four edges use up the 32 bits of the mask; a ninth face would shift by 32
        // or more, which is undefined.
        for (int f = 0; f < shape->GetNumFaces() && f < 8; ++f) {
            for (int e = 0; e < 4; ++e) {
                if (!((mask >> (f * 4 + e)) & 1u)) continue;
                // An edge code is the element index times 32 plus the slot: edge 1 of face 2 is
                // slot 9, so for element 3 the code is 105. Edges are resolved one at a time,
                // which keeps the tuple in the element's own face and edge order instead of code
                // order.
                const int c = CanonicalEdge(*mesh, self.Code() * 32u + static_cast<unsigned>(f * 4 + e));
                if (c >= 0) items->Append(self.MakeItem(mes_EdgeKind, static_cast<std::uint32_t>(c)));
            }
        }
        return items.release();
    }

    // Script method names mapped to their handlers, ended by the null entry. The handlers cast to
    // mes_ElementIntObj, so the table must not be registered for another item type.
    static constexpr omu_MethodTableEntry kMethods[] = {{"_getCentroid", &Centroid},
                                                        {"getElemFaces", &ElemFaces},
                                                        {"getElemEdges", &ElemEdges},
                                                        {nullptr, nullptr}};
    static constexpr omu_MemberTableEntry kMembers[] = {{"label", &Label, nullptr},
                                                        {"connectivity", &Connectivity, nullptr},
                                                        {"type", &Type, nullptr},
                                                        {"instanceName", &Instance, nullptr},
                                                        {nullptr, nullptr, nullptr}};
};

mes_ElementIntObj::mes_ElementIntObj(const mes_Owner& owner, const bmg_HitRecord& record)
    : mes_ItemIntObj(owner, record) {
    // The tables are static constants, so they outlive each object that is described with them.
    DescribeType(TypeName(), mes_ElementHandlers::kMethods, mes_ElementHandlers::kMembers, nullptr, nullptr);
}
mes_ElementIntObj::~mes_ElementIntObj() = default;
cow_String mes_ElementIntObj::SliceSubscript() const { return cow_String(Slice(Code())); }
// Gives a range of one element, so code 4 ends in ".elements[4:5]"; FullRepr uses the plain
// subscript instead.
cow_String mes_ElementIntObj::SequencePath() const {
    return Join(mes_OwnerPath(Owner(), InstanceId()), ".elements", Slice(Code()));
}
