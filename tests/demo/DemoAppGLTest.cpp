/*
 * Runs the demo's start-up against a temporary show folder whose archive holds a shader script
 * with an unknown Image token. It checks that init fails with a scripting-error message box, that
 * the image registry no longer points at the archive, and that the log shows the archive was used.
 * The fixture moves the working folder into the temporary one for each test. Afterwards it
 * restores the folder and empties the image and shader registries, so later tests start from empty
 * registries.
 */
#include "demo/DemoApp.h"

#include "app/Extensions.h"
#include "core/Logger.h"
#include "render/ImageMgr.h"
#include "render/ShaderMgr.h"

#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <zip.h>

#include <filesystem>
#include <string>

namespace {

// A show folder with a data archive whose shader script is malformed: the
// start-up stops with a script error after the archive was handed around.
class DemoAppGLTest : public GLTest {
protected:
    static void SetUpTestSuite()
    {
        GLTestContext::get().makeCurrent();
        initExtensions();
    }
    void SetUp() override
    {
        GLTest::SetUp();
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        // The log opens in the temporary folder, because the working folder was switched just
        // above; the test reads it back from there.
        Logger::instance->open("application.log");
    }
    void TearDown() override
    {
        Logger::instance->close();
        std::filesystem::current_path(saved);
        ImageMgr::instance->clear();
        ShaderMgr::instance->clear();
        GLTest::TearDown();
    }

    void writeArchive(const std::string& shaderScript)
    {
        // Creates data.zip with a single deflated entry, data/shader/demo.shader, holding the
        // given script text.
        zipFile zip = zipOpen64(dir.file("data.zip").c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, "data/shader/demo.shader", &info, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, 6, 0),
                  ZIP_OK);
        zipWriteInFileInZip(zip, shaderScript.data(), unsigned(shaderScript.size()));
        zipCloseFileInZip(zip);
        zipClose(zip, nullptr);
    }

    TempDir dir;
    std::filesystem::path saved;
};

} // namespace

TEST_F(DemoAppGLTest, AScriptErrorLeavesNoRegistryHoldingTheDeletedArchive)
{
    if (!GLTestContext::get().ok)
        GTEST_SKIP() << "no GL context";
    dir.write("setup.ini", "Title \"Broken\"\nArchive \"data.zip\"\n");
    writeArchive("Image {\nColour 1\n}\n");
    DemoApp app;
    // The message box shows up as a MESSAGEBOX line on stderr, which is captured around init to
    // see the error text.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.init());
    std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_NE(boxes.find("MESSAGEBOX [SCRIPTING ERROR] PARSE ERROR! Unknown Image Token"), std::string::npos) << boxes;
    EXPECT_EQ(ImageMgr::instance->archive, nullptr);
    std::string log = readWholeFile(dir.file("application.log"));
    EXPECT_NE(log.find("using data archive"), std::string::npos) << log;
}
