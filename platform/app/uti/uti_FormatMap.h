#pragma once
// The number formats by name (the process-wide table the writers of script text read their
// format from). A name without a format answers the default format (9 digits).
#include <map>
#include <string>

#include "app/uti/uti_NumFormat.h"

class uti_FormatMap {
public:
    static const uti_NumFormat& Get(const std::string& name);
    static void Set(const std::string& name, const uti_NumFormat& format);
    static void Remove(const std::string& name);

private:
    static std::map<std::string, uti_NumFormat>& Table();
};
