// What the window tests include, precompiled once for their program.
#include "../../cmake/pch/qt_widgets_pch.h"

#include <QTest>
#include <gtest/gtest.h>

#include "qt_printers.h"
