#pragma once
// Files are replaced whole: a crash leaves the old file or the new one.
#include <string>
#include <string_view>

namespace korvato {

bool writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace korvato
