#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace roomevac {

/// A sub-command of roomevac: its options live on its own CLI::App, it runs when it was parsed.
class SubCommand {
public:
    virtual ~SubCommand() = default;
    // The app writes the parsed options into this object.
    SubCommand(const SubCommand&) = delete;
    SubCommand& operator=(const SubCommand&) = delete;

    [[nodiscard]] bool Parsed() const { return command->parsed(); }
    /// Runs the command with the parsed options; the program's exit code.
    virtual int Execute() = 0;

protected:
    SubCommand(CLI::App& app, const std::string& name, const std::string& description)
        : command(app.add_subcommand(name, description)) {}

    CLI::App* const command;  ///< Owned by the app it was added to.
};

}  // namespace roomevac
