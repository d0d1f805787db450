#pragma once

#include "kit/ui/Responder.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace kit::ui {

// Classes that can be made from their name: the main interface description
// and the application entry name classes by text. Each class is registered
// once at start, on the main thread, with KIT_REGISTER_CLASS.
class ClassRegistry {
public:
    static ClassRegistry& shared();

    template <class T>
    void registerClass(const std::string& name)
    {
        m_factories[name] = [] { return std::static_pointer_cast<Responder>(std::make_shared<T>()); };
        m_names[std::type_index(typeid(T))] = name;
    }

    bool contains(const std::string& name) const { return m_factories.count(name) > 0; }

    // A new object of the named class, or nothing when the name is unknown or
    // the class is not a T.
    template <class T>
    std::shared_ptr<T> make(const std::string& name) const
    {
        auto it = m_factories.find(name);
        if (it == m_factories.end())
            return nullptr;
        return std::dynamic_pointer_cast<T>(it->second());
    }

    // The registered name of a class; empty when it is not registered.
    template <class T>
    std::string nameOf() const
    {
        auto it = m_names.find(std::type_index(typeid(T)));
        return it == m_names.end() ? std::string() : it->second;
    }

private:
    ClassRegistry();
    std::map<std::string, std::function<std::shared_ptr<Responder>()>> m_factories;
    std::map<std::type_index, std::string> m_names;
};

// The name of a class as text, as it was registered.
template <class T>
std::string stringFromClass()
{
    return ClassRegistry::shared().nameOf<T>();
}

} // namespace kit::ui

#define KIT_REGISTER_CLASS(ClassName) ::kit::ui::ClassRegistry::shared().registerClass<ClassName>(#ClassName)
