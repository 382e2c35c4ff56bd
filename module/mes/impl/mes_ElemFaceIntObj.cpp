// The element face ("MeshFace") and element edge ("MeshEdge") scripting objects.
#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_Types.h"
#include "app/omu/omu_PrimValues.h"
#include "app/shp/shp_Topology.h"
#include "mes/impl/mes_ElemTypeEnm.h"
#include "mes/impl/mes_ItemIntObj.h"

namespace {

// The element of a face or edge in a usable mesh: its class, position in the class and shape.
struct ElementAt {
    // Filled step by step by the Usable functions, so the fields can be relied on only after
    // Usable has returned true.
    const bme_Mesh* mesh = nullptr;
    const bme_ElementClass* cls = nullptr;
    const shp_Topology* shape = nullptr;
    // The element's connectivity: the mesh node for each local node number of the shape.
    const int* row = nullptr;
    // Index in the whole mesh; the position within the class is a separate number that Usable
    // needs only to find the row.
    std::uint32_t element = 0;
};

}  // namespace

// --- MeshFace -------------------------------------------------------------------------------

struct mes_FaceHandlers {
    static const mes_ElemFaceIntObj& Self(const omu_InterfaceObj& o) {
        // The cast makes no check at run time. It holds because these handlers are registered by
        // the mes_ElemFaceIntObj constructor.
        return static_cast<const mes_ElemFaceIntObj&>(o);
    }
    // A face code is element x 8 + face: code 83 is face 3 of element 10.
    static unsigned Face(const mes_ElemFaceIntObj& self) { return self.Code() % 8u; }
    // The face's element when the face can be used: an owner value, a mesh, an element in it
    // and a face of a shape of dimension 2 or more.
    static bool Usable(const mes_ElemFaceIntObj& self, ElementAt& at) {
        // The tests run from the owner down to the connectivity row, and each relies on the
        // pointers found before it, so their order matters.
        if (!self.Owner().HasValue()) return false;
        at.mesh = self.Mesh();
        if (!at.mesh) return false;
        at.element = self.Code() / 8u;
        unsigned in = 0;
        at.cls = mes_ElemFaceIntObj::ElementClass(*at.mesh, at.element, in);
        at.shape = at.cls ? at.cls->GetShape() : nullptr;
        // The remainder can be as high as 7 whatever the shape, so a shape with 4 faces must
        // refuse faces 4 to 7 here, before the face number reaches the topology calls.
        if (!at.shape || static_cast<int>(Face(self)) >= at.shape->GetNumFaces() || at.shape->GetDimension() < 2)
            return false;
        at.row = at.cls->GetElemConnectivity(in);
        return at.row != nullptr;
    }

    static omu_Primitive* Label(const omu_InterfaceObj& o) {
        ElementAt at;
        if (!Usable(Self(o), at)) return nullptr;
        return new omu_PrimInt(mes_ElemFaceIntObj::ElementLabel(*at.mesh, at.element));
    }
    static omu_Primitive* FaceType(const omu_InterfaceObj& o) {
        // Taken from the code alone, without Usable, so it answers even when the mesh is gone:
        // face 0 gives 100 and face 3 gives 103.
        return new gdy_SurfTypeEnum(static_cast<gdy_SurfType>(100 + static_cast<int>(Face(Self(o)))));
    }
    static omu_Primitive* Elements(omu_InterfaceObj& o, omu_Arguments&) {
        const mes_ElemFaceIntObj& self = Self(o);
        ElementAt at;
        if (!Usable(self, at)) return nullptr;
        const bme_FEMConnect* connect = at.mesh->CreateInverseConnectivity();
        if (!connect) return nullptr;
        // Face queries write at most twice the capacity.
        const std::size_t places = 2u * connect->GetCapacity() + 2u;
        // A capacity of 6 gives 2 x 6 + 2 = 14 places; the two extra ones keep the arrays
        // non-empty even at capacity zero.
        std::vector<ElementFaceEdge> across(places);
        std::vector<const bme_ElementClass*> classes(places, nullptr);
        unsigned count = 0;
        connect->GetElementsViaFace(ElementFaceEdge(at.element, Face(self)), at.cls, count, across.data(), classes.data());
        // The count bounds the loop that reads across, so it must not exceed the size of the
        // vector.
        if (count > places) count = static_cast<unsigned>(places);
        auto items = std::make_unique<omu_PrimTuple>();
        // The face's own element always comes first. When the query finds no element across the
        // face, the tuple holds just this one.
        items->Append(self.MakeItem(mes_ElementKind, at.element));
        for (unsigned i = 0; i < count; ++i) items->Append(self.MakeItem(mes_ElementKind, across[i].Element()));
        return items.release();
    }
    static omu_Primitive* Nodes(omu_InterfaceObj& o, omu_Arguments&) {
        const mes_ElemFaceIntObj& self = Self(o);
        ElementAt at;
        if (!Usable(self, at)) return nullptr;
        int local[shp_Topology::kMaxNodes];
        // The shape gives local node numbers and the row turns them into mesh nodes: local 0, 3, 2
        // with a row of 10, 11, 12, 13 gives nodes 10, 13, 12.
        const int n = at.shape->FaceConnectivity(static_cast<int>(Face(self)), local);
        auto items = std::make_unique<omu_PrimTuple>();
        for (int i = 0; i < n; ++i)
            items->Append(self.MakeItem(mes_NodeKind, static_cast<std::uint32_t>(at.row[local[i]])));
        return items.release();
    }
    static omu_Primitive* Edges(omu_InterfaceObj& o, omu_Arguments&) {
        const mes_ElemFaceIntObj& self = Self(o);
        ElementAt at;
        if (!Usable(self, at)) return nullptr;
        auto items = std::make_unique<omu_PrimTuple>();
        const int n = at.shape->NumFaceEdges(static_cast<int>(Face(self)));
        for (int i = 0; i < n; ++i) {
            // A fresh list for each edge of the face, so that First below can only answer for that
            // edge.
            bme_FEMEdgeList edges(at.mesh);
            // An edge code is face code x 4 + edge: edge 2 of face code 83 is 83 x 4 + 2 = 334.
            edges.Set(self.Code() * 4u + static_cast<unsigned>(i));
            // Widens the list to the element edges with the same ends, then reduces it again. The
            // code appended may therefore belong to a neighbouring face or element rather than to
            // this face.
            edges.SetNonUnique();
            edges.SetUnique();
            // A negative First means an empty list; that edge is left out, so the tuple can be
            // shorter than n.
            if (edges.First() >= 0) items->Append(self.MakeItem(mes_EdgeKind, static_cast<std::uint32_t>(edges.First())));
        }
        return items.release();
    }

    static constexpr omu_MethodTableEntry kMethods[] = {
        {"getElements", &Elements}, {"getElemEdges", &Edges}, {"getNodes", &Nodes}, {nullptr, nullptr}};
    static constexpr omu_MemberTableEntry kMembers[] = {
        {"label", &Label, nullptr}, {"face", &FaceType, nullptr}, {nullptr, nullptr, nullptr}};
};

mes_ElemFaceIntObj::mes_ElemFaceIntObj(const mes_Owner& owner, const bmg_HitRecord& record)
    : mes_ItemIntObj(owner, record) {
    DescribeType(TypeName(), mes_FaceHandlers::kMethods, mes_FaceHandlers::kMembers, nullptr, nullptr);
}
mes_ElemFaceIntObj::~mes_ElemFaceIntObj() = default;

// --- MeshEdge -------------------------------------------------------------------------------

struct mes_EdgeHandlers {
    static const mes_ElemEdgeIntObj& Self(const omu_InterfaceObj& o) {
        return static_cast<const mes_ElemEdgeIntObj&>(o);
    }
    // Works like the face version, but splits the code with bme_EncodedEdge and sets no lower
    // limit on the shape's dimension. The face and edge outputs are written before they are
    // checked, so use them only when the result is true.
    static bool Usable(const mes_ElemEdgeIntObj& self, ElementAt& at, int& face, int& edge) {
        if (!self.Owner().HasValue()) return false;
        at.mesh = self.Mesh();
        if (!at.mesh) return false;
        const bme_EncodedEdge code(self.Code());
        at.element = code.ElementIndex();
        face = static_cast<int>(code.FaceIndex());
        edge = static_cast<int>(code.EdgeIndex());
        unsigned in = 0;
        at.cls = mes_ElemEdgeIntObj::ElementClass(*at.mesh, at.element, in);
        at.shape = at.cls ? at.cls->GetShape() : nullptr;
        // The face is checked before NumFaceEdges is asked about it, so the topology never gets a
        // face number beyond the shape's count.
        if (!at.shape || face >= at.shape->GetNumFaces() || edge >= at.shape->NumFaceEdges(face)) return false;
        at.row = at.cls->GetElemConnectivity(in);
        return at.row != nullptr;
    }
    // The element edges with the same ends as this one.
    static void AllRepresentations(const mes_ElemEdgeIntObj& self, bme_FEMEdgeList& edges) {
        // Faces and Elements start from this widened list, because a single edge code names only
        // one face of one element while neighbours touch the same edge under other codes.
        edges.Set(self.Code());
        edges.SetNonUnique();
    }

    static omu_Primitive* Faces(omu_InterfaceObj& o, omu_Arguments&) {
        const mes_ElemEdgeIntObj& self = Self(o);
        ElementAt at;
        int face = 0, edge = 0;
        if (!Usable(self, at, face, edge)) return nullptr;
        bme_FEMEdgeList edges(at.mesh);
        AllRepresentations(self, edges);
        bme_FEMFaceList faces(at.mesh);
        faces.SetFromEdgeList(edges);
        // Elements on both sides of an inner face each contribute it under their own code; this
        // reduces such repeats so the face is listed once.
        faces.SetUnique();
        auto items = std::make_unique<omu_PrimTuple>();
        // Codes are walked with First and Next until a negative value ends the list.
        for (int c = faces.First(); c >= 0; c = faces.Next(c))
            items->Append(self.MakeItem(mes_FaceKind, static_cast<std::uint32_t>(c)));
        return items.release();
    }
    static omu_Primitive* Nodes(omu_InterfaceObj& o, omu_Arguments&) {
        const mes_ElemEdgeIntObj& self = Self(o);
        ElementAt at;
        int face = 0, edge = 0;
        if (!Usable(self, at, face, edge)) return nullptr;
        int local[shp_Topology::kMaxNodes];
        // Needs no widened list: this element's own row already names the nodes of the edge.
        const int n = at.shape->EdgeConnectivity(face, edge, local);
        auto items = std::make_unique<omu_PrimTuple>();
        for (int i = 0; i < n; ++i)
            items->Append(self.MakeItem(mes_NodeKind, static_cast<std::uint32_t>(at.row[local[i]])));
        return items.release();
    }
    static omu_Primitive* Elements(omu_InterfaceObj& o, omu_Arguments&) {
        const mes_ElemEdgeIntObj& self = Self(o);
        ElementAt at;
        int face = 0, edge = 0;
        if (!Usable(self, at, face, edge)) return nullptr;
        bme_FEMEdgeList edges(at.mesh);
        AllRepresentations(self, edges);
        bme_FEMElemList elements(at.mesh);
        elements.SetFromEdgeList(edges);
        auto items = std::make_unique<omu_PrimTuple>();
        // This element goes in first, and the loop then skips it, so it leads the tuple and is not
        // repeated.
        items->Append(self.MakeItem(mes_ElementKind, at.element));
        for (int c = elements.First(); c >= 0; c = elements.Next(c))
            if (static_cast<std::uint32_t>(c) != at.element)
                items->Append(self.MakeItem(mes_ElementKind, static_cast<std::uint32_t>(c)));
        return items.release();
    }

    static constexpr omu_MethodTableEntry kMethods[] = {
        {"getElemFaces", &Faces}, {"getNodes", &Nodes}, {"getElements", &Elements}, {nullptr, nullptr}};
    static constexpr omu_MemberTableEntry kMembers[] = {{nullptr, nullptr, nullptr}};
};

mes_ElemEdgeIntObj::mes_ElemEdgeIntObj(const mes_Owner& owner, const bmg_HitRecord& record)
    : mes_ItemIntObj(owner, record) {
    DescribeType(TypeName(), mes_EdgeHandlers::kMethods, mes_EdgeHandlers::kMembers, nullptr, nullptr);
}
mes_ElemEdgeIntObj::~mes_ElemEdgeIntObj() = default;
