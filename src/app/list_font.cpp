/*
 * Converts the lists' font between the 60-byte block kept in the settings and a ListFontSpec,
 * converts stored colours to RGB and back, and moves a whole ListLook in and out of TSettings.
 * Reading rejects blocks of the wrong size, a bad face name or a bad height. Writing always stores
 * a negative height, weight 700 or 400, and a face of at most 31 bytes.
 */
#include "app/list_font.h"

#include <cstring>

#include "app/settings.h"

namespace vx {
namespace {

constexpr int kHeightOffset = 0;
constexpr int kWeightOffset = 16;
constexpr int kItalicOffset = 20;
constexpr int kFaceOffset = 28;
constexpr int kFaceBytes = 32;
constexpr int kMaxPixelHeight = 500;

// Little-endian, low byte first: the bytes F4 FF FF FF build 0xFFFFFFF4, which is -12.
int32_t readInt(const QByteArray& b, int at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return static_cast<int32_t>(v);
}

// Inverse of readInt: -14 becomes 0xFFFFFFF2 and is written as F2 FF FF FF.
void writeInt(QByteArray& b, int at, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

std::optional<ListFontSpec> ReadListFont(const QByteArray& block) {
    if (block.size() != kFontBlockBytes)
        return std::nullopt;
    const char* face = block.constData() + kFaceOffset;
    // A length of kFaceBytes means no zero byte was found in the face field, so the name is
    // unterminated.
    const auto length = static_cast<int>(strnlen(face, kFaceBytes));
    if (length == 0 || length == kFaceBytes)
        return std::nullopt;
    const int32_t height = readInt(block, kHeightOffset);
    // Negative: the character height; positive: the cell height. Both mean about the same.
    const int64_t pixels = height < 0 ? -int64_t{height} : int64_t{height};
    if (pixels == 0 || pixels > kMaxPixelHeight)
        return std::nullopt;
    ListFontSpec f;
    f.family = QString::fromLatin1(face, length);
    f.pixelHeight = static_cast<int>(pixels);
    // 600 lies between the 400 and 700 that WriteListFont stores, so a stored 600 also reads as
    // bold.
    f.bold = readInt(block, kWeightOffset) >= 600;
    f.italic = block[kItalicOffset] != 0;
    return f;
}

QByteArray WriteListFont(const ListFontSpec& font) {
    QByteArray b(kFontBlockBytes, '\0');
    // With the block zero-filled, an empty family writes an empty face, which ReadListFont reads
    // back as nothing.
    writeInt(b, kHeightOffset, -font.pixelHeight);
    writeInt(b, kWeightOffset, font.bold ? 700 : 400);
    b[kItalicOffset] = font.italic ? 1 : 0;
    // At most 31 bytes are copied, so at least one zero byte of the zero-filled block ends the
    // face name.
    const QByteArray face = font.family.toLatin1().left(kFaceBytes - 1);
    std::memcpy(b.data() + kFaceOffset, face.constData(), size_t(face.size()));
    return b;
}

// 0x00332211 gives r 0x11, g 0x22, b 0x33, so 0x112233.
std::optional<uint32_t> ListColourRgb(int32_t stored) {
    const auto v = static_cast<uint32_t>(stored);
    if (v & 0x80000000u)
        return std::nullopt;
    const uint32_t r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

ListLook ReadListLook(const TSettings& settings) {
    ListLook look;
    look.font = ReadListFont(settings.Read(codes::ListFont));
    look.textColour = settings.Read(codes::ListFontColour);
    look.background = settings.Read(codes::ListBackground);
    look.gridLines = settings.Read(codes::GridLines);
    look.checkBoxes = settings.Read(codes::TrackCheckBoxes);
    return look;
}

void WriteListLook(TSettings& settings, const ListLook& look) {
    // Without a font, the block already stored stays as it is.
    if (look.font)
        settings.Write(codes::ListFont, WriteListFont(*look.font));
    settings.Write(codes::ListFontColour, look.textColour);
    settings.Write(codes::ListBackground, look.background);
    settings.Write(codes::GridLines, look.gridLines);
    settings.Write(codes::TrackCheckBoxes, look.checkBoxes);
}

// Inverse of ListColourRgb: 0x112233 becomes 0x00332211.
int32_t ColourRefOfRgb(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return static_cast<int32_t>((b << 16) | (g << 8) | r);
}

} // namespace vx
