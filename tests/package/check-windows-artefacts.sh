#!/usr/bin/env bash
# What the Windows artefacts hold, read from the files themselves: the zip has the program,
# the licence and the read-me and nothing else; the program is 64-bit, stripped and needs no
# DLL beyond Windows' own; the installer is a 64-bit program.
#
#   check-windows-artefacts.sh ZIP INSTALLER
set -uo pipefail
zip=$1
installer=$2
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/check-windows.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

listing=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
[[ $listing == "AnchorForm.exe LICENSE README.txt " ]] || fail "the zip holds: $listing"
(cd "$work" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
exe=$work/AnchorForm.exe

[[ $(file -b "$exe") == "PE32+ executable (GUI) x86-64"* ]] || fail "AnchorForm.exe is $(file -b "$exe")"
[[ $(file -b "$installer") == "PE32+ executable (GUI) x86-64"* ]] || fail "the installer is $(file -b "$installer")"

# A stripped program has no symbol table and no debugging sections.
objdump=x86_64-w64-mingw32-objdump
"$objdump" -t "$exe" | grep -q "no symbols" || fail "AnchorForm.exe has a symbol table"
if "$objdump" -h "$exe" | grep -q '\.debug'; then fail "AnchorForm.exe has debugging sections"; fi

# Every DLL it imports comes with Windows.
system_dlls='^(kernel32|user32|gdi32|comctl32|advapi32|shell32|ole32|oleaut32|uxtheme|dwmapi|shcore|msvcrt|version|imm32|comdlg32|ws2_32|api-ms-win-.*)\.dll$'
imports=$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]')
[[ -n $imports ]] || fail "no imports read from AnchorForm.exe"
for dll in $imports; do
  [[ $dll =~ $system_dlls ]] || fail "AnchorForm.exe needs $dll, which Windows does not bring"
done
echo "imports: ${imports//$'\n'/ }"

# Text files a Windows editor shows as lines.
for text in LICENSE README.txt; do
  grep -q $'\r$' "$work/$text" || fail "$text has no Windows line ends"
done
exit "$failed"
