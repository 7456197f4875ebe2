#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

/// A list of handlers called in the order they were added. `Event<>` carries no arguments; a widget's
/// value event carries the new value (`Event<bool>`, `Event<float>`, `Event<int>`).
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    /// Adds a handler; the id removes it again. An empty handler is not added and gets id 0.
    ListenerId AddListener(Handler handler) {
        if (!handler) {
            return 0;
        }
        listeners.push_back({++lastId, std::move(handler)});
        return lastId;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(listeners, [id](const Listener& listener) { return listener.id == id; });
    }
    void RemoveAllListeners() { listeners.clear(); }

    /// Calls every handler present when the call begins: handlers may add or remove handlers (those
    /// take effect from the next call) or destroy what owns the event.
    void Invoke(Args... args) const {
        const std::vector<Listener> present = listeners;
        for (const Listener& listener : present) {
            listener.handler(args...);
        }
    }

private:
    struct Listener {
        ListenerId id;
        Handler handler;
    };
    std::vector<Listener> listeners;
    ListenerId lastId = 0;
};

}  // namespace platform
