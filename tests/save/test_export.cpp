/*
 * Drives one Export through a good save, a failed save and an upload without a key, and checks the
 * signals that come back. Outcomes records them in arrival order, and settle turns the event loop
 * until the exporter is idle, so the test alternates between starting work, settling and reading
 * the records. The records pile up over the whole test: later checks count on what earlier steps
 * left there.
 */
#include "save/Export.h"
#include "settings/Options.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Lets the event loop run until nothing is under way, within a bound.
bool settle(const Export& exporter) {
    QElapsedTimer waited;
    waited.start();
    while ((exporter.saving() || exporter.uploadsRunning() > 0) && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The state is read again after the loop, so work that ends just as the time runs out still
    // counts as settled.
    return !exporter.saving() && exporter.uploadsRunning() == 0;
}

struct Outcomes {
    explicit Outcomes(Export& exporter) {
        const auto onThisThread = [this] {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                ++elsewhere;
        };
        // The slots hold a pointer to this object, so it must stay in place while the exporter can
        // still emit.
        QObject::connect(&exporter, &Export::saved, &exporter,
                         [this, onThisThread](const QString& file) {
                             onThisThread();
                             saved.push_back(file);
                         });
        QObject::connect(&exporter, &Export::failed, &exporter,
                         [this, onThisThread](const QString& message) {
                             onThisThread();
                             failed.push_back(message);
                         });
        QObject::connect(&exporter, &Export::uploadsChanged, &exporter,
                         [this](int n) { running.push_back(n); });
    }
    std::vector<QString> saved, failed;
    std::vector<int> running;
    int elsewhere = 0;
};

} // namespace

TEST(Export, OneSaveAtATimeAndEachOutcomeOnTheCallersThread) {
    TempDir dir;
    InstallSettings install;
    settings::Options options;
    Export exporter(install, options);
    Outcomes seen(exporter);
    const gfx::Bitmap picture(40, 30);

    ASSERT_TRUE(exporter.save(picture, dir.file("a.png"), FileType::Png));
    EXPECT_TRUE(exporter.saving());
    // The event loop has not run since the first save, so that one still counts as under way and
    // this one must be refused.
    EXPECT_FALSE(exporter.save(picture, dir.file("b.png"), FileType::Png));
    ASSERT_TRUE(settle(exporter));
    EXPECT_EQ(seen.saved, std::vector<QString>{dir.file("a.png")});
    EXPECT_TRUE(QFileInfo(dir.file("a.png")).isFile());
    EXPECT_FALSE(QFileInfo::exists(dir.file("b.png")));

    // A folder that is not there: failed, with the writer's words naming the file.
    ASSERT_TRUE(exporter.save(picture, dir.file("fehlt/c.bmp"), FileType::Bmp));
    ASSERT_TRUE(settle(exporter));
    ASSERT_EQ(seen.failed.size(), 1u);
    EXPECT_TRUE(seen.failed[0].contains("c.bmp")) << seen.failed[0].toStdString();
    EXPECT_EQ(seen.saved.size(), 1u);

    // Without a key nothing is sent; the upload fails with the reason and ends.
    exporter.upload(dir.file("a.png"), FileType::Png);
    EXPECT_EQ(exporter.uploadsRunning(), 1);
    ASSERT_TRUE(settle(exporter));
    // The whole list is compared, so this also shows that the two saves before announced no
    // uploads.
    EXPECT_EQ(seen.running, (std::vector<int>{1, 0}));
    ASSERT_EQ(seen.failed.size(), 2u);
    EXPECT_TRUE(seen.failed[1].startsWith("Das Bild konnte nicht hochgeladen werden: "))
        << seen.failed[1].toStdString();
    EXPECT_TRUE(QFileInfo(dir.file("a.png")).isFile());
    EXPECT_EQ(seen.elsewhere, 0);
}
