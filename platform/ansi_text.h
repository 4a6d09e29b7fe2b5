// Letter case of texts in the system's ANSI code page.
//
// On Windows both follow the system's ANSI code page (multibyte-aware, a double-byte character is
// one unit). Natively the code page is taken to be Windows-1252: ASCII letters and the accented
// letters of that page fold to their upper-case forms.
#pragma once

#include <string>

// The text in upper case.
std::string UpperAnsi(const std::string& text);

// True when the two texts are equal with letter case ignored.
bool EqualNoCaseAnsi(const std::string& a, const std::string& b);

// A key for the text such that two texts have the same key exactly when EqualNoCaseAnsi holds for
// them: for indexes of texts compared that way. Not meant to be shown.
std::string FoldCaseAnsi(const std::string& text);
