#pragma once
// The lists' font as the settings keep it ("c13"): the 60-byte Windows LOGFONTA layout, so
// a settings file keeps one format. Height in pixels (negative: the character height),
// weight 400 normal / 700 bold, italic, and the face name in 32 bytes of Latin-1.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace vx {

inline constexpr int kFontBlockBytes = 60;

struct ListFontSpec {
    QString family;
    int pixelHeight = 0; // the character height, > 0
    bool bold = false;
    bool italic = false;
    friend bool operator==(const ListFontSpec&, const ListFontSpec&) = default;
};

// Nothing for a block of another size, an empty or unterminated face name, or a height of
// 0 or beyond 500 pixels.
std::optional<ListFontSpec> ReadListFont(const QByteArray& block);
QByteArray WriteListFont(const ListFontSpec& font);

// The colours "c14" and "c15": a COLORREF (0x00BBGGRR) as RGB, or nothing for the system
// colour constants (high bit set), which mean "the theme's".
std::optional<uint32_t> ListColourRgb(int32_t stored);

// How the track lists look: what the settings keep in c13-c17, and what the settings
// dialog shows at once before it is stored.
struct ListLook {
    std::optional<ListFontSpec> font; // nothing: the theme's font
    int32_t textColour = 0;           // as stored: COLORREF or a system colour constant
    int32_t background = 0;
    bool gridLines = true;
    bool checkBoxes = true;
};

class TSettings;
ListLook ReadListLook(const TSettings& settings);
void WriteListLook(TSettings& settings, const ListLook& look);
// RGB as a COLORREF (0x00BBGGRR), the way c14 and c15 keep a chosen colour.
int32_t ColourRefOfRgb(uint32_t rgb);

} // namespace vx
