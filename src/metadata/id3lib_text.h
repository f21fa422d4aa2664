#pragma once
// Text in and out of id3lib's fields. id3lib keeps UTF-16 text as big-endian bytes behind
// its unicode_t pointers, whatever the host's byte order, and renders ID3v2.3 with a BOM;
// these helpers give it exactly that and read it back the same way.

#include <QString>

#include <id3/tag.h>

namespace vx {

// ISO-8859-1 when every character of text has a code there, UTF-16 otherwise.
ID3_TextEnc EncodingFor(const QString& text);

// Sets a text field (TEXT or DESCRIPTION) in the given encoding; the caller sets the
// frame's TEXTENC field to the same.
void SetFieldText(ID3_Frame& frame, ID3_FieldID fieldId, const QString& text, ID3_TextEnc enc);

// The text of a field as its frame declares it (ISO-8859-1, UTF-16 or UTF-8), without the
// terminating NUL and byte-order mark; empty when the frame has no such field.
QString FieldText(const ID3_Frame& frame, ID3_FieldID fieldId);

} // namespace vx
