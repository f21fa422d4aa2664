#pragma once
// Letter tests and upper-casing on the Latin-1 range (U+0000..U+00FF), shared by the file
// naming and the title case conversions.

#include <QChar>

namespace vx {

// ASCII letters and the Latin-1 letters À..Ï, Ñ..Ö, Ø..Ý, à..ï, ñ..ö, ø..ý.
bool IsLatinLetter(QChar c);

// à..ý (but ð, þ, ß, ÿ) to À..Ý; ASCII a..z to A..Z; anything else unchanged.
QChar ToUpperLatin(QChar c);

} // namespace vx
