#pragma once
// The interface language as a value. The settings file keeps the code as it was read; any code but US and FR
// leaves every caption as it is.
#include <QString>

namespace ktb {

enum class Language { English, French, Other };

// "US" and "FR", compared exactly; anything else is Other.
Language language_of(const QString& code);

// The language of a program run from a terminal, from the locale's environment as the C library reads it:
// French for a locale of French, English otherwise.
Language language_from_environment();

// Lines inside a message box text are separated by a line feed followed by a carriage return.
inline const QString kLineBreak = QStringLiteral("\n\r");

} // namespace ktb
