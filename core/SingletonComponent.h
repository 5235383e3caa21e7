// The base of a component type of which one live instance serves the whole
// program: `Instance(engine)` finds it on first use and caches it, and finds it
// again when the cached one has been destroyed. With none alive it logs
// "<type>is nothing" at error level and returns null.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/services/Log.h"

#include <string>

namespace tsuzuri {

template <typename T> class SingletonComponent : public Component {
public:
    static T* Instance(Engine& engine) {
        if (T* live = instance.get()) return live;
        instance = engine.FindFirstActive<T>();
        if (!instance) engine.log().Error(std::string(T::StaticTypeName) + "is nothing");
        return instance.get();
    }

private:
    static inline ComponentRef<T> instance;
};

} // namespace tsuzuri
