/*
 * Turns a stored list look into a font, palette colours and an optional grid style sheet for any
 * item view.
 */
#include "app/ui/list_look_view.h"

#include <QAbstractItemView>
#include <QColor>
#include <QPalette>

namespace vx {

QFont ListLookFont(const ListLook& look, const QFont& theme) {
    if (!look.font)
        return theme;
    QFont font(look.font->family);
    // Size is set in pixels, so the stored height is independent of screen DPI scaling.
    font.setPixelSize(look.font->pixelHeight);
    font.setBold(look.font->bold);
    font.setItalic(look.font->italic);
    return font;
}

void ApplyListLook(QAbstractItemView& list, const ListLook& look, const QFont& themeFont,
                   const QPalette& themePalette) {
    list.setFont(ListLookFont(look, themeFont));
    // Starting from the theme palette each time means a colour removed from the look does not
    // linger from an earlier call.
    QPalette palette = themePalette;
    if (const auto text = ListColourRgb(look.textColour))
        palette.setColor(QPalette::Text, QColor::fromRgb(*text));
    if (const auto base = ListColourRgb(look.background)) {
        palette.setColor(QPalette::Base, QColor::fromRgb(*base));
        // The alternate rows use the stored background made 5% darker.
        palette.setColor(QPalette::AlternateBase, QColor::fromRgb(*base).darker(105));
    }
    list.setPalette(palette);
    // An empty sheet when grid lines are off removes grid lines left by an earlier call.
    list.setStyleSheet(look.gridLines ? QStringLiteral("QTreeView::item { border-bottom: 1px solid "
                                                       "palette(midlight); border-right: 1px solid "
                                                       "palette(midlight); }")
                                      : QString());
}

} // namespace vx
