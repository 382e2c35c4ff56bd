#pragma once
// One stored record as a row of named fields, handed to the conversion functions of older class
// versions (the old row to read, the new row to fill). Scalars are reached by attribute name;
// a reference attribute "X" as "X#ClassID" and "X#OID" (an object id of -1 or 0 with class id 1
// is a null reference); the base-class link as "##BaseClassID" and "##BaseClassOID".
#include <cstdint>
#include <string>

#include "app/rfm/rfm_FieldHandle.h"

class cls_Record;
class cls_Value;

class dbc_Row {
public:
    explicit dbc_Row(cls_Record& record);
    dbc_Row(const dbc_Row&) = delete;
    dbc_Row& operator=(const dbc_Row&) = delete;

    std::uint32_t TypeId() const;
    std::uint32_t Version() const;
    std::uint64_t Oid() const;

    bool Has(const rfm_FieldHandle& field) const;
    // Numeric reads give the default when the field is absent; a field that holds no number
    // throws dbm_DatabaseException.
    std::int64_t GetInt(const rfm_FieldHandle& field, std::int64_t def = 0) const;
    double GetDouble(const rfm_FieldHandle& field, double def = 0.0) const;
    bool GetBool(const rfm_FieldHandle& field, bool def = false) const;
    std::string GetString(const rfm_FieldHandle& field, const std::string& def = std::string()) const;

    void SetInt(const rfm_FieldHandle& field, std::int64_t value);
    void SetUint(const rfm_FieldHandle& field, std::uint64_t value);
    void SetDouble(const rfm_FieldHandle& field, double value);
    void SetBool(const rfm_FieldHandle& field, bool value);
    void SetString(const rfm_FieldHandle& field, const std::string& value);
    // Copies a field (of any kind, references included) from another row.
    void Copy(const rfm_FieldHandle& field, const dbc_Row& from, const rfm_FieldHandle& fromField);
    void Remove(const rfm_FieldHandle& field);

    cls_Record& Record() { return m_Record; }
    const cls_Record& Record() const { return m_Record; }

private:
    cls_Record& m_Record;
};
