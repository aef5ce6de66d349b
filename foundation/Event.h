#pragma once
// An event of a long-lived object that several parties listen to. Each
// listener gets a handle; the connection ends when the handle goes (or is
// disconnected), so no listener ever clears or replaces another's handler.
//
//   TEventConnection c = project->OnSaveProgress.Connect([](TBRNProject*, int) { ... });
//   ...
//   OnSaveProgress.Emit(this, percent);
//
// Emit calls the listeners in the order they connected. A listener may
// disconnect itself or another one, connect a new one (called from the next
// Emit on) or destroy the object that owns the event while it runs.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tarvik_event {
struct TSlotBase {
    bool Connected = true;
};
struct TMuteBase {
    int Muted = 0;
};
} // namespace tarvik_event

// Handle of a muted stretch of an event: while it lives, the event calls no
// listener (and counts as having none); several mutes nest.
class [[nodiscard]] TEventMute {
public:
    TEventMute() = default;
    explicit TEventMute(std::shared_ptr<tarvik_event::TMuteBase> state) : m_state(std::move(state))
    {
        if (m_state)
            ++m_state->Muted;
    }
    ~TEventMute() { End(); }
    TEventMute(TEventMute&& other) noexcept : m_state(std::move(other.m_state)) { other.m_state.reset(); }
    TEventMute& operator=(TEventMute&& other) noexcept
    {
        if (this != &other) {
            End();
            m_state = std::move(other.m_state);
            other.m_state.reset();
        }
        return *this;
    }
    TEventMute(const TEventMute&) = delete;
    TEventMute& operator=(const TEventMute&) = delete;

    void End()
    {
        if (m_state)
            --m_state->Muted;
        m_state.reset();
    }

private:
    std::shared_ptr<tarvik_event::TMuteBase> m_state;
};

// Move-only handle of one listener's connection: ends it when destroyed.
class [[nodiscard]] TEventConnection {
public:
    TEventConnection() = default;
    explicit TEventConnection(std::weak_ptr<tarvik_event::TSlotBase> slot) : m_slot(std::move(slot)) {}
    ~TEventConnection() { Disconnect(); }
    TEventConnection(TEventConnection&& other) noexcept : m_slot(std::move(other.m_slot)) { other.m_slot.reset(); }
    TEventConnection& operator=(TEventConnection&& other) noexcept
    {
        if (this != &other) {
            Disconnect();
            m_slot = std::move(other.m_slot);
            other.m_slot.reset();
        }
        return *this;
    }
    TEventConnection(const TEventConnection&) = delete;
    TEventConnection& operator=(const TEventConnection&) = delete;

    void Disconnect()
    {
        if (auto slot = m_slot.lock())
            slot->Connected = false;
        m_slot.reset();
    }
    // False once disconnected or when the event has gone.
    bool Connected() const
    {
        auto slot = m_slot.lock();
        return slot && slot->Connected;
    }

private:
    std::weak_ptr<tarvik_event::TSlotBase> m_slot;
};

template <class... Args>
class TEvent {
public:
    using THandler = std::function<void(Args...)>;

    TEvent() = default;
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    TEventConnection Connect(THandler handler)
    {
        if (!m_state)
            m_state = std::make_shared<TState>();
        prune(*m_state);
        auto slot = std::make_shared<TSlot>();
        slot->Handler = std::move(handler);
        m_state->Slots.push_back(slot);
        return TEventConnection(std::weak_ptr<tarvik_event::TSlotBase>(slot));
    }

    // Silences the event until the returned handle goes.
    TEventMute Mute()
    {
        if (!m_state)
            m_state = std::make_shared<TState>();
        return TEventMute(m_state);
    }

    // True when at least one listener is connected and the event is not muted.
    explicit operator bool() const
    {
        if (!m_state || m_state->Muted > 0)
            return false;
        for (const auto& slot : m_state->Slots)
            if (slot->Connected)
                return true;
        return false;
    }

    void Emit(Args... args) const
    {
        if (!m_state || m_state->Muted > 0)
            return;
        // The state and the listeners are held for the whole call: a listener
        // may end connections or the event's owner.
        const std::shared_ptr<TState> state = m_state;
        const std::vector<std::shared_ptr<TSlot>> slots = state->Slots;
        for (const auto& slot : slots)
            if (slot->Connected && state->Muted == 0)
                slot->Handler(args...);
        prune(*state);
    }

private:
    struct TSlot : tarvik_event::TSlotBase {
        THandler Handler;
    };
    struct TState : tarvik_event::TMuteBase {
        std::vector<std::shared_ptr<TSlot>> Slots;
    };
    static void prune(TState& state)
    {
        std::erase_if(state.Slots, [](const std::shared_ptr<TSlot>& slot) { return !slot->Connected; });
    }
    // Made on the first connection: an event nobody listens to costs a pointer.
    std::shared_ptr<TState> m_state;
};
