#pragma once
// Process-wide singletons. omi_SingletonBase<T> keeps the instance pointer: its constructor
// records the new object, its destructor clears the pointer. omi_Singleton<T>::Instance creates
// the object on first use and returns a reference; omi_SingletonBase<T>::Instance returns the
// current pointer (null before the first creation). Types that do not derive from the base can
// still be reached through omi_Singleton<T>::Instance.
//
// A class with a non-public constructor declares `friend class omi_Singleton<T>;`.

#include <type_traits>

template <class T>
class omi_SingletonBase {
public:
    static T* Instance() {
        if constexpr (std::is_base_of_v<omi_SingletonBase<T>, T>) {
            if (!s_Instance && s_Base) s_Instance = static_cast<T*>(s_Base);  // complete by now
        }
        return s_Instance;
    }
    // Destroys the instance if there is one and leaves the pointer null.
    static void DestroyInstance() {
        T* p = Instance();
        s_Instance = nullptr;
        s_Base = nullptr;
        delete p;
    }

protected:
    // Records the object under construction; the typed pointer is taken once the derived
    // object is complete (on the first Instance() call after construction).
    // An object made while an instance exists (a local one, say) is an ordinary object: it neither
    // takes the instance's place nor, when it goes, makes the instance unreachable.
    omi_SingletonBase() {
        if (!Instance()) s_Base = this;
    }
    ~omi_SingletonBase() {
        if (s_Base == this) s_Base = nullptr;
        if (s_Instance && static_cast<omi_SingletonBase*>(s_Instance) == this) s_Instance = nullptr;
    }
    omi_SingletonBase(const omi_SingletonBase&) = delete;
    omi_SingletonBase& operator=(const omi_SingletonBase&) = delete;

    template <class U>
    friend class omi_Singleton;
    static inline T* s_Instance = nullptr;
    static inline omi_SingletonBase* s_Base = nullptr;
};

template <class T>
class omi_Singleton : public omi_SingletonBase<T> {
public:
    static T& Instance() {
        if (T* existing = omi_SingletonBase<T>::Instance()) return *existing;
        T* created = new T();
        omi_SingletonBase<T>::s_Instance = created;
        return *created;
    }
    static bool Exists() { return omi_SingletonBase<T>::Instance() != nullptr; }
    static void DestroyInstance() { omi_SingletonBase<T>::DestroyInstance(); }

protected:
    omi_Singleton() = default;
};
