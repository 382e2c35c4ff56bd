/*
 * Ties a finite element mesh to its geometry through four arrays of discrete entities (vertices,
 * coedges, faces, cells) and a list of incompatible faces, all owned here. Nodes, elements and
 * reinforcements come from the base class, and the arrays refer to them by index, so a renumbering
 * must be passed on to the arrays. Reading checks those indices before the mesh is used. Rewire
 * finds the geometry again after a model change, and SyncElemGeomSense then can bring element
 * orientation in line with it. The interfaces refer to entries of the face array, so faces are
 * copied, read and rewired before them.
 */
#include "msh/impl/msh_Mesh.h"

#include <string>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/nex/nex_DynamicCast.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Interface.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Reinforcement.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {
const char* const kSource = "msh/impl/msh_Mesh";
// The same handles serve the reading constructor, DBWrite and BuildClassMetadata, so a changed
// number or name alters the record format in all three places.
const cls_FieldHandle kDvl(0, "dvl");
const cls_FieldHandle kDcel(1, "dcel");
const cls_FieldHandle kDfl(2, "dfl");
const cls_FieldHandle kDcl(3, "dcl");
const cls_FieldHandle kIncompatibleFaces(4, "incompatibleFaces");

template <class T>
void Replace(T*& member, T* value) {
    // Without this test, setting the object already held would delete it and keep a dangling
    // pointer.
    if (member == value) return;
    delete member;
    member = value;
}

// The reinforcements of the mesh's data as the mesh module's kind (null for other entries).
msh_Reinforcement* MshReinforcement(gme_ReinforcementData* data, unsigned i) {
    return dynamic_cast<msh_Reinforcement*>(data->GetReinforcementNonConst(i));
}

// The index lists of one array checked against the mesh (faceCodes / edgeCodes: the kind of
// side codes its entities carry).
void CheckArray(const msh_DiscreteEntityArray* array, const char* name, const bme_ElementData& elements,
                unsigned numNodes, bool faceCodes, bool edgeCodes) {
    if (!array) return;
    const unsigned numElements = elements.GetNumElems();
    for (unsigned i = 0; i < array->NumDEntities(); ++i) {
        const msh_DiscreteEntity* e = array->DEntity(i);
        if (!e) continue;
        const std::string where = std::string("mesh record: ") + name + " entry " + std::to_string(i);
        // Indices are zero-based: with 100 nodes, 0 to 99 pass and 100 fails. Elements are tested
        // the same way below.
        for (unsigned k = 0; k < e->NumNodes(); ++k)
            if (e->NodesIndices()[k] >= numNodes)
                DBM_FAIL(where + " names node " + std::to_string(e->NodesIndices()[k]) + " of " +
                         std::to_string(numNodes));
        for (unsigned k = 0; k < e->NumElements(); ++k)
            if (e->ElementsIndices()[k] >= numElements)
                DBM_FAIL(where + " names element " + std::to_string(e->ElementsIndices()[k]) + " of " +
                         std::to_string(numElements));
        const signed char* codes = e->ElementCodes();
        // Side codes are optional; without them the index checks are enough.
        if (!codes) continue;
        for (unsigned k = 0; k < e->NumElements(); ++k) {
            const int code = codes[k];
            if (edgeCodes && (code < 0 || code > 12))
                DBM_FAIL(where + " has edge code " + std::to_string(code));
            // Code 0 passes for any element. Other codes count faces from 1, so an element with 4
            // faces accepts 1 to 4. An element without class or shape has 0 faces here and fails
            // on any nonzero code. The element index was checked above, so the class lookup gets
            // one in range.
            if (faceCodes && code != 0) {
                const bme_ElementClass* cls = elements.GetElemClass(e->ElementsIndices()[k]);
                const shp_Topology* shape = cls ? cls->GetShape() : nullptr;
                const int faces = shape ? shape->GetNumFaces() : 0;
                if (code < 1 || code > faces)
                    DBM_FAIL(where + " has face code " + std::to_string(code) + " for an element of " +
                             std::to_string(faces) + " faces");
            }
        }
    }
}
}  // namespace

// --- construction and ownership

msh_Mesh::msh_Mesh(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses,
                   bme_ElementClass** classes, const gsl_Matrix* transform)
    : gme_Mesh(tag, numNodes, coords, numClasses, classes, bme_MESH_PART, 3, transform) {}

msh_Mesh::msh_Mesh(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform)
    : gme_Mesh(tag, nodes, elements, bme_MESH_PART, transform) {}

// Tag and uid are taken over from the source, so the copy keeps its identity in both.
msh_Mesh::msh_Mesh(const msh_Mesh& other) : gme_Mesh(other, other.Tag()), m_Uid(other.m_Uid) {
    try {
        CopyMembers(other);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so members already copied are
        // freed here.
        DeleteMembers();
        throw;
    }
}

msh_Mesh::msh_Mesh(const cls_ReadVisitor& visitor) : gme_Mesh(cls_ReadVisitor(visitor)), m_Uid(visitor.GetUid()) {
    try {
        m_Dvl = visitor.ReadObject<msh_DiscreteVertexArray>(kDvl);
        m_Dcel = visitor.ReadObject<msh_DiscreteCoedgeArray>(kDcel);
        m_Dfl = visitor.ReadObject<msh_DiscreteFaceArray>(kDfl);
        m_Dcl = visitor.ReadObject<msh_DiscreteCellArray>(kDcl);
        m_IncompatibleFaces = visitor.ReadObject<msh_InterfaceList>(kIncompatibleFaces);
        // Runs inside the try block, so a record with an index out of range frees the arrays
        // before the exception leaves.
        CheckReadIndices();
    } catch (...) {
        DeleteMembers();
        throw;
    }
    // The steps from here on set up state that is not among the fields read above, and they rely
    // on indices that have passed the check.
    ClearQualityEvaluator();
    InitCoedgesOrdered();
    RelinkIncompatibleFaces();
}

msh_Mesh& msh_Mesh::operator=(const msh_Mesh& other) {
    // Self-assignment must leave here, because DeleteMembers would free the very arrays
    // CopyMembers reads.
    if (this == &other) return *this;
    DeleteMembers();
    CopyMembers(other);
    return *this;
}

msh_Mesh::~msh_Mesh() { DeleteMembers(); }

void msh_Mesh::DeleteMembers() {
    delete m_Dvl;
    delete m_Dcel;
    delete m_Dfl;
    delete m_Dcl;
    delete m_IncompatibleFaces;
    // The pointers are cleared because CopyMembers sets just the members the source has; the
    // others would otherwise dangle after an assignment and be deleted again by the destructor.
    m_Dvl = nullptr;
    m_Dcel = nullptr;
    m_Dfl = nullptr;
    m_Dcl = nullptr;
    m_IncompatibleFaces = nullptr;
}

void msh_Mesh::CopyMembers(const msh_Mesh& other) {
    if (other.m_Dvl) m_Dvl = new msh_DiscreteVertexArray(*other.m_Dvl);
    if (other.m_Dcel) m_Dcel = new msh_DiscreteCoedgeArray(*other.m_Dcel);
    if (other.m_Dfl) m_Dfl = new msh_DiscreteFaceArray(*other.m_Dfl);
    if (other.m_Dcl) m_Dcl = new msh_DiscreteCellArray(*other.m_Dcl);
    if (other.m_IncompatibleFaces) {
        // The interfaces are carried over by position in the two face arrays, so the faces must be
        // copied first. When either array is missing no position can be matched, and the copy gets
        // an empty list.
        if (other.m_Dfl && m_Dfl)
            m_IncompatibleFaces = new msh_InterfaceList(*other.m_IncompatibleFaces, *other.m_Dfl, *m_Dfl);
        else
            m_IncompatibleFaces = new msh_InterfaceList(0u);
    }
}

// These setters take ownership. The previous object is deleted, so pointers to it held elsewhere
// become invalid, and passing null just drops it.
void msh_Mesh::SetDvl(msh_DiscreteVertexArray* array) { Replace(m_Dvl, array); }
void msh_Mesh::SetDcel(msh_DiscreteCoedgeArray* array) { Replace(m_Dcel, array); }
void msh_Mesh::SetDfl(msh_DiscreteFaceArray* array) { Replace(m_Dfl, array); }
void msh_Mesh::SetDcl(msh_DiscreteCellArray* array) { Replace(m_Dcl, array); }
void msh_Mesh::SetIncompatibleFaces(msh_InterfaceList* list) { Replace(m_IncompatibleFaces, list); }

const msh_NodeData* msh_Mesh::MshNodeData() const {
    const bme_NodeData* nodes = GetNodeDataPtr();
    // The type ids are compared before the cast, so callers get null when the nodes are of another
    // kind. Methods that cast the modifiable node data rely on this test.
    if (!nodes || !nex_canDynamicCastPtr(msh_NodeData::TypeId(), nodes->DynTypeId())) return nullptr;
    return static_cast<const msh_NodeData*>(nodes);
}

// --- virtual operations

bme_Mesh* msh_Mesh::Clone() const { return new msh_Mesh(*this); }

int msh_Mesh::GetMeshElemIndexFromLabel(int label) const {
    // Labels count from 1: in a mesh of 8 elements label 1 gives 0, label 8 gives 7, and labels 0
    // and 9 give -1.
    const int count = static_cast<int>(GetNumElems());
    return label >= 1 && label <= count ? label - 1 : -1;
}

bool msh_Mesh::AnyDFaceInClass(unsigned classIndex, bool (*wanted)(const msh_DiscreteFace&)) const {
    const bme_ElementData& elements = GetElementData();
    if (!m_Dfl || classIndex >= elements.GetNumClasses()) return false;
    // Elements are numbered through the classes in order, so a class covers a half-open index
    // range. With classes of 4 and 6 elements, class 1 covers 4 up to but not including 10. One
    // element of a wanted face in that range is enough.
    unsigned first = 0;
    for (unsigned c = 0; c < classIndex; ++c) first += elements.GetClass(c)->GetNumElems();
    const unsigned end = first + elements.GetClass(classIndex)->GetNumElems();
    for (unsigned i = 0; i < m_Dfl->NumDEntities(); ++i) {
        const msh_DiscreteFace* f = m_Dfl->GetDiscreteFace(i);
        if (!f || !wanted(*f) || !f->ElementsIndices()) continue;
        for (unsigned k = 0; k < f->NumElements(); ++k)
            if (f->ElementsIndices()[k] >= first && f->ElementsIndices()[k] < end) return true;
    }
    return false;
}

bool msh_Mesh::IsPreviewElemClass(unsigned classIndex) const {
    // The lambda captures nothing, which is what lets it convert to the plain function pointer
    // AnyDFaceInClass takes.
    return AnyDFaceInClass(classIndex, [](const msh_DiscreteFace& f) { return f.IsPreview(); });
}

bool msh_Mesh::ClassOnBoundaryFace(unsigned classIndex) const {
    return AnyDFaceInClass(classIndex, [](const msh_DiscreteFace& f) { return f.IsBoundary(); });
}

void msh_Mesh::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        // The scope ends the base-class visitor before this class's own fields are written.
        cls_WriteVisitor base(visitor, gme_Mesh::TypeId());
        gme_Mesh::DBWrite(base);
    }
    visitor.WriteObject(kDvl, m_Dvl, msh_DiscreteVertexArray::TypeId());
    visitor.WriteObject(kDcel, m_Dcel, msh_DiscreteCoedgeArray::TypeId());
    visitor.WriteObject(kDfl, m_Dfl, msh_DiscreteFaceArray::TypeId());
    visitor.WriteObject(kDcl, m_Dcl, msh_DiscreteCellArray::TypeId());
    visitor.WriteObject(kIncompatibleFaces, m_IncompatibleFaces, msh_InterfaceList::TypeId());
}

void msh_Mesh::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<msh_Mesh>("msh_Mesh", TypeId(), ClassVersion(), nullptr, gme_Mesh::TypeId()))
        .AddAttribute(kDvl, 15, msh_DiscreteVertexArray::TypeId(), 0)
        .AddAttribute(kDcel, 15, msh_DiscreteCoedgeArray::TypeId(), 0)
        .AddAttribute(kDfl, 15, msh_DiscreteFaceArray::TypeId(), 0)
        .AddAttribute(kDcl, 15, msh_DiscreteCellArray::TypeId(), 0)
        .AddAttribute(kIncompatibleFaces, 15, msh_InterfaceList::TypeId(), 0);
}

void msh_Mesh::CheckReadIndices() const {
    const bme_ElementData& elements = GetElementData();
    const unsigned numNodes = GetNumNodes();
    // The last two flags select the side code check: coedges carry edge codes and faces carry face
    // codes, while vertices and cells have just their node and element indices tested.
    CheckArray(m_Dvl, "discrete vertex", elements, numNodes, false, false);
    CheckArray(m_Dcel, "discrete coedge", elements, numNodes, false, true);
    CheckArray(m_Dfl, "discrete face", elements, numNodes, true, false);
    CheckArray(m_Dcl, "discrete cell", elements, numNodes, false, false);
}

void msh_Mesh::InitCoedgesOrdered() {
    if (m_Dcel) m_Dcel->InitIsOrdered();
}

void msh_Mesh::RelinkIncompatibleFaces() {
    // Needs both members, so in the reading constructor it comes after the two have been read.
    if (m_IncompatibleFaces && m_Dfl) m_IncompatibleFaces->RelinkFaces(*m_Dfl);
}

// --- incompatible faces

unsigned msh_Mesh::NumIncompatibleFaces() const {
    return m_IncompatibleFaces ? m_IncompatibleFaces->NumInterfaces() : 0u;
}

msh_Interface* msh_Mesh::GetIncompatibleFace(unsigned i) const {
    return m_IncompatibleFaces ? m_IncompatibleFaces->GetInterface(i) : nullptr;
}

void msh_Mesh::MoveIncompatibleFaces(const msh_Mesh& other) {
    // When the other mesh has no interfaces, the list already held here stays as it is.
    if (other.NumIncompatibleFaces() == 0) return;
    if (m_IncompatibleFaces)
        m_IncompatibleFaces->Clear();
    else
        m_IncompatibleFaces = new msh_InterfaceList(16u);
    // The other mesh is not changed: matching interfaces are made anew between this mesh's own
    // discrete faces. Without a face array the list stays empty.
    if (m_Dfl) m_IncompatibleFaces->AddInterfacesFrom(*m_Dfl, *other.m_IncompatibleFaces);
}

// --- renumbering

void msh_Mesh::RemoveAndRewireIds(const cow_List<int>& nodeMap, const cow_List<int>& elementMap) {
    // A map's position is the old index. Nodes and elements are renumbered in one call per array,
    // so an entity does not stay half converted between two calls.
    if (m_Dcl) m_Dcl->RemoveAndRewireIds(nodeMap, elementMap);
    if (m_Dfl) m_Dfl->RemoveAndRewireIds(nodeMap, elementMap);
    if (m_Dvl) m_Dvl->RemoveAndRewireIds(nodeMap, elementMap);
    if (m_Dcel) m_Dcel->RemoveAndRewireIds(nodeMap, elementMap);
    // Reinforcements get the element map alone. The accessor returns a const pointer, hence the
    // cast, which recurs in the methods below.
    if (gme_ReinforcementData* data = const_cast<gme_ReinforcementData*>(Reinforcements()))
        data->RemoveAndRewireElemIds(elementMap);
}

void msh_Mesh::RemoveAndRewireElemIds(const cow_List<int>& elementMap) {
    if (m_Dcl) m_Dcl->RemoveAndRewireElemIds(elementMap);
    if (m_Dfl) m_Dfl->RemoveAndRewireElemIds(elementMap);
    if (m_Dvl) m_Dvl->RemoveAndRewireElemIds(elementMap);
    if (m_Dcel) m_Dcel->RemoveAndRewireElemIds(elementMap);
    if (gme_ReinforcementData* data = const_cast<gme_ReinforcementData*>(Reinforcements()))
        data->RemoveAndRewireElemIds(elementMap);
}

void msh_Mesh::RemoveAndRewireNodeIds(const cow_List<int>& nodeMap) {
    // Reinforcements are left out, as there is no element map to apply.
    if (m_Dcl) m_Dcl->RemoveAndRewireNodeIds(nodeMap);
    if (m_Dfl) m_Dfl->RemoveAndRewireNodeIds(nodeMap);
    if (m_Dvl) m_Dvl->RemoveAndRewireNodeIds(nodeMap);
    if (m_Dcel) m_Dcel->RemoveAndRewireNodeIds(nodeMap);
}

// --- references to geometry

bool msh_Mesh::UpdateBackPointers() {
    // Stops at the first failure, so after a false result the later arrays and the reinforcements
    // have not been updated.
    if (m_Dvl && !m_Dvl->UpdateBackPointers()) return false;
    if (m_Dcel && !m_Dcel->UpdateBackPointers()) return false;
    if (m_Dfl && !m_Dfl->UpdateBackPointers()) return false;
    if (m_Dcl && !m_Dcl->UpdateBackPointers()) return false;
    if (gme_ReinforcementData* data = const_cast<gme_ReinforcementData*>(Reinforcements())) {
        for (unsigned i = 0; i < data->GetNumReinforcements(); ++i)
            if (msh_Reinforcement* r = MshReinforcement(data, i); r && !r->UpdateBackPointer()) return false;
    }
    return true;
}

void msh_Mesh::UpdateIdsFromPtrs() {
    // The opposite direction to UpdateBackPointers: ids are refreshed from the pointers. This one
    // has no failure result and also covers the incompatible faces.
    if (m_Dvl) m_Dvl->UpdateIdsFromPtrs();
    if (m_Dcel) m_Dcel->UpdateIdsFromPtrs();
    if (m_Dfl) m_Dfl->UpdateIdsFromPtrs();
    if (m_Dcl) m_Dcl->UpdateIdsFromPtrs();
    if (gme_ReinforcementData* data = const_cast<gme_ReinforcementData*>(Reinforcements())) {
        for (unsigned i = 0; i < data->GetNumReinforcements(); ++i)
            if (msh_Reinforcement* r = MshReinforcement(data, i)) r->UpdateIdFromPtr();
    }
    if (m_IncompatibleFaces) m_IncompatibleFaces->UpdateIdsFromPtrs();
}

bool msh_Mesh::Rewire(ftr_FeatureList* features, unsigned stateIndex) {
    // The parts are rewired in a fixed order and the first failure ends the method, leaving the
    // parts before it already rewired.
    if (m_Dvl && !m_Dvl->Rewire(features, stateIndex)) return false;
    // The coedges are found again by point when the first one's version is outdated; the array
    // notes that only in its plain Rewire, so the outdated version is read here before the
    // rewire renews it.
    bool coedgesByPoint = false;
    if (m_Dcel) {
        const msh_DiscreteCoedge* first = m_Dcel->GetDiscreteCoedge(0u);
        coedgesByPoint = m_Dcel->RewiredByPoint() || (first && first->IsAcisVersionOutdated());
        if (!m_Dcel->RewireAndOrient(features, stateIndex, GetNodeData())) return false;
    }
    if (m_Dfl && !m_Dfl->Rewire(features, stateIndex)) return false;
    if (m_Dcl && !m_Dcl->Rewire(features, stateIndex)) return false;
    // Has to wait until the faces are rewired, because the coedges are bound again through the
    // face array.
    if (m_Dcel && m_Dfl && coedgesByPoint) m_Dcel->RebindToFaceCoedges(m_Dfl);
    if (gme_ReinforcementData* data = const_cast<gme_ReinforcementData*>(Reinforcements())) {
        for (unsigned i = 0; i < data->GetNumReinforcements(); ++i)
            if (msh_Reinforcement* r = MshReinforcement(data, i); r && !r->Rewire(features, stateIndex)) return false;
    }
    // Comes last because the interfaces are looked up with the rewired face array. Interfaces that
    // fail are removed from the list and make the result false, although everything before them
    // succeeded.
    if (m_IncompatibleFaces) return m_IncompatibleFaces->Rewire(features, stateIndex, m_Dfl);
    return true;
}

// --- orientation

void msh_Mesh::InvertClass(unsigned classIndex) {
    // The whole class is inverted, so elements in it that belong to other entities turn as well.
    GetElementDataToModify().GetClassToModify(classIndex)->InvertElementsConnectivities();
}

void msh_Mesh::InvertClassesOf(const unsigned* elements, unsigned count, bool twoClasses) {
    if (!elements || count == 0) return;
    const bme_ElementData& data = GetElementData();
    unsigned firstClass = 0, inClass = 0;
    // An unknown first element leaves the mesh unchanged.
    if (!data.GetClassAndElemIndex(elements[0], firstClass, inClass)) return;
    InvertClass(firstClass);
    if (!twoClasses) return;
    // Looks for the first element in a class other than the one already inverted, then stops, so
    // at most two classes are turned. With classes covering 0 to 9 and 10 to 19, the elements {3,
    // 4, 12} invert both; {3, 4} invert the first alone.
    for (unsigned k = 1; k < count; ++k) {
        unsigned c = 0;
        // The element data is fetched anew because InvertClass has gone through the modifiable
        // access since the reference above was taken.
        if (!GetElementData().GetClassAndElemIndex(elements[k], c, inClass) || c == firstClass) continue;
        InvertClass(c);
        break;
    }
}

void msh_Mesh::FlipDiscreteFace(msh_DiscreteFace* face) {
    if (!face) return;
    // A face may have elements in two classes, so a second class is inverted too.
    InvertClassesOf(face->ElementsIndices(), face->NumElements(), true);
    if (m_Dcel) {
        for (unsigned i = 0; i < m_Dcel->NumDEntities(); ++i) {
            msh_DiscreteCoedge* c = m_Dcel->GetDiscreteCoedge(i);
            // Edge codes refer to the elements' own sides, so the coedges of this face are recoded
            // after its elements are inverted. Coedges of other faces keep their codes.
            if (c && c->GCoedge() && face->GFace() && c->GCoedge()->GetFacePtr() == face->GFace())
                c->InvertEdgeCodes(GetElementData());
        }
    }
    // The stored sense is toggled along with the connectivity; SyncElemGeomSense compares it with
    // the geometry to decide whether a flip is due.
    face->SetElemGeomSense(!face->ElemGeomSense());
}

void msh_Mesh::FlipDiscreteCoedge(msh_DiscreteCoedge* coedge) {
    if (!coedge) return;
    // Unlike a face, a coedge inverts just the class of its first element.
    InvertClassesOf(coedge->ElementsIndices(), coedge->NumElements(), false);
    coedge->SetElemGeomSense(!coedge->ElemGeomSense());
}

void msh_Mesh::FlipReinforcement(msh_Reinforcement* reinforcement) {
    if (!reinforcement) return;
    const gml_GeometricComponent* component = reinforcement->Component();
    // A coedge component inverts one class and a face component up to two. With another component
    // type or none the connectivity stays, but the sense is still toggled below.
    if (component && component->CompType() == COEDGE_TYPE)
        InvertClassesOf(reinforcement->GetElementIndices(), reinforcement->GetNumElements(), false);
    else if (component && component->CompType() == FACE_TYPE)
        InvertClassesOf(reinforcement->GetElementIndices(), reinforcement->GetNumElements(), true);
    reinforcement->SetElemGeomSense(!reinforcement->ElemGeomSense());
}

bool msh_Mesh::SyncElemGeomSense() {
    bool flipped = false;
    if (m_Dfl) {
        for (unsigned i = 0; i < m_Dfl->NumDEntities(); ++i) {
            msh_DiscreteFace* f = m_Dfl->GetDiscreteFace(i);
            // Boundary faces and faces without geometry are passed over, since there is no sense
            // to bring them in line with; coedges are filtered the same way.
            if (!f || f->IsBoundary() || !f->GFace()) continue;
            if (f->ElemGeomSense() != gml_GetElemGeomSense(f->GFace())) {
                FlipDiscreteFace(f);
                flipped = true;
            }
        }
    }
    if (m_Dcel) {
        for (unsigned i = 0; i < m_Dcel->NumDEntities(); ++i) {
            msh_DiscreteCoedge* c = m_Dcel->GetDiscreteCoedge(i);
            if (!c || c->IsBoundary() || !c->GCoedge()) continue;
            if (c->ElemGeomSense() != gml_GetElemGeomSense(c->GCoedge())) {
                FlipDiscreteCoedge(c);
                flipped = true;
            }
        }
    }
    if (gme_ReinforcementData* data = const_cast<gme_ReinforcementData*>(Reinforcements())) {
        for (unsigned i = 0; i < data->GetNumReinforcements(); ++i) {
            msh_Reinforcement* r = MshReinforcement(data, i);
            // MshReinforcement gives null for entries of another kind, and these are skipped along
            // with those that have no component.
            if (!r || !r->Component()) continue;
            if (r->ElemGeomSense() != gml_GetElemGeomSense(r->Component())) {
                FlipReinforcement(r);
                flipped = true;
            }
        }
    }
    return flipped;
}

// --- node bookkeeping

void msh_Mesh::SetNodesTypesFromDGCs() {
    const msh_NodeData* own = MshNodeData();
    if (!own) return;
    auto& nodes = static_cast<msh_NodeData&>(GetNodeDataToModify());
    const unsigned n = static_cast<unsigned>(nodes.NumNodeRecords());
    // The types are rebuilt from nothing, so a node that no longer belongs to a discrete entity
    // goes back to INTERNAL.
    for (unsigned i = 0; i < n; ++i) nodes.GetNodeToModify(i).nodeType = INTERNAL;
    auto mark = [&](const msh_DiscreteEntityArray* array, msh_MeshNodeType kind) {
        if (!array) return;
        for (unsigned i = 0; i < array->NumDEntities(); ++i) {
            const msh_DiscreteEntity* e = array->DEntity(i);
            if (!e) continue;
            for (unsigned k = 0; k < e->NumNodes(); ++k)
                if (e->NodesIndices()[k] < n) nodes.GetNodeToModify(e->NodesIndices()[k]).nodeType = kind;
        }
    };
    // The order sets the priority, as a later mark overwrites an earlier one. A corner node listed
    // by a face, a coedge and a vertex ends as ON_VERTEX.
    mark(m_Dfl, ON_FACE);
    mark(m_Dcel, ON_EDGE);
    mark(m_Dvl, ON_VERTEX);
}

void msh_Mesh::CleanAxiSymmetricMesh() {
    if (!m_Dcel) return;
    bme_NodeData* nodes = nullptr;
    for (unsigned i = 0; i < m_Dcel->NumDEntities(); ++i) {
        const msh_DiscreteEntity* e = m_Dcel->DEntity(i);
        if (!e) continue;
        for (unsigned k = 0; k < e->NumNodes(); ++k) {
            const unsigned node = e->NodesIndices()[k];
            if (node >= GetNumNodes()) continue;
            float x = 0, y = 0, z = 0;
            GetNodeData().GetNodalCoord(node, x, y, z);
            // Nodes on coedges with a negative x are moved onto x = 0, with y and z kept: (-0.001,
            // 5, 0) becomes (0, 5, 0). Nodes at or right of the axis are untouched.
            if (x >= 0.0f) continue;
            // Modifiable node data is requested at the first correction, so a mesh that needs none
            // is just read.
            if (!nodes) nodes = &GetNodeDataToModify();
            nodes->SetNodalCoord(node, 0.0f, y, z);
        }
    }
}

void msh_Mesh::ProjectNodes(const gml_FaceGI* face, const unsigned* keptNodes, unsigned keptCount,
                            const unsigned* nodes, unsigned nodeCount) {
    if (!face || !nodes || !MshNodeData()) return;
    auto& data = static_cast<msh_NodeData&>(GetNodeDataToModify());
    for (unsigned i = 0; i < nodeCount; ++i) {
        bool kept = false;
        // Kept nodes stay where they are. With a null keptNodes the loop does not run and the
        // listed nodes are all projected. The search is linear for each node, so long lists
        // multiply.
        for (unsigned k = 0; k < keptCount && keptNodes && !kept; ++k) kept = keptNodes[k] == nodes[i];
        if (!kept) data.ProjectNodesOntoSurface(*face, nodes[i], true);
    }
}

void msh_Mesh::DeriveIntProSeedsFromMesh() const {
    if (!m_Dcel) return;
    for (unsigned i = 0; i < m_Dcel->NumDEntities(); ++i)
        if (const msh_DiscreteCoedge* c = m_Dcel->GetDiscreteCoedge(i)) c->DeriveIntProSeeds(GetNodeData());
}

void msh_Mesh::AddVertexNode(const gml_VertexGI* vertex) {
    // The three conditions are tested before anything is appended, so a throw from them leaves the
    // mesh as it was.
    if (!MshNodeData())
        mut_ThrowMesException("msh_Mesh: the node data is not the mesh's own kind", kSource, __LINE__);
    if (!m_Dvl) mut_ThrowMesException("msh_Mesh: no discrete vertex array to add a vertex node to", kSource, __LINE__);
    if (!vertex) mut_ThrowMesException("msh_Mesh: no vertex to add a node on", kSource, __LINE__);
    gsl_Point p;
    vertex->GetCoords(p);
    auto& nodes = static_cast<msh_NodeData&>(GetNodeDataToModify());
    // The node goes in first because the discrete vertex needs its index. The coordinates are
    // narrowed from the geometry's precision to float.
    const unsigned node = nodes.Append(static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                       static_cast<float>(p.Z()), ON_VERTEX);
    m_Dvl->Append(new msh_DiscreteVertex(node, vertex));
}
