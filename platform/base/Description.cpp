/*
 * Parses a description by recursive descent, with one function per grammar rule. File first checks
 * the whole text as UTF-8, then reads one root object; Object calls itself for nested objects and
 * Property for the rest, and Property hands over to Value. All of them share one cursor, made of
 * offset, line and column, which moves only through Advance. The first error throws, so a caller
 * gets a complete tree or none.
 */
#include "Description.h"

#include "Exceptions.h"

#include <limits>

namespace {

// Bounds the recursion of Object, and so the stack a description can use. The root has depth 0, so
// depths 0 to 15 are accepted.
constexpr int kMaxDepth = 16;

// These tests cover ASCII only and do not depend on the locale. None accepts the NUL that Peek
// gives at the end, so loops built on them stop there.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

// The caller must already have ruled out surrogates and values above 0x10FFFF. Example: 0x6E2C
// takes the three-byte branch and becomes E6 B8 AC.
void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The length of the UTF-8 sequence starting at text[i], or 0 when it is not valid UTF-8
// (overlong forms, surrogates and code points above U+10FFFF included).
std::size_t Utf8Length(std::string_view text, std::size_t i)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80)
        return 1;
    std::size_t n;
    std::uint32_t cp;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (b & 0x3F);
    }
    // Indexed by n: the smallest code point that needs n bytes. C0 80 decodes to 0, below the 0x80
    // required for two bytes, so it is refused.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

class Parser {
public:
    Parser(std::string_view text, const std::string& source) : text_(text), source_(source) {}

    DescObject File()
    {
        // This has to come first: the later steps copy string bytes without looking at them, and
        // the columns count on well-formed sequences.
        CheckUtf8();
        Skip();
        DescObject root = Object(0);
        Skip();
        if (pos_ < text_.size())
            Fail("expected the end of the description after the last 'end'");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { throw EParserError(source_, line_, column_, what); }
    [[noreturn]] void FailAt(DescPosition at, const std::string& what) const
    {
        throw EParserError(source_, at.line, at.column, what);
    }

    void CheckUtf8()
    {
        for (std::size_t i = 0; i < text_.size();) {
            const std::size_t n = Utf8Length(text_, i);
            if (n == 0) {
                while (pos_ < i)
                    Advance();
                Fail("the text is not valid UTF-8 here");
            }
            i += n;
        }
    }

    DescPosition Here() const { return {line_, column_}; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // A NUL byte inside the text looks the same as the end here, so code that must tell them apart
    // asks AtEnd.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

    // Must not be called at the end of the text, since it reads the current byte.
    void Advance()
    {
        if (text_[pos_] == '\n') {
            ++line_;
            column_ = 1;
        } else if ((static_cast<unsigned char>(text_[pos_]) & 0xC0) != 0x80) {
            ++column_;  // columns count characters, not the bytes of their UTF-8 forms
        }
        ++pos_;
    }

    void Skip()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n'))
            Advance();
    }

    std::string Identifier(const char* expected)
    {
        if (!IsIdentStart(Peek()))
            Fail(std::string("expected ") + expected);
        const std::size_t start = pos_;
        while (!AtEnd() && IsIdentChar(Peek()))
            Advance();
        return std::string(text_.substr(start, pos_ - start));
    }

    void Expect(char c, const char* what)
    {
        // Blanks are skipped before the character but not after it; callers that allow them there
        // call Skip themselves.
        Skip();
        if (Peek() != c)
            Fail(std::string("expected ") + what);
        Advance();
    }

    bool AtWord(std::string_view word) const
    {
        // The word must end here too: "endless" does not match "end".
        return text_.substr(pos_, word.size()) == word &&
               (pos_ + word.size() == text_.size() || !IsIdentChar(text_[pos_ + word.size()]));
    }

    DescObject Object(int depth)
    {
        if (depth >= kMaxDepth)
            Fail("objects are nested more than " + std::to_string(kMaxDepth) + " deep");
        DescObject object;
        // Taken before anything is read, so a missing 'end' is reported at the object it belongs
        // to rather than at the end of the text.
        object.at = Here();
        if (!AtWord("object"))
            Fail("expected 'object'");
        // Steps over the six letters of "object".
        for (int i = 0; i < 6; ++i)
            Advance();
        Skip();
        object.name = Identifier("the object's name after 'object'");
        Expect(':', "':' between the object's name and its class");
        Skip();
        object.className = Identifier("the object's class name after ':'");
        for (;;) {
            Skip();
            if (AtEnd())
                FailAt(object.at, "object '" + object.name + "' has no 'end'");
            if (AtWord("end")) {
                for (int i = 0; i < 3; ++i)
                    Advance();
                return object;
            }
            // Properties and child objects may be mixed freely. Each list keeps its own order, but
            // their order relative to each other is not recorded.
            if (AtWord("object"))
                object.children.push_back(Object(depth + 1));
            else
                object.properties.push_back(Property());
        }
    }

    DescProperty Property()
    {
        DescProperty property;
        property.at = Here();
        property.name = Identifier("a property name, 'object' or 'end'");
        // The dots become part of one flat name, such as "Font.Height". No blanks are allowed
        // around a dot.
        while (Peek() == '.') {
            Advance();
            property.name += '.' + Identifier("a property name after '.'");
        }
        Expect('=', "'=' after the property name");
        Skip();
        property.value = Value();
        return property;
    }

    DescValue Value()
    {
        DescValue value;
        value.at = Here();
        // The first character decides the kind. The words 'end' and 'object' are refused as
        // values, so a property with nothing after its '=' gets an error instead of swallowing the
        // line that follows.
        const char c = Peek();
        if (c == '-' || IsDigit(c)) {
            value.kind = DescValue::Kind::Integer;
            value.integer = Integer();
        } else if (c == '\'' || c == '#') {
            value.kind = DescValue::Kind::String;
            value.text = String();
        } else if (IsIdentStart(c) && !AtWord("end") && !AtWord("object")) {
            value.kind = DescValue::Kind::Identifier;
            value.text = Identifier("a value");
        } else if (c == '[') {
            value.kind = DescValue::Kind::Set;
            Advance();
            Skip();
            // An empty set is valid. Otherwise each comma must be followed by another name, so
            // "[a, ]" fails at the bracket.
            if (Peek() != ']') {
                for (;;) {
                    Skip();
                    value.items.push_back(Identifier("a name in the set"));
                    Skip();
                    if (Peek() == ']')
                        break;
                    Expect(',', "',' or ']' in the set");
                }
            }
            Advance();
        } else {
            Fail("expected a value: a number, a 'string', a name or a [set]");
        }
        return value;
    }

    std::int64_t Integer()
    {
        const bool negative = Peek() == '-';
        if (negative)
            Advance();
        if (!IsDigit(Peek()))
            Fail("expected digits");
        std::int64_t value = 0;
        while (IsDigit(Peek())) {
            value = value * 10 + (Peek() - '0');
            // The digits are read without their sign, so 2147483648 has to pass here for
            // -2147483648 to be possible. Checking after each digit also keeps the 64-bit value
            // from overflowing.
            if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
                Fail("the number does not fit in 32 bits");
            Advance();
        }
        // Refuses text such as "12px" instead of reading 12 and leaving the rest.
        if (IsIdentChar(Peek()))
            Fail("unexpected character after the number");
        value = negative ? -value : value;
        // Now that the sign is applied, this catches a positive 2147483648.
        if (value > std::numeric_limits<std::int32_t>::max())
            Fail("the number does not fit in 32 bits");
        return value;
    }

    // 'quoted' parts and #code points, written next to each other, make one string.
    std::string String()
    {
        std::string out;
        // The parts must touch: 'a'#66'c' gives aBc. A blank ends the string.
        for (;;) {
            if (Peek() == '\'') {
                Advance();
                for (;;) {
                    if (AtEnd() || Peek() == '\n')
                        Fail("the string is not closed on its line");
                    // A quote followed by a second one falls through and adds a single quote, so
                    // 'it''s' gives it's. Any other quote closes the part, with the cursor already
                    // past it.
                    if (Peek() == '\'') {
                        Advance();
                        if (Peek() != '\'')
                            break;
                    }
                    out += Peek();
                    Advance();
                }
            } else if (Peek() == '#') {
                Advance();
                if (!IsDigit(Peek()))
                    Fail("expected a character code after '#'");
                std::uint32_t cp = 0;
                while (IsDigit(Peek())) {
                    cp = cp * 10 + static_cast<std::uint32_t>(Peek() - '0');
                    // Checked at each digit, so the next multiplication by 10 stays within 32
                    // bits.
                    if (cp > 0x10FFFF)
                        Fail("the character code is above 1114111");
                    Advance();
                }
                if (cp >= 0xD800 && cp <= 0xDFFF)
                    Fail("the character code " + std::to_string(cp) + " is a UTF-16 surrogate");
                AppendUtf8(out, cp);
            } else {
                return out;
            }
        }
    }

    std::string_view text_;
    // A reference, like the view above it: both texts must outlive the parser.
    const std::string& source_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
};

}  // namespace

DescObject ParseDescription(std::string_view text, const std::string& source) { return Parser(text, source).File(); }
