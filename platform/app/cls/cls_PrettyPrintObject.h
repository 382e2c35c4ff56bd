#pragma once
// Prints a persistent object, given as the object and its class type id, as the records its
// class's type adapter writes (one block per record: class, uid, then each attribute):
//     pnt_debugPrint << cls_PrettyPrintObject(&matrix, gsl_PersistentMatrix::TypeId());
// A type id without registered class prints "Unknown Class ID (<id>)".
#include <cstdint>
#include <ostream>

class cls_PrettyPrintObject {
public:
    cls_PrettyPrintObject(const void* object, std::uint32_t typeId) : m_Object(object), m_TypeId(typeId) {}
    void Print(std::ostream& out) const;
    friend std::ostream& operator<<(std::ostream& out, const cls_PrettyPrintObject& p) {
        p.Print(out);
        return out;
    }

private:
    const void* m_Object;
    std::uint32_t m_TypeId;
};
