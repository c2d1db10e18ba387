#pragma once

// Running a real application of the framework inside a test: a context of the test's own pages,
// the host API script, private data folders, and a guard that ends a run that hangs.

#include "framework/application.h"
#include "framework/command_call.h"
#include "framework/detail/app_context_adapter.h"

#include <chrono>
#include <expected>
#include <filesystem>
#include <map>
#include <string>

namespace framework_test {

// A folder of this test program's own (made on first use), for data folders and certificates.
const std::filesystem::path& scratch_folder();

// Asset path ("/index.html") to page text.
using Pages = std::map<std::string, std::string>;

// A context with the given built-in pages, the host API as its one global page script and the
// identifier "org.example.framework-test".
config::AppContext make_test_context(Pages assets);

struct RunOptions {
    std::string extra_ca_file;
    // A run still going after this long is ended with exit code 124.
    std::chrono::seconds guard { 60 };
};

// Main thread. Builds the application, runs it, and returns its outcome.
std::expected<int, std::string> run_test_app(config::AppContext context, framework::InvokeHandler handler,
    framework::SetupStep setup, RunOptions options = {});

// A page that runs `script` (with __HOST__ at hand) once loaded.
std::string page_with_script(const std::string& script, const std::string& body = "");

} // namespace framework_test
