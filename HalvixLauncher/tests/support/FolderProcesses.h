#pragma once
// Processes that outlive the test that started them: a launcher quits or is killed while a backend command it
// started still runs, a restart's detached instance runs on. Such a process finds its bundle through its program,
// its arguments or its environment, and may still write there after the test is over.
#include <filesystem>

namespace testing_support {

// Ends every process but this one whose program, arguments or environment name `folder` (or a path inside it),
// and returns once they are all gone, so that none writes there any more.
void endProcessesUsing(const std::filesystem::path& folder);

}  // namespace testing_support
