#pragma once
// The windows ask for the fonts of their Windows design (Tahoma, 宋体,
// 新宋体). Where a family is missing, Qt takes the substitutes entered here:
// Debian's Noto CJK faces, which carry the Chinese captions as well as Latin.
namespace korvato {

// Call before the first window is built; repeating it changes nothing.
void InstallFontSubstitutes();

}  // namespace korvato
