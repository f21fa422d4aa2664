#pragma once
// A list shown with the look the settings keep (font, colours, grid lines): the same on
// every page, and at once when the settings dialog changes it.

#include <QFont>

#include "app/list_font.h"

class QAbstractItemView;

namespace vx {

// The stored font, or theme when none is stored.
QFont ListLookFont(const ListLook& look, const QFont& theme);

// Font, colours and grid lines onto the list; stored colours only where they are not the
// theme's, so dark themes keep working.
void ApplyListLook(QAbstractItemView& list, const ListLook& look, const QFont& themeFont,
                   const QPalette& themePalette);

} // namespace vx
