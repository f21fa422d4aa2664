#pragma once
// The writer page's tests: audio files in a folder of the test's own, a virtual recorder
// listed in a recorder list of its own, and the page over them.

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "app/settings.h"
#include "cd/device_table.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "tests/convert/convert_fixture.h"
#include "writer/ui/writer_form.h"
#include "writer/ui/writer_page.h"

namespace vx::test {

// Every message box shown while f runs, answered with OK; their texts in order.
template <typename F> QStringList MessagesDuring(F f) {
    QStringList texts;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->accept();
        }
    });
    closer.start(10);
    f();
    QTest::qWait(30);
    closer.stop();
    return texts;
}

class WriterPageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempFolder("writer");
        settings = std::make_unique<TSettings>(dir + "Vexcord 6.conf");
    }
    void TearDown() override {
        page.reset();
        table.Clear();
    }

    // The recorders of a recorder list holding these virtual recorders (options after "?").
    void listRecorders(const QStringList& options) {
        QFile list(dir + "recorders.txt");
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        for (int i = 0; i < options.size(); ++i)
            list.write(("virtual:" + image(i) + "?" + options[i] + "\n").toUtf8());
        list.close();
        DeviceSources sources;
        sources.devFolder = (MakeTempFolder("nodev")).toStdString(); // no physical drives
        sources.recorderList = (dir + "recorders.txt").toStdString();
        const DetectReport report = DetectDevices(table, {}, sources);
        ASSERT_EQ(report.count, options.size());
    }
    QString image(int i = 0) const { return dir + QStringLiteral("disc%1").arg(i); }

    void openPage(bool activate = true) {
        page = std::make_unique<WriterPage>(WriterPageContext{*settings, table});
        page->resize(1024, 738);
        page->show();
        if (activate)
            page->PageActivated();
    }

    bool waitForStatus(const char* text, int ms = 20000) {
        return WaitUntil([&] { return page->StatusText(0) == QLatin1String(text); }, ms);
    }

    QString dir;
    std::unique_ptr<TSettings> settings;
    DeviceTable table;
    std::unique_ptr<WriterPage> page;
};

} // namespace vx::test
