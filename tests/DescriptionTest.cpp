/*
 * Feeds ParseDescription the stored form and short texts written in place, and checks the tree of
 * objects, properties and children it builds. Properties are looked up by name through Find or by
 * their position in the text. Malformed texts come from one table, and each must throw an
 * EParserError with the expected line, column and wording. Lines and columns start at 1, and
 * columns count characters.
 */
#include "Description.h"

#include "Exceptions.h"
#include "Expect.h"
#include "Resources.h"

#include <gtest/gtest.h>

namespace {

// Returns the first property with exactly this name, or null if there is none. A dotted name such
// as "Font.Height" is one flat name, not a path into a nested object. The pointer leads into
// `object`, so it is good only while that object lives and its properties stay unchanged.
const DescProperty* Find(const DescObject& object, const std::string& name)
{
    for (const DescProperty& property : object.properties)
        if (property.name == name)
            return &property;
    return nullptr;
}

TEST(Description, TheStoredOneHoldsTheFormAndItsControlsInCreationOrder)
{
    const DescObject form = ParseDescription(FindResourceText("Unit1.window"), "Unit1.window");
    EXPECT_EQ(form.name, "Form1");
    EXPECT_EQ(form.className, "TForm1");
    ASSERT_NE(Find(form, "Caption"), nullptr);
    EXPECT_EQ(Find(form, "Caption")->value.text, "測試");
    EXPECT_EQ(Find(form, "Font.Height")->value.integer, -11);
    EXPECT_EQ(Find(form, "Font.Style")->value.kind, DescValue::Kind::Set);
    std::vector<std::string> names;
    // Name and class are joined so that one comparison covers both, along with the order and the
    // number of the children.
    for (const DescObject& child : form.children)
        names.push_back(child.name + ":" + child.className);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Image1:TImage", "Button1:TButton", "Button2:TButton", "Button3:TButton",
                                        "Button4:TButton", "ColorGrid1:TColorGrid", "Button5:TButton", "Memo1:TMemo"}));
}

TEST(Description, StringsHoldTwoThreeAndFourByteCharactersAndCodePoints)
{
    // The decimal codes are Unicode code points, written to the text as UTF-8: 65 takes one byte,
    // 233 two, 28204 three and 127912 four. 1114111 is 0x10FFFF, the last code point there is.
    const struct {
        const char* name;
        const char* value;
        const char* text;
    } cases[] = {
        {"twoBytes", "'café'", "café"},
        {"threeBytes", "'測試'", "測試"},
        {"fourBytes", "'\xf0\x9f\x8e\xa8'", "\xf0\x9f\x8e\xa8"},
        {"codesOfEachLength", "#65#233#28204#127912", "Aé測\xf0\x9f\x8e\xa8"},
        {"highestCode", "#1114111", "\xf4\x8f\xbf\xbf"},
        {"quoteInside", "'it''s'", "it's"},
        {"partsJoined", "'a'#10'b'", "a\nb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DescObject object = ParseDescription(std::string("object A: TB\n  S = ") + c.value + "\nend\n", "t");
        ASSERT_EQ(object.properties.size(), 1u);
        EXPECT_EQ(object.properties[0].value.kind, DescValue::Kind::String);
        EXPECT_EQ(object.properties[0].value.text, c.text);
    }
    // Columns count characters, not bytes: the property after a four-byte one starts at column 11.
    const DescObject object = ParseDescription("object A: TB\n  S = '\xf0\x9f\x8e\xa8' T = 1\nend\n", "t");
    ASSERT_EQ(object.properties.size(), 2u);
    // Counted in bytes it would be column 14, since the character between the quotes takes four.
    EXPECT_EQ(object.properties[1].at.column, 11);
}

TEST(Description, ReadsEachKindOfValue)
{
    const DescObject object = ParseDescription("object A: TB\n"
                                               "  N = -2147483648\n"
                                               "  S = 'it''s '#28204#35430' ok'\n"
                                               "  E = ''\n"
                                               "  I = clBtnFace\n"
                                               "  Font.Style = [fsBold, fsItalic]\n"
                                               "  Z = []\n"
                                               "end\n",
                                               "t");
    ASSERT_EQ(object.properties.size(), 6u);
    // The lowest 32-bit value has to pass although its digits without the minus, 2147483648, are
    // one too many for a positive number; the table of malformed texts has that case.
    EXPECT_EQ(object.properties[0].value.integer, -2147483648LL);
    // Quoted pieces and codes that touch make one string, and a doubled quote inside a piece
    // stands for a single one.
    EXPECT_EQ(object.properties[1].value.text, "it's 測試 ok");
    EXPECT_EQ(object.properties[2].value.text, "");
    EXPECT_EQ(object.properties[3].value.kind, DescValue::Kind::Identifier);
    EXPECT_EQ(object.properties[3].value.text, "clBtnFace");
    EXPECT_EQ(object.properties[4].name, "Font.Style");
    EXPECT_EQ(object.properties[4].value.items, (std::vector<std::string>{"fsBold", "fsItalic"}));
    EXPECT_TRUE(object.properties[5].value.items.empty());
    EXPECT_EQ(object.properties[1].at.line, 3);
    // A property's own position is that of its name; its value has a separate one, here the
    // opening quote in column 7.
    EXPECT_EQ(object.properties[1].value.at.column, 7);
}

// A text that must be refused, the position the error must carry and a piece of its message.
struct Malformed {
    const char* name;
    const char* text;
    int line;
    int column;
    const char* says;
};

class MalformedDescription : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedDescription, NamesTheLineAndColumnAtFault)
{
    const Malformed& c = GetParam();
    // The result is tested before use: without a caught error there is no position to compare.
    const auto error = ExpectThrowSaying<EParserError>([&] { ParseDescription(c.text, "Unit1.window"); }, c.says);
    if (!error)
        return;
    EXPECT_EQ(error->Line(), c.line) << error->what();
    EXPECT_EQ(error->Column(), c.column) << error->what();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the message opens with the source's name and the line.
    EXPECT_EQ(std::string(error->what()).rfind("Unit1.window:" + std::to_string(c.line) + ":", 0), 0u) << error->what();
}

const Malformed kMalformed[] = {
    Malformed{"empty", "", 1, 1, "'object'"},
    Malformed{"noEnd", "object A: TB\n  X = 1\n", 1, 1, "no 'end'"},
    Malformed{"noColon", "object A TB\nend", 1, 10, "':'"},
    Malformed{"noEquals", "object A: TB\n  X 1\nend", 2, 5, "'='"},
    Malformed{"noValue", "object A: TB\n  X = \nend", 3, 1, "value"},
    Malformed{"badValue", "object A: TB\n  X = {00}\nend", 2, 7, "value"},
    Malformed{"openString", "object A: TB\n  X = 'abc\nend", 2, 11, "not closed"},
    Malformed{"tooLarge", "object A: TB\n  X = 2147483648\nend", 2, 17, "32 bits"},
    Malformed{"digitsThenLetters", "object A: TB\n  X = 12ab\nend", 2, 9, "after the number"},
    Malformed{"surrogate", "object A: TB\n  X = #55296\nend", 2, 13, "surrogate"},
    Malformed{"openSet", "object A: TB\n  X = [a b]\nend", 2, 10, "','"},
    Malformed{"badUtf8", "object A: TB\n  X = '\xff'\nend", 2, 8, "UTF-8"},
    Malformed{"utf8CutByTheEnd", "object A: TB\n  X = '\xe6", 2, 8, "UTF-8"},
    Malformed{"minusWithoutDigits", "object A: TB\n  X = -a\nend", 2, 8, "digits"},
    Malformed{"elevenDigits", "object A: TB\n  X = 21474836480\nend", 2, 17, "32 bits"},
    Malformed{"cutUtf8", "object A: TB\n  X = '\xe6\xb8'\nend", 2, 8, "UTF-8"},
    Malformed{"overlongUtf8", "object A: TB\n  X = '\xc0\xaf'\nend", 2, 8, "UTF-8"},
    Malformed{"surrogateInUtf8", "object A: TB\n  X = '\xed\xa0\x80'\nend", 2, 8, "UTF-8"},
    Malformed{"aboveUnicodeInUtf8", "object A: TB\n  X = '\xf4\x90\x80\x80'\nend", 2, 8, "UTF-8"},
    Malformed{"hashWithoutCode", "object A: TB\n  X = #\nend", 2, 8, "character code after '#'"},
    Malformed{"codeAboveUnicode", "object A: TB\n  X = #1114112\nend", 2, 14, "above 1114111"},
    Malformed{"columnsCountCharacters", "object A: TB\n  X = '測試' ?\nend", 2, 12, "property name"},
    Malformed{"textAfterEnd", "object A: TB\nend\nend", 3, 1, "end of the description"},
    Malformed{"tooDeep",
              "object A: T\nobject A: T\nobject A: T\nobject A: T\nobject A: T\nobject A: T\nobject A: T\n"
              "object A: T\nobject A: T\nobject A: T\nobject A: T\nobject A: T\nobject A: T\nobject A: T\n"
              "object A: T\nobject A: T\nobject A: T\n",
              17, 1, "nested"},
};

// Each row's name becomes the end of its test's name, so a new row needs one of its own, made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, MalformedDescription, testing::ValuesIn(kMalformed),
                         [](const auto& info) { return info.param.name; });

}  // namespace
