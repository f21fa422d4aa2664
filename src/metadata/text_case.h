#pragma once
// Title case conversions for the track list.

#include <QString>

namespace vx {

// "THE FOOL ON THE HILL" → "The Fool On The Hill"; "don't stop" → "Don't Stop".
QString CapitalizeText(const QString& text);

// "hello world. i am here" → "Hello world. I am here".
QString SentenceCaseText(const QString& text);

} // namespace vx
