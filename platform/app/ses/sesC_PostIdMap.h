#pragma once
// The names the session's output database gives to ids (instances and parts as they are posted):
// GetPostName answers the name filed for an id, or "" when none is.
#include <map>
#include <string>

class sesC_PostIdMap {
public:
    static std::string GetPostName(int id);
    static void SetPostName(int id, const std::string& name);
    static void Clear();

private:
    static std::map<int, std::string>& Table();
};
