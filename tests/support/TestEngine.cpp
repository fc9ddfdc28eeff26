/*
 * Gives each TempDir an empty folder of its own, unique by process id and counter.
 */
#include "support/TestEngine.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

namespace testing_support {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("mb-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids recur, so a killed run may have left this folder behind with files in it.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing from the destructor,
    // which would terminate the test run.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
