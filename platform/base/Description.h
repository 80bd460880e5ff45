// The stored window description: a text of nested objects and their properties, parsed into a tree.
//
//   object Form1: TForm1
//     Caption = '測試'          strings: 'quoted' ('' for a quote), #nnn code points, joined
//     Left = 192                integers, with an optional minus sign
//     Color = clBtnFace         identifiers: names of values, True/False, handlers
//     Font.Style = []           sets of identifiers
//     object Button1: TButton
//       ...
//     end
//   end
//
// Nothing here knows about controls: the form's reader gives the tree its meaning.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DescPosition {
    int line = 0;
    int column = 0;
};

struct DescValue {
    enum class Kind { Integer, String, Identifier, Set };
    Kind kind = Kind::Integer;
    std::int64_t integer = 0;        // Integer
    std::string text;                // String (UTF-8) or Identifier
    std::vector<std::string> items;  // Set
    DescPosition at;
};

struct DescProperty {
    std::string name;  // dotted, e.g. "Font.Height"
    DescValue value;
    DescPosition at;
};

struct DescObject {
    std::string name;
    std::string className;
    std::vector<DescProperty> properties;  // in the order written
    std::vector<DescObject> children;      // in creation order
    DescPosition at;
};

// Parses a whole description holding one top-level object. `source` names the text in error
// messages. Throws EParserError ("source:line:column: what") on invalid UTF-8, a syntax error,
// an integer outside 32 bits or objects nested deeper than 16.
DescObject ParseDescription(std::string_view text, const std::string& source);
