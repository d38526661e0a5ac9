#pragma once
// --help wrapped to the terminal, 80 columns when it is none (a pipe, a
// file, the man page's generator). Plain C++: every program uses it.
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace korvato {

inline size_t HelpWidth() {
  winsize w{};
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col >= 40) return w.ws_col;
  return 80;
}

// Columns of a UTF-8 text, a character each.
inline size_t HelpColumns(std::string_view s) {
  size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Each line longer than `width` is broken at spaces; its continuation lines
// start where its description does (after the option and a gap of two
// spaces), or under its first word.
inline std::string WrapHelp(std::string_view text, size_t width = HelpWidth()) {
  std::string out;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == text.npos ? std::string_view() : text.substr(end + 1);
    const size_t lead = line.find_first_not_of(' ') == line.npos ? 0 : line.find_first_not_of(' ');
    size_t hang = lead;
    if (const size_t gap = line.find("  ", lead); gap != line.npos && line.find_first_not_of(' ', gap) != line.npos) {
      const size_t desc = line.find_first_not_of(' ', gap);
      if (desc < width / 2) hang = desc;
    }
    std::string cur(line);
    while (HelpColumns(cur) > width) {
      // The last space that leaves the line within the width, past the hang.
      size_t cut = std::string::npos, columns = 0;
      for (size_t i = 0; i < cur.size(); ++i) {
        if ((static_cast<unsigned char>(cur[i]) & 0xC0) != 0x80) ++columns;
        if (columns > width) break;
        if (cur[i] == ' ' && i > hang && cur[i - 1] != ' ') cut = i;
      }
      if (cut == std::string::npos) break;  // one word longer than the width
      out.append(cur, 0, cut).append("\n");
      const size_t next = cur.find_first_not_of(' ', cut);
      cur = std::string(hang, ' ') + (next == std::string::npos ? std::string() : cur.substr(next));
    }
    out.append(cur).append("\n");
  }
  return out;
}

}  // namespace korvato
