# shellcheck shell=bash
# Paths of this machine as Wine shows them to Windows programs: drive Z: is the root of the Linux
# file system, so /tmp/a/b is Z:\tmp\a\b. Sourced by the tests that compare a Windows program
# under Wine with its Linux build.

# The Windows path of a Linux path.
windows_path() {
  printf 'Z:%s' "${1//\//\\}"
}

# A Linux program's output with the full paths below ROOT as the Windows build gives them: the
# drive in front of ROOT and "\" for every "/".
to_windows_paths() {
  sed "s|$1|Z:$1|g; s|/|\\\\|g"
}
