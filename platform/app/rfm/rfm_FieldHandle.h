#pragma once
// Names one attribute of a stored row for the conversion of older records: the attribute name
// and an ordinal (-1: addressed by name). A reference attribute "X" is reached as "X#ClassID"
// (its class id) and "X#OID" (its object id); the record's base-class link as "##BaseClassID"
// and "##BaseClassOID".
#include <string>
#include <string_view>

class rfm_FieldHandle {
public:
    rfm_FieldHandle(const char* name, int index = -1) : m_Name(name ? name : ""), m_Index(index) {}
    rfm_FieldHandle(std::string_view name, int index = -1) : m_Name(name), m_Index(index) {}
    const std::string& Name() const { return m_Name; }
    int Index() const { return m_Index; }

private:
    std::string m_Name;
    int m_Index;
};
