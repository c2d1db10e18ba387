#pragma once

// Running a real application of the framework inside a test: a context of the test's own pages
// and access rules, the host API script, private data folders, and a guard that ends a run that
// hangs.

#include "framework/application.h"
#include "framework/command_call.h"
#include "framework/config/app_context.h"

#include <chrono>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace framework_test {

// A folder of this test program's own (made on first use), for data folders and certificates.
const std::filesystem::path& scratch_folder();

// Points the engine's data folders (XDG data, cache and config) into the scratch folder, so that
// programs running side by side share no cookies or storage. Call before building an application.
void use_private_data_folders();
// Removes the scratch folder and everything in it.
void remove_scratch_folder();

// Asset path ("/index.html") to page text.
using Pages = std::map<std::string, std::string>;

// Who may call what: every command of `commands` is granted to windows whose label matches one
// of `window_labels`, from the local origin and from each of `remote_origins`.
struct Grants {
    std::vector<std::string> commands;
    std::vector<std::string> remote_origins = {};
    std::vector<std::string> window_labels = { "*" };
};

// The framework's own commands that the tests call.
extern const std::vector<std::string> core_commands;

// A context with the given built-in pages and grants, the host API as its one global page
// script, product "Framework-test" 2.3.4, identifier "org.example.framework-test".
framework::config::AppContext make_test_context(const Pages& assets, const Grants& grants);

struct RunOptions {
    std::string extra_ca_file = {};
    // A run still going after this long is ended with exit code 124; when its main thread is
    // held and cannot end it, the whole program ends with that code half a minute later.
    std::chrono::seconds guard { 60 };
};

// Main thread. Builds the application, runs it, and returns its outcome.
std::expected<int, std::string> run_test_app(framework::config::AppContext context,
    framework::InvokeHandler handler, framework::SetupStep setup, RunOptions options = {});

// A page that runs `script` (with __HOST__ at hand) after `body`.
std::string page_with_script(const std::string& script, const std::string& body = "");

// Options of a plain window of the test showing `location`.
framework::WindowOptions window_at(std::string label, framework::WindowLocation location);

// A setup step that opens one window labelled "main" at `location`.
framework::SetupStep open_main(framework::WindowLocation location);

} // namespace framework_test
