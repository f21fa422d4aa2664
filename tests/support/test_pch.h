// What nearly every test file includes, precompiled once per test program.
#include "../../cmake/pch/qt_core_pch.h"

#include <gtest/gtest.h>

#include "qt_printers.h"
