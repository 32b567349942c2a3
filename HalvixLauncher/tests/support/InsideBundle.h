#pragma once
// Test programs that drive the real delegate must run from inside an application bundle: the launcher finds its
// backend beside the running executable. Such a program re-runs itself from a copy in a fresh bundle.
#include "support/ChildProcess.h"
#include "support/TempBundle.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The bundle the re-run program was started in (adopted from the scratch folder its first run made, not owned).
TempBundle& adoptedBundle(const char* scratchVariable);

// In the first run (scratchVariable unset): makes a bundle, copies this executable into its Contents/MacOS as `name`,
// lets `prepare` add more there, re-runs the copy with the same arguments, `scratchVariable` and `extraEnv`, passes
// its output through and answers its exit status. In the re-run: none, and the caller runs the tests.
std::optional<int> rerunInsideBundle(int argc, char** argv, const char* scratchVariable, const std::string& name,
                                     std::vector<EnvChange> extraEnv = {},
                                     const std::function<void(const std::filesystem::path& macos)>& prepare = {});

}  // namespace testing_support
