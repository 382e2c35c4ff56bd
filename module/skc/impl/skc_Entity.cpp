/*
 * Links a sketch entity to its node in the dimension solver and settles what a copy carries over.
 * AddToDcm stores the node and system it registered with, while IsFixed asks the system of the
 * sketch it is given about that stored node.
 */
#include "skc/impl/skc_Entity.h"

#include "skc/impl/skc_Sketch.h"

// The list leaves out m_Node and m_System, so their in-class initialisers make them null.
skc_Entity::skc_Entity(const skc_Entity& other)
    : mem_AllocationOperators(other),
      m_Id(other.m_Id),
      m_Ok(other.m_Ok),
      m_IsMoved(other.m_IsMoved),
      m_Status(other.m_Status),
      m_Internal(other.m_Internal),
      m_DrawType(other.m_DrawType),
      m_Uid(other.m_Uid) {}

skc_Entity& skc_Entity::operator=(const skc_Entity& other) {
    if (this == &other) return *this;
    m_Node = nullptr;
    m_System = nullptr;
    m_Id = other.m_Id;
    m_Ok = other.m_Ok;
    m_IsMoved = other.m_IsMoved;
    m_Status = other.m_Status;
    m_Internal = other.m_Internal;
    m_DrawType = other.m_DrawType;
    return *this;
}

skc_Entity::~skc_Entity() = default;

void skc_Entity::AddToDcm(skc_Sketch& sketch) {
    DCM_system system = sketch.GetDcmSystem();
    if (!system) return;
    // The entity's own address goes to the solver along with the new node.
    m_Node = DCM_add_g(system, this);
    m_System = system;
}

void skc_Entity::ApplyTransform(const gsl_Matrix&) {}

bool skc_Entity::IsFixed(const skc_Sketch& sketch) const {
    return DCM_status_g(sketch.GetDcmSystem(), m_Node) == 1;
}

bool skc_Entity::operator==(const skc_Entity& other) const {
    return m_Id == other.m_Id && m_Ok == other.m_Ok && m_Node == other.m_Node && m_Internal == other.m_Internal &&
           m_Status == other.m_Status && m_DrawType == other.m_DrawType && m_IsMoved == other.m_IsMoved;
}
