/*
 * Holds the PowerShell completion script as a template with its @...@ placeholders unfilled. The
 * registered block collects the finished words from the command's syntax tree, runs the program
 * with them and the current word, and turns each reply line before the directive into a
 * CompletionResult.
 */
#include "cli/completion_scripts.hpp"

namespace orvex::cli {

namespace {

// The offset test is strict so that the word touching the cursor is not passed twice: in "orvex vm
// sh" with the cursor at 11, "vm" ends at 8 and is kept, while "sh" ends at 11 and arrives only as
// $current. Wrapping the call in @() keeps a one-line reply an array; as a plain string,
// $reply[-1] would be its last character, not the directive. The inserted text is quoted where
// needed, so "a b" becomes 'a b', while the list shows the bare name.
constexpr std::string_view kPowershell = R"PS(# powershell completion for @NAME@
#
# Load it with "@NAME@ completion powershell | Out-String | Invoke-Expression", or add
# that line to your powershell profile.

Register-ArgumentCompleter -Native -CommandName @PROGRAM@ -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)

    # The words that end before the cursor, less the program's name, without quoting.
    $words = @($commandAst.CommandElements |
        Where-Object { $_.Extent.EndOffset -lt $cursorPosition } |
        Select-Object -Skip 1 |
        ForEach-Object {
            $isText = $_ -is [System.Management.Automation.Language.StringConstantExpressionAst]
            if ($isText) { $_.Value } else { $_.Extent.Text }
        })
    $current = $wordToComplete
    $version = $PSVersionTable.PSVersion
    $before73 = $version.Major -lt 7 -or ($version.Major -eq 7 -and $version.Minor -lt 3)
    if ($current -eq '' -and $before73) {
        # Versions before 7.3 drop an empty argument to a program; this one arrives empty.
        $current = '""'
    }
    $reply = @(& @PROGRAM@ @COMPLETE@ @words $current 2>$null)

    # The last line is the directive, a bit set: 1 offer nothing, 2 no space after
    # the choice (powershell adds none anyway), 4 no file names. Anything else means
    # the program failed. An empty string keeps powershell from offering file names.
    if ($reply.Count -eq 0 -or -not ($reply[-1] -match '^:(\d+)$')) {
        return ''
    }
    $directive = [int]$Matches[1]
    $choices = @($reply | Select-Object -SkipLast 1)
    if (($directive -band 1) -or ($choices.Count -eq 0 -and ($directive -band 4))) {
        return ''
    }

    foreach ($line in $choices) {
        $name, $description = $line -split "`t", 2
        if (-not $description) {
            $description = $name
        }
        $text = $name
        if ($text -match '[\s''"`$;,(){}|&<>@#]') {
            $text = "'" + ($text -replace "'", "''") + "'"
        }
        [System.Management.Automation.CompletionResult]::new(
            $text, $name, 'ParameterValue', $description)
    }
}
)PS";

}  // namespace

std::string_view powershellCompletionTemplate() { return kPowershell; }

}  // namespace orvex::cli
