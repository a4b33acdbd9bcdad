/*
 * Check mode of the report command, sharing its parsing and input.
 */
#include "cli/check_command.h"

#include "cli/render_command.h"

int RunCheckCommand(const QStringList &args)
{
    return RunReportCommand(args, ReportOutput::Check);
}
