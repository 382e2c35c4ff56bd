#pragma once
// The node store of a mesh associated with geometry: the record's node coordinates plus one
// msh_Node per node that tells where the node lies (its kind and surface parameters). Meshers
// append nodes with their kind and parameters, the merger averages coincident nodes, meshers and
// the smoother project nodes onto faces and curves.
//
// The records grow geometrically: when the record count reaches the capacity, the capacity
// becomes 128 when there is no room at all, else capacity times the growth ratio (at least one
// more).
#include <cstdint>
#include <memory>

#include "app/bme/bme_NodeData.h"
#include "app/cls/cls_Uid.h"
#include "msh/impl/msh_Node.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class gml_CoedgeGI;
class gml_FaceGI;
class uti_CoordCont3D;

class msh_NodeData : public bme_NodeData {
public:
    // Room for n + 1 nodes and records; no records in use.
    msh_NodeData(unsigned n, double growthRatio);
    msh_NodeData(const msh_NodeData& other);
    // Reads the stored record. Stored lists whose length differs from the node count, and a
    // stored kind name outside the table, fail the read (dbm_DatabaseException,
    // omu_ValueErrorException); nothing is built.
    explicit msh_NodeData(const cls_ReadVisitor& visitor);
    ~msh_NodeData() override;

    bme_NodeData* Clone() const override;

    msh_MeshNodeType GetNodeType(unsigned node) const;
    void GetParams(unsigned node, float& u, float& v) const;
    // The record of a node (nex_AssertException outside the records in use).
    const msh_Node& GetNode(unsigned node) const;
    msh_Node& GetNodeToModify(unsigned node);
    int NumNodeRecords() const { return m_Count; }
    int Capacity() const { return m_Capacity; }
    double GrowthRatio() const { return m_Growth; }

    // Appending nodes with their records; each returns the new node's index.
    unsigned Append(float x, float y, float z, float u, float v, msh_MeshNodeType kind);
    unsigned Append(float x, float y, float z, msh_MeshNodeType kind);
    // A node at (u, v, 0) with the parameters (u, v).
    unsigned Append(float u, float v, msh_MeshNodeType kind);
    // Node i of the other with a copy of its record (with the given kind).
    unsigned Append(const msh_NodeData& other, unsigned i);
    unsigned Append(const msh_NodeData& other, unsigned i, msh_MeshNodeType kind);
    // Every node of the other with its record.
    void Append(const msh_NodeData& other);

    // Nodes appended with a default record (0, 0, INTERNAL, parameters not set).
    unsigned AppendNode(float x, float y, float z, int label) override;
    unsigned AppendNode(float x, float y, float z) override;
    void AppendNodes(const uti_CoordCont3D& coords) override;
    void AppendNodes(const bme_NodeData& other) override;

    // Grows the record array to n records (never shrinks); n of 0 or less (as a signed value)
    // changes nothing and writes a debug note at debug level 2.
    void SetLength(unsigned n);
    // Sets the record count; beyond the capacity throws mut_MesException and changes nothing.
    void SetNumNodeRecords(int n);
    // Takes over the records (an array of `capacity` from new[]; count in use).
    void SetNodeRecords(msh_Node* records, int count, int capacity);

    // Removes one node; every remaining record becomes (0, 0, unset, NOT_KNOWN).
    void DeleteNode(unsigned node) override;
    // Renumbers by an old-to-new map (one entry per node; below 0 removes): coordinates and
    // records move together. A map the record refuses changes nothing.
    void DeleteNodes(const int* oldToNew) override;

    // x, y, z of every node in a new array from mem_Malloc (the caller frees it).
    float* GetNodalPositions() const;

    // Projections onto a face; with `evaluate` (and a face of one surface) the parameters of the
    // projected point are stored and marked set, otherwise they are marked unset. The many-node
    // forms poll for a user interrupt after every 101 nodes (uti_InterruptedException, kind 2;
    // the nodes done stay projected).
    void ProjectIntNodesOntoFace(const gml_FaceGI& face, bool evaluate);  // INTERNAL nodes, onto the face
    void ProjectIntNodes(const gml_FaceGI& face, bool evaluate);          // INTERNAL nodes, onto the surface
    void ProjectNodesOntoSurface(const gml_FaceGI& face, bool evaluate);  // every node
    // The listed nodes whose record is ON_FACE.
    void ProjectNodesOntoSurface(const gml_FaceGI& face, const unsigned* nodes, unsigned count, bool evaluate);
    void ProjectNodesOntoSurface(const gml_FaceGI& face, unsigned node, bool evaluate);
    // Moves the node to its foot on the coedge's curve when one is found (seeded by the guide
    // node's position in the first form). Records are not touched.
    void ProjectNodeOntoCurve(const gml_CoedgeGI& coedge, unsigned node, unsigned guide);
    void ProjectNodeOntoCurve(const gml_CoedgeGI& coedge, unsigned node);
    // Moves the nodes whose parameters are set (INTERNAL ones only) to the face at (u, v).
    void ReprojectFromParams(const gml_FaceGI& face);
    void ReprojectIntNodesFromParams(const gml_FaceGI& face);

    // Averages a coincident node of another node data into this node, k nodes having been
    // averaged into it before.
    void AverageWithNode(unsigned node, const msh_NodeData& other, unsigned otherNode, unsigned k);
    // The same position projected onto the coedge; records are not touched.
    void AverageWithNodeOnCoedge(const gml_CoedgeGI& coedge, unsigned node, const msh_NodeData& other,
                                 unsigned otherNode, unsigned k);

    // Records compared within 1e-6 (coordinates are not compared).
    bool operator==(const msh_NodeData& other) const;
    bool operator!=(const msh_NodeData& other) const { return !(*this == other); }
    // Copies the records, their count, capacity and growth ratio (not the coordinates).
    msh_NodeData& operator=(const msh_NodeData& other);

    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static constexpr std::uint32_t TypeId() { return (800u << 16) | 15u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);
    const cls_Uid& Uid() const { return m_Uid; }

private:
    // Grows the records when they are full, then writes the record of the next node.
    void AppendRecord(const msh_Node& record);
    void CheckRecord(unsigned node) const;
    enum class Pick { kAll, kInternal };
    void ProjectAll(const gml_FaceGI& face, bool evaluate, Pick pick, bool ontoFace);
    void ProjectOne(const gml_FaceGI& face, unsigned node, bool evaluate, bool ontoFace);
    void Reproject(const gml_FaceGI& face, Pick pick);
    void Poll(int& counter) const;

    int m_Capacity = 0;
    double m_Growth = 2.0;
    int m_Count = 0;
    std::unique_ptr<msh_Node[]> m_Records;
    cls_Uid m_Uid;
    cls_Uid m_ParamXUid;
    cls_Uid m_ParamYUid;
    cls_Uid m_NodeTypeUid;
    cls_Uid m_ParamSetUid;
};
