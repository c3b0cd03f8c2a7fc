# shellcheck shell=bash
# Paths of this machine as Wine shows them to Windows programs (drive Z: is the root of the Linux
# file system, so /tmp/a/b is Z:\tmp\a\b), and the registry values Wine keeps. Sourced by the tests
# that run the Windows build under Wine.

# The Windows path of a Linux path.
windows_path() {
  printf 'Z:%s' "${1//\//\\}"
}

# A Linux program's output with the full paths below ROOT as the Windows build gives them: the
# drive in front of ROOT and "\" for every "/".
to_windows_paths() {
  sed "s|$1|Z:$1|g; s|/|\\\\|g"
}

# The data of the value NAME in the registry KEY, as "wine reg query" shows it; fails, printing
# nothing, when the key or the value is missing or the value is empty.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '
      $1 == name && $2 ~ /^REG_/ { sub(/^ *[^ ]+ +REG_[A-Z_]* */, ""); if ($0 != "") { print; found = 1 } }
      END { exit !found }'
}
