#pragma once

// GL_HP_occlusion_test, which Mesa lacks, on GL_ARB_occlusion_query. While
// the test is enabled the fragments that pass the depth test are counted;
// the result says whether any did since it was last read, and reading it
// clears it, as glGetBooleanv(GL_OCCLUSION_TEST_RESULT_HP) does.
namespace platform {

// True when the current context offers the ARB queries this stands on.
bool occlusionTestSupported();
// glEnable / glDisable(GL_OCCLUSION_TEST_HP); enabling twice, or disabling a
// test never enabled, does nothing.
void setOcclusionTest(bool enabled);
bool occlusionTestResult();

} // namespace platform
