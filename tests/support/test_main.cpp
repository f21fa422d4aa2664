/*
 * Test entry point: moves HOME into the temporary folder before Qt and GoogleTest start.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "support/temp_home.h"

int main(int argc, char** argv) {
    vx::test::PrepareTestEnvironment();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
