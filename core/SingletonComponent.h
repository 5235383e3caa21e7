// The base of a component type of which one live instance serves the whole
// program: `Instance()` finds it on first use and caches it, and finds it
// again when the cached one has been destroyed. With none alive it logs
// "<type>is nothing" at error level and returns null.
#pragma once

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <string>

namespace tsuzuri {

template <typename T> class SingletonComponent : public Component {
public:
    static T* Instance() {
        if (T* live = instance.get()) return live;
        Engine* engine = Engine::Current();
        instance = engine ? engine->FindFirstActive<T>() : nullptr;
        if (!instance) Debug::LogError(std::string(T::StaticTypeName) + "is nothing");
        return instance.get();
    }

private:
    static inline ComponentRef<T> instance;
};

} // namespace tsuzuri
