// Checking that something throws the platform error it should, saying what it should.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

// Runs `action` and expects it to throw an E whose message holds `text`. Returns the error, for
// a test to look further at, or nothing (the failure reported) when it threw no E.
template <class E, class F> std::optional<E> ExpectThrowSaying(F&& action, std::string_view text)
{
    try {
        action();
    } catch (const E& error) {
        EXPECT_NE(std::string_view(error.what()).find(text), std::string_view::npos)
            << "the message is \"" << error.what() << "\", not one saying \"" << text << "\"";
        return error;
    }
    ADD_FAILURE() << "nothing was thrown; expected an error saying \"" << text << "\"";
    return std::nullopt;
}
