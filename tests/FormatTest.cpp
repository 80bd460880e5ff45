/*
 * Checks Format's text for integer conversions, with and without a width, and the EConvertError it
 * throws when format and arguments do not fit. Good cases come from a table run through one
 * parameterised test; bad ones are looped over inside a single test. The width limit is tested
 * from both sides, 255 accepted and 256 refused.
 */
#include "Format.h"

#include "Exceptions.h"
#include "Expect.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* name;
    std::string format;
    std::vector<std::int64_t> args;
    std::string expected;
};

class FormatCases : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatCases, FormatsAsPrintfWould)
{
    const FormatCase& c = GetParam();
    std::string out;
    // The number of arguments is fixed at compile time in a call, so each count the table uses
    // needs its own branch. A row with two arguments would end in the default and fail.
    switch (c.args.size()) {
    case 0: out = Format(c.format); break;
    case 1: out = Format(c.format, c.args[0]); break;
    case 3: out = Format(c.format, c.args[0], c.args[1], c.args[2]); break;
    case 4: out = Format(c.format, c.args[0], c.args[1], c.args[2], c.args[3]); break;
    default: FAIL() << "no case with " << c.args.size() << " arguments";
    }
    EXPECT_EQ(out, c.expected);
}

// In the listing row, %3d pads 0 with two spaces and 51 with one, while 192 already fills the
// width.
INSTANTIATE_TEST_SUITE_P(
    Conversions, FormatCases,
    testing::Values(
        FormatCase{"plain", "%d", {42}, "42"}, FormatCase{"negative", "%d", {-7}, "-7"},
        FormatCase{"widthPads", "%3d", {5}, "  5"}, FormatCase{"widthExact", "%3d", {255}, "255"},
        FormatCase{"widthOverflows", "%3d", {1234}, "1234"}, FormatCase{"widthNegative", "%3d", {-5}, " -5"},
        FormatCase{"zeroWidthIsPlain", "%0d", {9}, "9"}, FormatCase{"percent", "100%%", {}, "100%"},
        FormatCase{"noConversions", "測試", {}, "測試"},
        // The program's own texts, byte for byte, trailing spaces included.
        FormatCase{"probe24", "(0,0)的R=%d G=%d B=%d", {254, 246, 249}, "(0,0)的R=254 G=246 B=249"},
        FormatCase{"probe8", "(0,0)的8bitCOLOR=%d ", {15}, "(0,0)的8bitCOLOR=15 "},
        FormatCase{"listing", "256色值%d :B=%3d G=%3d R=%3d ", {7, 0, 51, 192}, "256色值7 :B=  0 G= 51 R=192 "}),
    [](const auto& info) { return info.param.name; });

TEST(Format, TakesEveryIntegerType)
{
    // 200 does not fit a signed byte, where it would read as -56, and must print as a number, not
    // a character.
    const std::uint8_t byte = 200;
    EXPECT_EQ(Format("%d %d %d", byte, -3L, 7u), "200 -3 7");
}

TEST(Format, FormatAndArgumentsThatDoNotFitAreErrors)
{
    struct Bad {
        std::string format;
        int args;
        const char* says;
    };
    // The rows with an unsupported conversion pass exactly one argument, so the count cannot be
    // what is refused. The last width has twenty digits, more than a 64-bit integer holds.
    const Bad cases[] = {
        {"%d %d", 1, "argument"},    {"%d", 2, "argument"},
        {"plain", 1, "argument"},    {"%s", 1, "not supported"},
        {"%x", 1, "not supported"},  {"%-3d", 1, "not supported"},
        {"ends %", 0, "unfinished"}, {"%3", 1, "unfinished"},
        {"%256d", 1, "width"},       {"%99999999999999999999d", 1, "width"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.format);
        // Only 0, 1 and 2 arguments are told apart; a larger count in the table would be called
        // with two.
        const auto error = ExpectThrowSaying<EConvertError>(
            [&] { c.args == 0   ? Format(c.format)
                  : c.args == 1 ? Format(c.format, 1)
                                : Format(c.format, 1, 2); },
            c.says);
        if (error) {
            EXPECT_NE(std::string(error->what()).find(c.format), std::string::npos) << error->what();
        }
    }
}

// The explicit length of 4 keeps the NUL and the newline in the format; without it the string
// would end after "%d".
TEST(Format, AnErrorQuotesControlCharactersVisibly)
{
    // A NUL would otherwise end what() before the reason.
    const auto error = ExpectThrowSaying<EConvertError>([] { Format(std::string("%d\0\n", 4)); }, "0 argument(s)");
    if (error) {
        EXPECT_STREQ(error->what(), "Format \"%d\\x00\\x0A\": 0 argument(s) given, more conversions than that");
    }
}

// 254 spaces and one digit make 255 characters.
TEST(Format, WidthUpToTheLimitWorks) { EXPECT_EQ(Format("%255d", 1), std::string(254, ' ') + "1"); }

}  // namespace
