#include <gtest/gtest.h>

#include "foundation/Event.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(Event, ListenersAreCalledInOrderUntilTheirHandleGoes)
{
    TEvent<int, const std::string&> event;
    std::vector<std::string> calls;
    EXPECT_FALSE(event);
    event.Emit(0, "nobody listens");

    TEventConnection a = event.Connect([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
    {
        TEventConnection b = event.Connect([&](int n, const std::string&) { calls.push_back("b" + std::to_string(n)); });
        EXPECT_TRUE(event);
        event.Emit(1, "x");
    }
    // b's handle went: only a is left, and a second listener never replaced it.
    event.Emit(2, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1", "a2y"}));

    // A moved handle keeps the connection; the emptied one ends nothing.
    TEventConnection moved = std::move(a);
    EXPECT_FALSE(a.Connected());
    EXPECT_TRUE(moved.Connected());
    a.Disconnect();
    event.Emit(3, "");
    EXPECT_EQ(calls.back(), "a3");
    // Assigning over a live handle ends the connection it held.
    moved = event.Connect([&](int n, const std::string&) { calls.push_back("c" + std::to_string(n)); });
    event.Emit(4, "");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1", "a2y", "a3", "c4"}));
    moved.Disconnect();
    EXPECT_FALSE(event);
    event.Emit(5, "");
    EXPECT_EQ(calls.size(), 5u);
}

TEST(Event, ListenersMayChangeTheConnectionsWhileTheEventRuns)
{
    TEvent<int> event;
    std::vector<std::string> calls;
    std::optional<TEventConnection> self, victim, late;

    // The first listener ends its own connection and the third one; the
    // second connects a newcomer, which is only called from the next Emit on.
    self = event.Connect([&](int n) {
        calls.push_back("self" + std::to_string(n));
        self.reset();
        victim.reset();
    });
    TEventConnection adder = event.Connect([&](int n) {
        calls.push_back("adder" + std::to_string(n));
        if (!late)
            late = event.Connect([&](int m) { calls.push_back("late" + std::to_string(m)); });
    });
    victim = event.Connect([&](int n) { calls.push_back("victim" + std::to_string(n)); });

    event.Emit(1);
    event.Emit(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"self1", "adder1", "adder2", "late2"}));

    // A listener emitting the same event again (nested) sees the same list.
    int depth = 0;
    TEventConnection nested = event.Connect([&](int n) {
        if (depth++ == 0)
            event.Emit(n + 10);
    });
    calls.clear();
    event.Emit(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"adder3", "late3", "adder13", "late13"}));
}

TEST(Event, TheOwnerMayGoBeforeTheHandlesOrDuringTheEvent)
{
    TEventConnection survivor;
    {
        TEvent<> event;
        survivor = event.Connect([] {});
        EXPECT_TRUE(survivor.Connected());
    }
    // The event has gone: the handle knows, and ending it is harmless.
    EXPECT_FALSE(survivor.Connected());
    survivor.Disconnect();

    // A listener destroys the event's owner while it runs; the listeners
    // after it are still called once from the list taken when Emit began,
    // and no handle outliving the event does anything when it goes.
    struct TOwner {
        TEvent<> Changed;
    };
    auto owner = std::make_unique<TOwner>();
    int after = 0;
    TEventConnection killer = owner->Changed.Connect([&] { owner.reset(); });
    TEventConnection next = owner->Changed.Connect([&] { ++after; });
    owner->Changed.Emit();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(next.Connected());

    // A listener's captures are freed when it is disconnected and the event
    // next runs or takes a listener, not kept until the event goes.
    TEvent<> event;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    TEventConnection holder = event.Connect([token] {});
    token.reset();
    holder.Disconnect();
    event.Emit();
    EXPECT_TRUE(watch.expired());
}

TEST(Event, AMuteSilencesEveryListenerUntilItGoesAndMutesNest)
{
    std::vector<int> calls;
    std::optional<TEventMute> outlived;
    {
        TEvent<int> event;
        TEventConnection a = event.Connect([&](int n) { calls.push_back(n); });
        TEventConnection b = event.Connect([&](int n) { calls.push_back(10 * n); });
        {
            TEventMute outer = event.Mute();
            EXPECT_FALSE(event);
            event.Emit(1);
            {
                TEventMute inner = event.Mute();
                event.Emit(2);
            }
            // The inner mute ending does not end the outer one.
            event.Emit(3);
            // A listener connected while muted is silent too, and stays connected.
            TEventConnection c = event.Connect([&](int n) { calls.push_back(100 * n); });
            event.Emit(4);
            c.Disconnect();
        }
        EXPECT_TRUE(event);
        event.Emit(5);
        // A listener may mute the event for the emits that follow.
        TEventConnection m;
        TEventMute held;
        m = event.Connect([&](int) { held = event.Mute(); });
        event.Emit(6);
        event.Emit(7);
        held.End();
        m.Disconnect();
        event.Emit(8);
        // A mute may outlive its event.
        outlived = event.Mute();
    }
    outlived.reset();
    EXPECT_EQ(calls, (std::vector<int>{5, 50, 6, 60, 8, 80}));
}

} // namespace
