#pragma once
// Names one stored attribute: its ordinal within the class's record and its name. Writers and
// readers address an attribute by the same handle; the name is the stored schema, the ordinal
// is informational (-1 for attributes addressed by name only).
#include <string>
#include <string_view>

class cls_FieldHandle {
public:
    cls_FieldHandle(int index, const char* name) : m_index(index), m_name(name ? name : "") {}
    cls_FieldHandle(int index, std::string_view name) : m_index(index), m_name(name) {}
    cls_FieldHandle(const char* name, int index = -1) : m_index(index), m_name(name ? name : "") {}
    ~cls_FieldHandle() = default;

    int Index() const { return m_index; }
    const std::string& Name() const { return m_name; }

private:
    int m_index;
    std::string m_name;
};
