#pragma once
// A script path built step by step from a root expression: subscripts by name (written as quoted
// literals, so any name stays one literal), subscripts by number, and attributes (identifiers
// only). mdb.models['Model-1'].parts['a\'b'].faces[3]
#include <string>

#include "app/omu/omu_PrimExpr.h"

class omu_IndexString {
public:
    // The root: an identifier path such as "mdb" or "session.viewports" (checked).
    explicit omu_IndexString(const std::string& root);

    omu_IndexString& Index(const std::string& name);
    omu_IndexString& Index(long number);
    omu_IndexString& Attribute(const std::string& name);

    const std::string& Text() const { return m_Text; }
    omu_PrimExpr* AsExpr() const { return new omu_PrimExpr(m_Text); }

private:
    std::string m_Text;
};
