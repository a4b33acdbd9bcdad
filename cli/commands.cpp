#include "cli/commands.h"

namespace {

const CliCommand commandTable[] = {
    {nullptr, nullptr, nullptr, nullptr},
};

} // namespace

std::span<const CliCommand> CliCommands()
{
    // The table ends at its first empty entry.
    std::size_t count = 0;
    while (count < std::size(commandTable) && commandTable[count].name)
        ++count;
    return {commandTable, count};
}
