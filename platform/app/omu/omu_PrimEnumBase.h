#pragma once
// Base of the scripting enumerations (the template omu_PrimEnum in generated/include): holds the
// current name as its own text.

#include "app/cls/cls_Uid.h"
#include "app/cow/cow_Map.h"
#include "app/omu/omu_Primitive.h"

class cls_ReadVisitor;
class cls_WriteVisitor;

class omu_PrimEnumBase : public omu_Primitive {
public:
    // One row of an enumeration table; a table ends with a row whose name is null.
    struct PrimEnumTableEl {
        const char* name;
        int value;
    };

    omu_PrimEnumBase() = default;
    // Restores the stored name (and the record's id); the instance then finds its row by name.
    explicit omu_PrimEnumBase(const cls_ReadVisitor& visitor);
    omu_PrimEnumBase(const omu_PrimEnumBase&) = default;
    omu_PrimEnumBase& operator=(const omu_PrimEnumBase&) = default;
    ~omu_PrimEnumBase() override;

    const cow_String& GetString() const { return m_Name; }
    cow_String TypeString() const override { return cow_String("SymbolicConstant"); }
    cow_String AsString() const override { return m_Name; }
    // Equal when the other value is an enumeration primitive with the same name.
    bool operator==(const omu_Primitive& other) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x00200003u; }

    // Stores the current name in a record of its own.
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;
    const cls_Uid& Uid() const { return m_Uid; }

    // Moves to the row of that name; false and no change when there is none.
    virtual bool SetValue(const char* name) = 0;
    // Every row's name with its value.
    virtual cow_Map<cow_String, unsigned int> PermissibleValues() const = 0;
    // The table of the instance.
    virtual const PrimEnumTableEl* Table() const = 0;
    // Every name of the table in table order, separated by ", ".
    cow_String PermissibleValuesAsString() const;

protected:
    void SetName(const char* name) { m_Name = cow_String(name); }

private:
    cow_String m_Name;
    cls_Uid m_Uid;
};
