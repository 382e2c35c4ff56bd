#pragma once
// A script expression written as it is (a path such as mdb.models['M'].parts['P'], a temporary's
// name). Its text is made by the library's own writers, which quote every name they put in
// (omu_IndexString, omu_MethodCall); text from outside must not be handed to it.
#include <string>

#include "app/omu/omu_Primitive.h"

class omu_PrimExpr : public omu_Primitive {
public:
    explicit omu_PrimExpr(std::string text) : m_Text(std::move(text)) {}
    const std::string& Text() const { return m_Text; }
    cow_String TypeString() const override { return cow_String("expression"); }
    cow_String AsString() const override { return cow_String(m_Text.c_str()); }
    // The expression; the mode is the caller's (every mode writes the same text).
    cow_String AsString(int mode) const {
        (void)mode;
        return AsString();
    }
    bool operator==(const omu_Primitive& other) const override;
    omu_Primitive* Copy() const override { return new omu_PrimExpr(*this); }

private:
    std::string m_Text;
};
