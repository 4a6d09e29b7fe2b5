// The native build's stand-in for the system's ANSI code page (ansi_text.h): Windows-1252 unless a
// test asks for the lead bytes and letter case of code page 932, to exercise double-byte texts,
// or for the letter case of code page 65001 (UTF-8: the Latin-1 and Cyrillic letters), to
// exercise names in other languages. Conversions to UTF-8 and UTF-16 follow Windows-1252 in every
// case, but that in 65001 AnsiToUtf8 keeps the text as it is.
#pragma once

// 932, 65001 or 1252 (any other value means 1252).
void SetNativeAnsiCodePage(unsigned codePage);
