// TReader: turns the values of a window description into settings, with errors that name the
// line and column of the value at fault.
#pragma once

#include "TObject.h"
#include "platform/base/Description.h"
#include "platform/graphics/TColor.h"

#include <initializer_list>
#include <string>
#include <string_view>

class TReader {
public:
    // `source` names the description in messages; `findHandler` returns the form's published
    // handler of a name, or an empty event when there is none.
    TReader(std::string source, std::function<TNotifyEvent(std::string_view)> findHandler);

    // Throws EParserError at `at`.
    [[noreturn]] void Fail(const DescPosition& at, const std::string& what) const;

    int Integer(const DescValue& value, int min, int max) const;
    bool Boolean(const DescValue& value) const;
    std::string String(const DescValue& value) const;
    // The position of the value's name in `names`.
    int Enum(const DescValue& value, std::initializer_list<std::string_view> names) const;
    // The positions of the set's names in `names`, as bits.
    unsigned Set(const DescValue& value, std::initializer_list<std::string_view> names) const;
    // A colour: a cl name or a number (0x00BBGGRR).
    TColor Color(const DescValue& value) const;
    // The published handler the value names; an unknown name is an error.
    TNotifyEvent Handler(const DescValue& value) const;

    const std::string& Source() const { return source_; }

private:
    void Expect(const DescValue& value, DescValue::Kind kind, const char* what) const;

    std::string source_;
    std::function<TNotifyEvent(std::string_view)> findHandler_;
};
