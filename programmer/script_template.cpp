/*
 * Turns a template and a set of fields into script text in one walk over the lines. SplitLines
 * cuts the template into views, and Render hands plain lines to Line and section marks to Section,
 * which calls Render again for the lines between the marks. The output gathers in one string
 * shared by the nested calls. The first fault writes its line there, and a false return carries it
 * up through each level, so nothing follows it.
 */
#include "programmer/script_template.h"

#include "base/cp936.h"

namespace korvato {
namespace {

using Lines = std::vector<std::string_view>;

// The views point into `text`, which must outlive them. A final newline adds no empty line. A
// carriage return is kept, and a section mark followed by one is not recognised.
Lines SplitLines(std::string_view text) {
  Lines lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// "{{#name}}" → '#' and "name"; 0 for a line that is no section mark.
char SectionMark(std::string_view line, std::string_view* name) {
  if (line.size() < 5 || line.substr(0, 2) != "{{" || line.substr(line.size() - 2) != "}}") return 0;
  const char mark = line[2];
  if (mark != '#' && mark != '^' && mark != '/') return 0;
  *name = line.substr(3, line.size() - 5);
  return mark;
}

class Renderer {
 public:
  explicit Renderer(const TemplateFields& fields) : fields_(fields) {}

  // Lines [begin, end) with `item`'s fields (a list entry's) before the outer ones.
  bool Render(const Lines& lines, size_t begin, size_t end, const TemplateFields::Values* item) {
    for (size_t i = begin; i < end; ++i) {
      std::string_view name;
      const char mark = SectionMark(lines[i], &name);
      if (mark == 0) {
        if (!Line(lines[i], item)) return false;
        continue;
      }
      const size_t close = Closing(lines, i + 1, end, name);
      if (mark == '/' || close == end) return Fault("unmatched section " + std::string(name));
      if (!Section(mark, name, lines, i + 1, close, item)) return false;
      i = close;
    }
    return true;
  }
  std::string Take() { return std::move(out_); }

 private:
  // Finds the mark that ends the section opened before `from`; `end` means there is none. After
  // {{#a}}, an inner {{#b}} raises the depth to 1, {{/b}} lowers it to 0, and {{/a}} met at 0 is
  // the match. Another name met at 0 counts as unmatched.
  static size_t Closing(const Lines& lines, size_t from, size_t end, std::string_view name) {
    int depth = 0;
    for (size_t i = from; i < end; ++i) {
      std::string_view n;
      const char mark = SectionMark(lines[i], &n);
      if (mark == '#' || mark == '^') ++depth;
      if (mark == '/' && depth-- == 0) return n == name ? i : end;
    }
    return end;
  }

  bool Section(char mark, std::string_view name, const Lines& lines, size_t begin, size_t end,
               const TemplateFields::Values* item) {
    // The entry takes the place of `item`, so a list inside a list sees its own entry and the
    // global values, not the outer entry. An empty list writes nothing. A '^' mark goes on to the
    // flags.
    if (const auto list = fields_.lists.find(name); list != fields_.lists.end() && mark == '#') {
      for (const TemplateFields::Values& entry : list->second)
        if (!Render(lines, begin, end, &entry)) return false;
      return true;
    }
    const auto flag = fields_.flags.find(name);
    if (flag == fields_.flags.end()) return Fault("no flag " + std::string(name));
    return flag->second != (mark == '^') ? Render(lines, begin, end, item) : true;
  }

  bool Line(std::string_view line, const TemplateFields::Values* item) {
    if (line.substr(0, 3) == "{{!") return true;
    std::string text;
    for (;;) {
      const size_t open = line.find("{{");
      text += Utf8ToCp936(line.substr(0, open));
      if (open == std::string_view::npos) break;
      const size_t close = line.find("}}", open);
      if (close == std::string_view::npos) return Fault("unclosed field");
      const std::string_view name = line.substr(open + 2, close - open - 2);
      const std::string* value = Value(name, item);
      if (!value) return Fault("no field " + std::string(name));
      text += *value;
      // The search goes on behind the field, so braces inside an inserted value are not read as
      // fields.
      line.remove_prefix(close + 2);
    }
    out_ += text;
    out_ += "\r\n";
    return true;
  }

  const std::string* Value(std::string_view name, const TemplateFields::Values* item) const {
    if (item)
      if (const auto v = item->find(name); v != item->end()) return &v->second;
    const auto v = fields_.values.find(name);
    return v == fields_.values.end() ? nullptr : &v->second;
  }

  bool Fault(const std::string& what) {
    out_ += "-- template fault: " + what + "\r\n";
    return false;
  }

  const TemplateFields& fields_;
  std::string out_;
};

}  // namespace

std::string RenderTemplate(std::string_view utf8Template, const TemplateFields& fields) {
  const Lines lines = SplitLines(utf8Template);
  Renderer r(fields);
  // The result can be dropped: a fault is already the last line of the text.
  r.Render(lines, 0, lines.size(), nullptr);
  return r.Take();
}

}  // namespace korvato
