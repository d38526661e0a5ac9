#pragma once
// A text template with named fields, for the job script: the template is
// UTF-8 and comes out in code page 936 with CR LF line ends, the fields'
// values are bytes of code page 936 already (quoted Lua literals, numbers).
//   {{name}}                a field
//   {{#name}} … {{/name}}   lines once for each entry of the list `name`
//                           (its fields first, then the outer ones), or once
//                           when the flag `name` is set
//   {{^name}} … {{/name}}   lines when the flag `name` is not set
//   {{! …                   a line of notes, left out
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace korvato {

struct TemplateFields {
  using Values = std::map<std::string, std::string, std::less<>>;
  Values values;
  std::map<std::string, bool, std::less<>> flags;
  std::map<std::string, std::vector<Values>, std::less<>> lists;
};

// A field, flag or list the template names and `fields` lacks ends the
// output there with a line saying so: a fault of this program, which the
// job script's golden test shows.
std::string RenderTemplate(std::string_view utf8Template, const TemplateFields& fields);

}  // namespace korvato
