#pragma once
// The GUI toolkit's data targets: a value a dialog shows and edits, with a callback run when the
// value changes (not when it is set to what it already holds).
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Any object of the toolkit that a form can be handed.
class FXObject {
public:
    virtual ~FXObject() = default;
};

// The toolkit's list of objects handed to a form (not owned), in the order appended.
class FXObjectList {
public:
    void append(FXObject* object) { m_Objects.push_back(object); }
    int no() const { return static_cast<int>(m_Objects.size()); }
    FXObject* operator[](int i) const { return i >= 0 && i < no() ? m_Objects[static_cast<std::size_t>(i)] : nullptr; }

private:
    std::vector<FXObject*> m_Objects;
};

template <class T>
class YTKTarget : public FXObject {
public:
    explicit YTKTarget(T value = T()) : m_Value(std::move(value)) {}
    const T& GetValue() const { return m_Value; }
    void SetValue(const T& value) {
        if (value == m_Value) return;
        m_Value = value;
        if (m_Changed) m_Changed(m_Value);
    }
    void SetCallback(std::function<void(const T&)> changed) { m_Changed = std::move(changed); }

private:
    T m_Value;
    std::function<void(const T&)> m_Changed;
};

class YTKStringTarget : public YTKTarget<std::string> {
public:
    using YTKTarget<std::string>::YTKTarget;
};

class YTKIntTarget : public YTKTarget<int> {
public:
    using YTKTarget<int>::YTKTarget;
};
