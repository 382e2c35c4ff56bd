#pragma once
// A method call written as script text: target.method(positional ..., keyword=value ...). The
// target is an expression (a path); the method and keyword names must be identifiers; values
// write themselves (strings as quoted literals).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/omu/omu_Primitive.h"

class omu_MethodCall : public omu_Primitive {
public:
    // Takes the target over; a method name that is not an identifier raises
    // omu_ValueErrorException.
    omu_MethodCall(omu_Primitive* target, const std::string& method);
    omu_MethodCall(const omu_MethodCall& other);
    omu_MethodCall& operator=(const omu_MethodCall&) = delete;

    // Takes the value over.
    omu_MethodCall& Arg(omu_Primitive* value);
    // Takes the value over; the keyword must be an identifier.
    omu_MethodCall& Arg(const std::string& keyword, omu_Primitive* value);

    cow_String TypeString() const override { return cow_String("methodCall"); }
    cow_String AsString() const override;
    bool operator==(const omu_Primitive& other) const override { return AsString() == other.AsString(); }
    omu_Primitive* Copy() const override { return new omu_MethodCall(*this); }

private:
    std::unique_ptr<omu_Primitive> m_Target;
    std::string m_Method;
    std::vector<std::pair<std::string, std::unique_ptr<omu_Primitive>>> m_Args;  // "" for positional
};
