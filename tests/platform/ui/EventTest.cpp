/*
 * Tests a list of handlers that are called in turn. Adding a handler returns an id for removing it
 * later, and a call works on the handlers present when it began.
 */
#include "platform/ui/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(Event, CallsHandlersInTheOrderAddedUntilRemoved) {
    Event<int> event;
    std::vector<std::string> calls;
    event.AddListener([&](int v) { calls.push_back("a" + std::to_string(v)); });
    // The id is kept because removing takes the id and not the handler.
    const auto second = event.AddListener([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.AddListener([&](int v) { calls.push_back("c" + std::to_string(v)); });
    // So 0 stands for "nothing added" and is not the id of a handler.
    EXPECT_EQ(event.AddListener({}), 0U);  // an empty handler is not added

    event.Invoke(1);
    event.RemoveListener(second);
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2"}));

    event.RemoveAllListeners();
    event.Invoke(3);
    EXPECT_EQ(calls.size(), 5U);
}

TEST(Event, HandlersMayChangeTheListDuringACall) {
    Event<> event;
    std::vector<std::string> calls;
    // The first handler adds another and then clears the list while the call is running. "second"
    // must still be called, and "added" must not be called in either round.
    event.AddListener([&] {
        calls.emplace_back("first");
        event.AddListener([&] { calls.emplace_back("added"); });
        event.RemoveAllListeners();
    });
    event.AddListener([&] { calls.emplace_back("second"); });

    event.Invoke();  // the list as it was when the call began
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    event.Invoke();  // cleared during the first call: nothing left
    EXPECT_EQ(calls.size(), 2U);
}

}  // namespace
}  // namespace platform
