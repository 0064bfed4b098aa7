/*
 * Finishes the final encode's arguments. It appends the output number to the job's outputPath,
 * asks the family for an extension and, for Flash, writes the web page. Only then does it add the
 * extension and append the quoted full path. outputPath is changed in place at two points, so on
 * failure it holds only the number.
 */
#include "COMMON/OutputArguments.h"

#include "COMMON/ArgumentText.h"
#include "COMMON/FamilyProfiles.h"
#include "COMMON/FlashPage.h"
#include "platform/Process.h"

namespace velora {

int AppendOutputArguments(std::string& arguments, MakeJob& job, int outputNumber, const std::string& programFolder) {
    arguments += " -y ";
    // Example: outputPath "/Out/" with number 4711 becomes "/Out/4711".
    const std::string numbered = std::string(job.outputPath) + Decimal(outputNumber);
    CopyField(job.outputPath, numbered.c_str());

    const char* extension = OutputExtension(job);
    // Returns before the extension is added, leaving only the number in outputPath.
    if (!extension) return 0;
    // The page is written while outputPath still lacks the extension, because it is named from the
    // base and given base plus extension.
    if (job.formatFamily == NumberOf(Family::Flash) && !WriteFlashPage(job.outputPath, extension, job.width, job.height, programFolder))
        return 0;

    const std::string outputFile = std::string(job.outputPath) + extension;
    CopyField(job.outputPath, outputFile.c_str());
    arguments += platform::QuoteArgument(job.outputPath);
    return 1;
}

}  // namespace velora
