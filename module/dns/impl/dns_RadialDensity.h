#pragma once
// dns_RadialDensity: the number of element divisions of a region that mid-point subdivision cuts
// into quadrilaterals or hexahedra, an attribute (type 1) of a coedge or of one side (cell) of a
// face. A new edge that the subdivision makes inside a face takes its element number from the
// radial density of the original boundary edge beside it.
//
// Densities that must agree form a group with one master: the master lists every component of
// the group (its owner first) and every member reads the master's division number and variable
// index (the index of the group's variable in the integer program of element numbers). The
// meshing driver creates, merges and frees the densities and sets their values.

#include "att/impl/att_Attrib.h"
#include "app/omu/omu_Varray.h"

class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;

enum dns_RDOwner : int {
    dns_RD_COEDGE_OWNER = 0,
    dns_RD_FACE_OWNER = 1,
    dns_RD_MIXED_OWNER = 2,  // a group that merged coedge and face owners
};

// A kind chosen by the creator; 1 survives merging (a group is of kind 1 when any member was).
using dns_RDType = int;

class dns_RadialDensity : public att_Attrib {
public:
    static constexpr int kAttribType = 1;

    // On the owner (appended to its attribute chain), its own master with variable index -1 and
    // division number 0 until the creator sets one. For a face owner, `cell` chooses the side: the
    // density is on the front side when no cell is given or the cell is the face's front cell.
    dns_RadialDensity(gml_GeometricComponent* owner, dns_RDOwner ownerKind, dns_RDType type, const gml_CellGI* cell);
    ~dns_RadialDensity() override;

    // Pieces split off the owner get no radial density.
    void OfferToDerived(gml_GeometricComponent* derived) override;

    int GetDivNo() const { return m_master->m_divNo; }
    void SetDivNo(int n) { m_divNo = n; }
    int VariableIndex() const { return m_master->m_variableIndex; }
    void SetVariableIndex(int index) { m_variableIndex = index; }
    dns_RDOwner GetRDOwner() const { return m_ownerKind; }
    dns_RDType GetRDType() const { return m_type; }
    void SetRDType(dns_RDType type) { m_type = type; }
    bool IsMaster() const { return m_master == this; }
    dns_RadialDensity* Master() const { return m_master; }
    void SetMaster(dns_RadialDensity* master) { m_master = master ? master : this; }
    bool OnFrontCell() const { return m_onFrontCell; }
    int RDUseCount() const { return m_components.length(); }
    const omu_ObjVarray<gml_GeometricComponent>& Components() const { return m_components; }

    // This density becomes the master of the other's group: every member of the other's list gets
    // this one as master and the list is appended to this one's. Every member is checked first;
    // when one is neither a coedge with a radial density nor a face with one whose master is
    // `other`, mut_MesException is thrown and nothing changes.
    void Merge(dns_RadialDensity& other);
    // Breaks this master's group up: every member becomes its own master, with this one's
    // division number and no variable.
    void FreeSlaves();

private:
    void Release();

    dns_RadialDensity* m_master;
    bool m_onFrontCell = true;
    omu_ObjVarray<gml_GeometricComponent> m_components;
    int m_divNo = 0;
    dns_RDOwner m_ownerKind;
    dns_RDType m_type;
    int m_variableIndex = -1;
};

// The coedge's radial density (the first of type 1 on the coedge itself; partners are not
// searched), or null.
dns_RadialDensity* dns_GetRadialDensity(const gml_CoedgeGI* coedge);
// The face's density on the front (front true) or back side, or null.
dns_RadialDensity* dns_GetRadialDensity(const gml_FaceGI* face, bool front);
// The face's density on the side of the cell; null when the cell is on neither side.
dns_RadialDensity* dns_GetRadialDensity(const gml_FaceGI* face, const gml_CellGI* cell);
// For a coedge its density whatever its master; for a face, the density of either side whose
// master is `master` (the front one first); null otherwise.
dns_RadialDensity* dns_GetRadialDensity(const gml_GeometricComponent* component, const dns_RadialDensity* master);
