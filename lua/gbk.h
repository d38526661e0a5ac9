#pragma once
// Code page 936 (GBK) at the edges: the instrument, device files and
// device.csv speak it; everything inside the desktop code is UTF-8.
#include <string>
#include <string_view>

namespace korvato {

// Bytes that are not valid GBK become U+FFFD.
std::string gbkToUtf8(std::string_view gbk);
// Characters GBK cannot hold become '?'.
std::string utf8ToGbk(std::string_view utf8);

}  // namespace korvato
