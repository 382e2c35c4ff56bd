/*
 * Stores the key and target of one upgrade step; a null class name becomes empty text.
 */
#include "app/dbc/dbc_ClassConverter.h"

dbc_ClassConverter::dbc_ClassConverter(const char* className, std::uint32_t typeId, std::uint32_t fromVersion,
                                       std::uint32_t toVersion)
    : m_ClassName(className ? className : ""), m_TypeId(typeId), m_From(fromVersion), m_To(toVersion) {}
