/*
 * Turns one parsed value at a time into a C++ value, or throws EParserError with the source name
 * and the value's line and column. The methods here that return a value check its kind through
 * Expect first, and each refusal ends in Fail, so a refused value yields no result. Between calls
 * the reader holds just its source name and the handler lookup.
 */
#include "TReader.h"

#include "Exceptions.h"

#include <utility>

namespace {

// Color compares these names exactly, case included, so 'clred' is refused although 'clRed' is
// known.
constexpr std::pair<std::string_view, TColor> kColorNames[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clWindowText", clWindowText},
    {"clBtnFace", clBtnFace},
};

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

// Enum calls this once no name has matched, so an identifier that gets here is an unknown one.
// With the names ssNone and ssVertical, ssBoth gives "'ssBoth' is not one of ssNone, ssVertical",
// while a number gives "expected one of ssNone, ssVertical".
void TReader::FailName(const DescValue& value, std::span<const std::string_view> names) const
{
    std::string list;
    for (std::string_view name : names)
        list += (list.empty() ? "" : ", ") + std::string(name);
    if (value.kind != DescValue::Kind::Identifier)
        Fail(value.at, "expected " + std::string(names.size() == 1 ? "" : "one of ") + list);
    Fail(value.at, "'" + value.text + "' is not " + (names.size() == 1 ? "" : "one of ") + list);
}

int TReader::Integer(const DescValue& value, int min, int max) const
{
    Expect(value, DescValue::Kind::Integer, "a number");
    // Both ends are allowed; checking before the cast keeps the result within min to max.
    if (value.integer < min || value.integer > max)
        Fail(value.at, "the number " + std::to_string(value.integer) + " is outside " + std::to_string(min) + " to " +
                           std::to_string(max));
    return static_cast<int>(value.integer);
}

std::string TReader::String(const DescValue& value) const
{
    Expect(value, DescValue::Kind::String, "a 'string'");
    return value.text;
}

void TReader::EmptySet(const DescValue& value, const char* what) const
{
    Expect(value, DescValue::Kind::Set, "a [set]");
    if (!value.items.empty())
        Fail(value.at, std::string("expected [] (") + what + ")");
}

TColor TReader::Color(const DescValue& value) const
{
    Expect(value, DescValue::Kind::Identifier, "a colour's cl name");
    for (const auto& [name, color] : kColorNames)
        if (value.text == name)
            return color;
    Fail(value.at, "'" + value.text + "' is not a colour this platform knows");
}

TNotifyEvent TReader::Handler(const DescValue& value) const
{
    Expect(value, DescValue::Kind::Identifier, "a handler's name");
    TNotifyEvent handler = findHandler_(value.text);
    // An empty event means the lookup found no such name; it is refused here, where the position
    // is still known.
    if (!handler)
        Fail(value.at, "the form publishes no handler named '" + value.text + "'");
    return handler;
}
