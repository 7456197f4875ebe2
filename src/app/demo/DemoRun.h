#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/runner/RunReport.h"

namespace roomevac {

/// `roomevac demo`: plays the bundled session through the whole flow with a caption per step, in a
/// window from the overview camera when there is a display (ending on a summary that stays until the
/// window is closed), and writes screenshots of the key moments and the report into one folder.
class DemoRun {
public:
    struct Options {
        std::optional<std::filesystem::path> dataDir;  ///< Save files go here; none: a fresh temporary one.
        std::optional<std::filesystem::path>
            outDir;          ///< Screenshots, results and report; none: a new folder here.
        bool window = true;  ///< Show it in a window when there is a display.
    };

    /// File name of the report in the output folder.
    static constexpr const char* REPORT_FILE = "demo-report.json";
    /// File name of the closing overview picture in the output folder.
    static constexpr const char* OVERVIEW_FILE = "overview.png";
    /// File name of the closing summary panel as the window shows it (window only).
    static constexpr const char* SUMMARY_FILE = "summary.png";

    /// Plays the demo, telling `out` each step as it comes and, at the end, the elapsed times, the
    /// wall time and the folder. The report says how the run went.
    [[nodiscard]] static RunReport Play(const Options& options, std::ostream& out);

    /// A new folder "roomevac-demo-N" below `parent`, N the first number not in use.
    [[nodiscard]] static std::filesystem::path MakeOutputFolder(const std::filesystem::path& parent);
    /// The lines of the closing summary.
    [[nodiscard]] static std::vector<std::string> Summary(const RunReport& report,
                                                          const std::filesystem::path& folder);
};

}  // namespace roomevac
