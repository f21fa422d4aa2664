/*
 * Checks the main window against a settings file in a temporary folder. It must open on the stored
 * start page and show three named tabs at a fixed size. On close it must write the tab that was
 * current back as the next start page.
 */
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "app/settings.h"
#include "app/ui/main_form.h"
#include "support/temp_home.h"

namespace {

TEST(MainForm, OpensWithThreePagesAndClosesCleanly) {
    const QString path = vx::test::MakeTempFolder("ui") + "Vexcord 6.conf";
    vx::TSettings settings(path);
    // Page 2 is stored before the form exists, so the form must open on the third tab.
    settings.Write(vx::codes::StartPage, 2);
    {
        vx::TMainform form(settings);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Vexcord 6"));
        EXPECT_EQ(form.size(), QSize(1024, 738));
        QTabWidget* pages = form.Pages();
        ASSERT_EQ(pages->count(), 3);
        EXPECT_EQ(pages->tabText(0), QStringLiteral("Audio CD Ripper"));
        EXPECT_EQ(pages->tabText(1), QStringLiteral("Audio File Format Converter"));
        EXPECT_EQ(pages->tabText(2), QStringLiteral("Audio CD Creator"));
        EXPECT_EQ(pages->currentIndex(), 2);
        pages->setCurrentIndex(1);
        EXPECT_TRUE(form.close());
    }
    // A fresh settings object rereads the file after the form is destroyed at the end of the
    // block. It must find the 1 chosen just before close, so the form wrote the current tab back
    // on its way out.
    EXPECT_EQ(vx::TSettings(path).Read(vx::codes::StartPage), 1);
}

} // namespace
