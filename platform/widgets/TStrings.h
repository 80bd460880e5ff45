// TStrings: a list of lines, as a memo's Lines are.
#pragma once

#include <string>

class TStrings {
public:
    virtual ~TStrings() = default;
    // Adds `line` after the last line.
    virtual void Add(const std::string& line) = 0;
    virtual int Count() const = 0;
    // Line `index`, 0 to Count() - 1; throws EListError outside that range.
    virtual std::string Strings(int index) const = 0;
};
