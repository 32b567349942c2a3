#include "support/InsideBundle.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

namespace testing_support {

TempBundle& adoptedBundle(const char* scratchVariable) {
  static TempBundle adopted = TempBundle::adopt(std::getenv(scratchVariable));
  return adopted;
}

std::optional<int> rerunInsideBundle(int argc, char** argv, const char* scratchVariable, const std::string& name,
                                     std::vector<EnvChange> extraEnv,
                                     const std::function<void(const fs::path& macos)>& prepare) {
  if (std::getenv(scratchVariable) != nullptr) return std::nullopt;
  TempBundle made;
  const fs::path macos = made.launcher().parent_path();
  const fs::path inside = macos / name;
  fs::copy_file(fs::read_symlink("/proc/self/exe"), inside);
  if (prepare) prepare(macos);
  std::vector<std::string> arguments{inside.string()};
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  extraEnv.insert(extraEnv.begin(), {scratchVariable, made.scratch().string()});
  const ProcessResult result = runProcess(arguments, made.env(std::move(extraEnv)), std::chrono::seconds(280));
  std::fwrite(result.out.data(), 1, result.out.size(), stdout);
  std::fwrite(result.err.data(), 1, result.err.size(), stderr);
  return result.exited ? result.status : 1;
}

}  // namespace testing_support
