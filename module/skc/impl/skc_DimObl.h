#pragma once
// skc_DimObl: the aligned distance of two vertices. Its offset is the signed distance of the
// dimension line from the line through the vertices (negative on the right of the way from the
// first vertex to the second); the four display points are derived, never stored.
#include "skc/impl/skc_Dim.h"

class skc_Vertex;

class skc_DimObl : public skc_Dim {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520007u; }
    // The stored record (skc_StoredRelations.cpp).
    explicit skc_DimObl(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    skc_DimObl(skc_Vertex& first, skc_Vertex& second, const gsl_Point& label, bool reference);
    // Every field but the vertex pointers (null) and the solver node.
    skc_DimObl(const skc_DimObl& other);
    ~skc_DimObl() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    int NmrEntities() const override { return 2; }
    skc_Entity* GetEntity(int index) const override;
    skc_Dim* Clone() const override { return new skc_DimObl(*this); }
    void RecoverPointersFromIds(skc_Sketch& sketch) override;
    void RemapIds(const omi_IntTable<int>& geomMap, const omi_IntTable<int>& vertexMap) override;
    bool AddToDcm(skc_Sketch& sketch) override;
    void GetLeaderPoints(double size, gsl_Point& end1, gsl_Point& end2, gsl_Point& anchor, int& code) const override;
    bool GetExtensionLines(double size, gsl_Point& p1, gsl_Point& p2, gsl_Point& p3, gsl_Point& p4) const override;
    bool NeedsUpdate() const override;
    void Update() override;
    // The dimension line moves to the other side of the vertices.
    void Mirror() override;
    void SetTextPosition(const gsl_Point& point) override;
    atr_String FormatLabel(const cow_String& number) const override;

    skc_Vertex* GetVertex1() const { return m_Vertex1; }
    skc_Vertex* GetVertex2() const { return m_Vertex2; }
    // |P2 - P1|; 0 while a vertex is missing.
    double Measure() const;
    const gsl_Point& ExtensionStart1() const { return m_Start1; }
    const gsl_Point& DimensionEnd1() const { return m_End1; }
    const gsl_Point& ExtensionStart2() const { return m_Start2; }
    const gsl_Point& DimensionEnd2() const { return m_End2; }

private:
    void ComputeGeometry();

    int m_VertexId1 = -1;
    int m_VertexId2 = -1;
    skc_Vertex* m_Vertex1 = nullptr;
    skc_Vertex* m_Vertex2 = nullptr;
    gsl_Point m_Start1, m_End1, m_Start2, m_End2;
    cls_Uid m_ClassUid;
};

// The leader and extension lines that the oblique and distance kinds draw alike from their four
// points and the unit direction `along` of the anchor's lift.
void skc_ParallelLeader(double size, const gsl_Point& start1, const gsl_Point& end1, const gsl_Point& end2,
                        const gsl_Vector& along, gsl_Point& e1, gsl_Point& e2, gsl_Point& anchor, int& code);
void skc_ParallelExtensions(double size, const gsl_Point& start1, const gsl_Point& end1, const gsl_Point& start2,
                            const gsl_Point& end2, gsl_Point& p1, gsl_Point& p2, gsl_Point& p3, gsl_Point& p4);
