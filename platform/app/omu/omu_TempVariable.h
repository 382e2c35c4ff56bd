#pragma once
// A temporary of journalled command text: a generated name ("_tmp" and a number from a
// process-wide count, or a prefix the caller gives, which must be an identifier) bound to a value;
// the command that defines it is "name = value". The temporary writes itself as its name.
#include <memory>
#include <string>

#include "app/omu/omu_Primitive.h"

class omu_TempVariable : public omu_Primitive {
public:
    // Takes the value over.
    explicit omu_TempVariable(omu_Primitive* value, const std::string& prefix = "_tmp");
    omu_TempVariable(const omu_TempVariable& other);
    omu_TempVariable& operator=(const omu_TempVariable&) = delete;

    const std::string& Name() const { return m_Name; }
    const omu_Primitive* Value() const { return m_Value.get(); }
    std::string Definition() const;

    cow_String TypeString() const override { return cow_String("temporary"); }
    cow_String AsString() const override { return cow_String(m_Name.c_str()); }
    bool operator==(const omu_Primitive& other) const override { return AsString() == other.AsString(); }
    omu_Primitive* Copy() const override { return new omu_TempVariable(*this); }

private:
    std::string m_Name;
    std::unique_ptr<omu_Primitive> m_Value;
};
