// TReader: turns the values of a window description into settings, with errors that name the
// line and column of the value at fault; TProperty and ReadPropertyFrom, the table a control
// reads its properties through.
#pragma once

#include "Description.h"
#include "TColor.h"
#include "TObject.h"

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TReader {
public:
    // `source` names the description in messages; `findHandler` returns the form's published
    // handler of a name, or an empty event when there is none.
    TReader(std::string source, std::function<TNotifyEvent(std::string_view)> findHandler);

    // Throws EParserError at `at`.
    [[noreturn]] void Fail(const DescPosition& at, const std::string& what) const;

    int Integer(const DescValue& value, int min, int max) const;
    std::string String(const DescValue& value) const;
    // The value of the name the description gives, out of `names`.
    template <class T>
    T Enum(const DescValue& value, std::initializer_list<std::pair<std::string_view, T>> names) const;
    // True or False.
    bool Boolean(const DescValue& value) const { return Enum<bool>(value, {{"False", false}, {"True", true}}); }
    // The empty set [], for a setting that has no choice but none.
    void EmptySet(const DescValue& value, const char* what) const;
    // A colour by its cl name.
    TColor Color(const DescValue& value) const;
    // The published handler the value names; an unknown name is an error.
    TNotifyEvent Handler(const DescValue& value) const;

private:
    void Expect(const DescValue& value, DescValue::Kind kind, const char* what) const;
    [[noreturn]] void FailName(const DescValue& value, std::span<const std::string_view> names) const;

    std::string source_;
    std::function<TNotifyEvent(std::string_view)> findHandler_;
};

template <class T>
T TReader::Enum(const DescValue& value, std::initializer_list<std::pair<std::string_view, T>> names) const
{
    for (const auto& [name, result] : names)
        if (value.kind == DescValue::Kind::Identifier && value.text == name)
            return result;
    std::vector<std::string_view> known;
    for (const auto& entry : names)
        known.push_back(entry.first);
    FailName(value, known);
}

// One property a control can read: its name in the description, and how a value is read and
// applied to the control.
template <class C> struct TProperty {
    std::string_view name;
    void (*read)(C& control, const DescValue& value, TReader& reader);
};

// Reads `property` into `control` through the row of `table` with its name; false when the table
// has none, so the caller can hand the property to its base class.
template <class C>
bool ReadPropertyFrom(std::span<const TProperty<C>> table, C& control, const DescProperty& property, TReader& reader)
{
    for (const TProperty<C>& row : table)
        if (row.name == property.name) {
            row.read(control, property.value, reader);
            return true;
        }
    return false;
}
