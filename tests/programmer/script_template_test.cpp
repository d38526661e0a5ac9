/*
 * Renders short templates and compares the exact bytes. Fields are replaced by their values,
 * sections depend on a flag or repeat for a list, and every line ends in CR LF whatever the
 * template uses. Faults appear in the output as a Lua comment.
 */
#include "programmer/script_template.h"

#include <gtest/gtest.h>

#include "base/cp936.h"

namespace korvato {
namespace {

TEST(ScriptTemplate, FieldsSectionsAndLists) {
  TemplateFields f;
  f.values = {{"name", "\"x\""}, {"n", "0"}};
  f.flags = {{"on", true}, {"off", false}};
  // "none" is known but empty, so its section disappears silently; a name that is not known at all
  // is a fault.
  f.lists = {{"rows", {{{"n", "1"}}, {{"n", "2"}}}}, {"none", {}}};
  const struct {
    const char* text;
    std::string out;
  } cases[] = {
      {"a = {{name}}\n", "a = \"x\"\r\n"},
      {"{{! a note\nb\n\n", "b\r\n\r\n"},
      {"{{#on}}\nyes\n{{/on}}\n{{^on}}\nno\n{{/on}}\n", "yes\r\n"},
      {"{{#off}}\nyes\n{{/off}}\n{{^off}}\nno\n{{/off}}\n", "no\r\n"},
      // Each entry's own fields first, the outer ones after it.
      {"{{#rows}}\n{{n}} {{name}}\n{{/rows}}\n{{n}}\n", "1 \"x\"\r\n2 \"x\"\r\n0\r\n"},
      {"{{#rows}}\n{{#on}}\n{{n}}\n{{/on}}\n{{/rows}}\n", "1\r\n2\r\n"},
      {"{{#none}}\nx\n{{/none}}\nend\n", "end\r\n"},
      // A fault of the template is said where it is, and the rest is left out.
      {"a\n{{missing}}\nb\n", "a\r\n-- template fault: no field missing\r\n"},
      {"{{#nothing}}\nx\n{{/nothing}}\n", "-- template fault: no flag nothing\r\n"},
      {"{{#on}}\nx\n", "-- template fault: unmatched section on\r\n"},
      {"{{/on}}\n", "-- template fault: unmatched section on\r\n"},
      {"a {{name\n", "-- template fault: unclosed field\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(RenderTemplate(c.text, f), c.out) << c.text;
}

// Only the template's own text is converted from UTF-8. Values must arrive in code page 936
// already, since converting them again would garble them.
TEST(ScriptTemplate, TextComesOutInCodePage936AndValuesAsTheyAre) {
  TemplateFields f;
  f.values = {{"v", Utf8ToCp936("值")}};
  EXPECT_EQ(RenderTemplate("--中文 {{v}}\n", f), Utf8ToCp936("--中文 值") + "\r\n");
}

}  // namespace
}  // namespace korvato
