// Plays a scenario against a package server on a loopback port that is cut off in the middle of a
// transfer: nginx serves the bucket slowly, and is killed as soon as the launcher's debug log shows
// the line given by --cut-at and the first bytes of the transfer are on the disk. The scenario then checks
// what the person sees; this program checks that nothing of the cut transfer was left under a package file's
// own name.
//
//   ulo_server_cut --ulo build/app/ulo --scenario cut.scenario --bucket build/bucket --work /tmp/cut
//       --cut-at "Still downloading : ulo_travel_2_amorce_en"

#include "../servers/nginx_server.hpp"
#include "launcher_process.hpp"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace restart_test;

namespace {

constexpr int kSkipped = 77; // no nginx on this machine

void writeSettings(const fs::path& file, const std::string& endpoint) {
    std::ofstream out(file);
    out << R"({
  "storage": {
    "endpoint": ")"
        << endpoint << R"(",
    "identityPoolId": "",
    "identityRegion": "us-east-1",
    "storageRegion": "us-east-1",
    "transferBufferBytes": 65536,
    "pumpBudgetMilliseconds": 4,
    "maxObjectBytes": 1073741824,
    "connectTimeoutSeconds": 5
  },
  "remoteDatabase": {"databaseUrl": "file://remote-database", "accessToken": "", "connectTimeoutSeconds": 5},
  "remoteServices": {"projectId": "ulo-local"}
}
)";
}

// Some bytes of a package have come down: a file in a package folder is no longer empty.
bool receivedSomething(const fs::path& data) {
    std::error_code ec;
    for (const auto& folder : fs::directory_iterator(data, ec)) {
        if (!folder.is_directory() || folder.path().filename() == "ActivityScreenshots") {
            continue;
        }
        for (const auto& file : fs::directory_iterator(folder.path(), ec)) {
            std::error_code sizeError;
            if (file.is_regular_file() && fs::file_size(file.path(), sizeError) > 0 && !sizeError) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::string ulo, scenario, bucket, work, cutAt;
    std::uint64_t rate = 64 * 1024;
    CLI::App cli{"Cuts the package server off in the middle of a transfer while a scenario plays"};
    cli.add_option("--ulo", ulo, "The launcher")->required()->check(CLI::ExistingFile);
    cli.add_option("--scenario", scenario, "The scenario played")->required()->check(CLI::ExistingFile);
    cli.add_option("--bucket", bucket, "The package bucket folder the server serves")->required();
    cli.add_option("--work", work, "Folder for the data folder and the server (emptied first)")->required();
    cli.add_option("--cut-at", cutAt, "The server is killed when a debug-log line contains this")->required();
    cli.add_option("--rate", rate, "Bytes a second the server sends of each object");
    CLI11_PARSE(cli, argc, argv);
    if (!servers_test::NginxServer::available()) {
        std::cout << "nginx is not installed at " << servers_test::NginxServer::kBinary << std::endl;
        return kSkipped;
    }
    const fs::path folder = fs::absolute(work);
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    auto server = std::make_unique<servers_test::NginxServer>(fs::absolute(bucket), rate);
    writeSettings(folder / "cut.settings.json", server->url());

    LogFollower log(folder / "data" / "debug.log");
    const Child child =
        launch({fs::absolute(ulo).string(), "--play", fs::absolute(scenario).string(), "--data-dir",
                (folder / "data").string(), "--settings", (folder / "cut.settings.json").string()},
               folder / "run");
    std::optional<int> code;
    bool armed = false;
    while (!(code = poll(child))) {
        for (const auto& line : log.newLines()) {
            armed = armed || line.find(cutAt) != std::string::npos;
        }
        // Cut once the first bytes of the transfer are on the disk, so it breaks part way.
        if (server && armed && receivedSomething(folder / "data")) {
            server->kill();
            server.reset();
            std::cout << "server cut off in the middle of the transfer" << std::endl;
        }
        if (secondsSince(child.started) > 240) {
            killNow(child);
            std::cout << "the run hung" << std::endl;
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string output = readText(folder / "run" / "output.txt");
    if (*code != 0) {
        std::cout << output << "\nthe scenario failed (exit " << *code << ")" << std::endl;
        return 1;
    }
    if (server) {
        std::cout << output << "\nno line held \"" << cutAt << "\": the server was never cut off"
                  << std::endl;
        return 1;
    }
    // A package file under its own name is the whole object; a cut one must not be there.
    std::error_code ec;
    for (const auto& prefix : fs::directory_iterator(bucket, ec)) {
        for (const auto& package : fs::directory_iterator(prefix.path(), ec)) {
            for (const auto& object : fs::directory_iterator(package.path(), ec)) {
                const fs::path local = folder / "data" / package.path().filename() / object.path().filename();
                if (fs::exists(local) && fs::file_size(local) != fs::file_size(object.path())) {
                    std::cout << "a cut transfer is kept as " << local << " (" << fs::file_size(local)
                              << " of " << fs::file_size(object.path()) << " bytes)" << std::endl;
                    return 1;
                }
            }
        }
    }
    // What the launcher made of the cut, for the reader.
    std::istringstream lines(output);
    for (std::string line, previous; std::getline(lines, line); previous = line) {
        if (previous.find("Failed downloading : ") != std::string::npos) {
            std::cout << previous << "\n" << line << std::endl;
        }
    }
    std::cout << "the scenario passed with the server cut off; no cut file kept" << std::endl;
    fs::remove_all(folder);
    return 0;
}
