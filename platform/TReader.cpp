/*
 * Checks parsed description values and converts them to C++ values. Each conversion tests the
 * value's kind first, then its content, and on a mismatch throws through Fail with the position
 * stored in the value, so a bad value never yields a default. Boolean and Set both rest on Enum,
 * which matches names exactly, including case.
 */
#include "TReader.h"

#include "platform/base/Exceptions.h"

#include <array>
#include <utility>

namespace {

std::string Names(std::initializer_list<std::string_view> names)
{
    std::string out;
    for (std::string_view name : names)
        out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}

// The size must match the entries: with too few, the spare slots would hold empty names.
constexpr std::array<std::pair<std::string_view, TColor>, 18> kColorNames = {{
    {"clBlack", clBlack},   {"clMaroon", clMaroon}, {"clGreen", clGreen},     {"clOlive", clOlive},
    {"clNavy", clNavy},     {"clPurple", clPurple}, {"clTeal", clTeal},       {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed},       {"clLime", clLime},       {"clYellow", clYellow},
    {"clBlue", clBlue},     {"clFuchsia", clFuchsia}, {"clAqua", clAqua},     {"clWhite", clWhite},
    {"clWindowText", clWindowText}, {"clBtnFace", clBtnFace},
}};

}  // namespace

TReader::TReader(std::string source, std::function<TNotifyEvent(std::string_view)> findHandler)
    : source_(std::move(source)), findHandler_(std::move(findHandler))
{
}

void TReader::Fail(const DescPosition& at, const std::string& what) const
{
    throw EParserError(source_, at.line, at.column, what);
}

void TReader::Expect(const DescValue& value, DescValue::Kind kind, const char* what) const
{
    if (value.kind != kind)
        Fail(value.at, std::string("expected ") + what);
}

int TReader::Integer(const DescValue& value, int min, int max) const
{
    Expect(value, DescValue::Kind::Integer, "a number");
    // Both bounds are inclusive. The comparison runs before the cast, so the narrowing to int
    // cannot lose digits.
    if (value.integer < min || value.integer > max)
        Fail(value.at, "the number " + std::to_string(value.integer) + " is outside " + std::to_string(min) +
                           " to " + std::to_string(max));
    return static_cast<int>(value.integer);
}

bool TReader::Boolean(const DescValue& value) const
{
    // The order of the list matters: False is position 0 and True is position 1.
    return Enum(value, {"False", "True"}) == 1;
}

std::string TReader::String(const DescValue& value) const
{
    Expect(value, DescValue::Kind::String, "a 'string'");
    return value.text;
}

int TReader::Enum(const DescValue& value, std::initializer_list<std::string_view> names) const
{
    // Expect is not used here because this message lists the accepted names.
    if (value.kind != DescValue::Kind::Identifier)
        Fail(value.at, "expected one of " + Names(names));
    int index = 0;
    for (std::string_view name : names) {
        if (value.text == name)
            return index;
        ++index;
    }
    Fail(value.at, "'" + value.text + "' is not one of " + Names(names));
}

unsigned TReader::Set(const DescValue& value, std::initializer_list<std::string_view> names) const
{
    Expect(value, DescValue::Kind::Set, "a [set]");
    unsigned bits = 0;
    // Each name sets the bit of its position: with names {a, b, c}, [c, a] gives 4 | 1 = 5.
    // Repeats change nothing, and an empty set gives 0. The list must not be longer than unsigned
    // has bits.
    for (const std::string& item : value.items) {
        // Items carry no position of their own, so an unknown name is reported where the set
        // starts.
        DescValue one{DescValue::Kind::Identifier, 0, item, {}, value.at};
        bits |= 1u << Enum(one, names);
    }
    return bits;
}

TColor TReader::Color(const DescValue& value) const
{
    if (value.kind == DescValue::Kind::Integer)
        return static_cast<TColor>(Integer(value, 0, 0xFFFFFF));
    Expect(value, DescValue::Kind::Identifier, "a colour: a cl name or a number");
    for (const auto& [name, color] : kColorNames)
        if (value.text == name)
            return color;
    Fail(value.at, "'" + value.text + "' is not a colour this platform knows");
}

TNotifyEvent TReader::Handler(const DescValue& value) const
{
    Expect(value, DescValue::Kind::Identifier, "a handler's name");
    TNotifyEvent handler = findHandler_(value.text);
    if (!handler)
        Fail(value.at, "the form publishes no handler named '" + value.text + "'");
    return handler;
}
