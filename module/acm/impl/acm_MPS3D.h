#pragma once
// acm_MPS3D: splits one 3-D cell of a celled body into one hexahedral cell per corner vertex.
// Every cell face is split into quadrilaterals around its centre as in two dimensions; a cell
// centre is added and joined to every face centre; every split edge gets a planar internal face
// (its mid-point, the centres of its two cell faces and the cell centre); the quadrilaterals and
// internal faces are stitched into one body whose cells are the hexahedra. Made on the stack,
// run once with GenerateHexs, destroyed.
//
// Prism-shaped cells (two end faces of n corners, n quadrilateral sides, the ends sharing no
// edge) take their centre and radial edges from the lateral sides.

#include <vector>

#include "acm/impl/acm_MPS.h"

class CELL3D;
class CFACE;
class ENTITY;

class acm_MPS3D : public acm_MPS {
public:
    static constexpr int kMaxFaces = 15;          // the 15th cell face fails
    static constexpr int kMaxInternalFaces = 40;  // the 40th internal face fails
    static constexpr int kMaxVisibilityTests = 5;

    acm_MPS3D(CELL3D* cell, VERTEX** corners, int cornerCount, cax_CoedgeMpTable** records, int recordCount);
    ~acm_MPS3D() override;

    // API bracket with update on success. True and the body when the work succeeded; false and
    // no body otherwise (every entity of the run undone).
    bool GenerateHexs(BODY*& body);
    bool BuildResult(BODY*& body) override;
    bool BuildHexBody(BODY*& body);

    // --- the cell and its centre
    bool CheckFaceCorners();
    bool DetectPrism();
    bool FillFaceMidPoints();
    bool RetFaceMidPt(const FACE* face, SPAposition& centre) const;
    bool ComputeCellMidPt();
    bool ImproveCellMidPt(SPAposition p);
    bool IsVisibleFromFaces(const SPAposition& p, CFACE*& worst, bool& visible);
    bool MidPointToOppositeFace(CFACE* g, SPAposition& p);
    CFACE* RetOppositeFace(CFACE* g);
    bool PrismCellMidPt();
    bool CollectLateralEdges(std::vector<EDGE*>& edges);
    bool LateralEdgesStraight();
    bool CellMidPtFromEdges();
    bool RetCellPartner(COEDGE* k, COEDGE*& partner) const;
    bool PointInCell(const SPAposition& p) const;

    // --- radial edges from face centres to the cell centre
    bool MkRadialEdges();
    bool MkCellRadialEdge(CFACE* f);
    bool IsThinPrism();
    bool MkCurvedAxisEdge(FACE* f);
    bool MkCurvedCellRadialEdge(FACE* f);

    // --- the hexahedra
    bool BuildCellFaces();
    bool MkInternalFace(COEDGE* k);
    bool RetInternalFace(const EDGE* edge, BODY*& sheet) const;
    bool CollectCellFaces(std::vector<FACE*>& list, FACE* face);
    bool FindJoiningCoedge(FACE* face, const std::vector<FACE*>& list, int index, COEDGE*& coedge);
    bool CollectInternalFaces(const std::vector<FACE*>& cellFaces, std::vector<BODY*>& sheets);
    bool JoinAxisPartners(const std::vector<FACE*>& outerFaces);
    bool BuildHexCells(const std::vector<FACE*>& outerFaces);
    // True when the entity is already in the array; otherwise appends it and returns false.
    static bool AddUnique(ENTITY* entity, std::vector<ENTITY*>& array);
    static bool IsOuterEdgeCoedge(const COEDGE* c);
    static COEDGE* FindInternalPartner(COEDGE* c);

    // --- state
    const SPAposition& CellCentre() const { return m_cellCentre; }
    bool IsPrism() const { return m_prism; }
    FACE* Bottom() const { return m_bottom; }
    FACE* Top() const { return m_top; }
    int FaceCentreCount() const { return static_cast<int>(m_faceCentres.size()); }
    int InternalFaceCount() const { return static_cast<int>(m_internal.size()); }
    int VisibilityTests() const { return m_visibilityTests; }

private:
    struct FaceCentre {
        FACE* face;
        SPAposition centre;
    };
    struct InternalFace {
        EDGE* edge;
        BODY* sheet;
    };
    bool AddCubicWire(int n, const SPAposition pts[], const char* boundMessage);
    SPAunit_vector InwardNormal(CFACE* f, const SPAposition& at) const;

    SPAposition m_cellCentre;
    CELL3D* m_cell = nullptr;
    std::vector<CFACE*> m_cellFaces;
    std::vector<FaceCentre> m_faceCentres;
    std::vector<InternalFace> m_internal;
    FACE* m_bottom = nullptr;
    FACE* m_top = nullptr;
    bool m_prism = false;
    int m_visibilityTests = 0;
};
