#!/usr/bin/env bash
# Builds what the Windows build of Namfex! links against: Qt (Core, Gui, Widgets, Network, Test),
# ICU and GoogleTest, cross-compiled with mingw-w64 (x86_64, posix threads) from Debian's own source
# packages, at the very versions the system's Qt, ICU and GoogleTest come from (the cross-built Qt
# uses the system's Qt tools: moc, rcc, uic). Run as root; safe to run again.
#   scripts/windows-toolchain.sh      (NAMFEX_WINDOWS_JOBS: parallel jobs, default all processors)
#   scripts/windows-toolchain.sh --print-cache   prints the finished folder and builds nothing;
#                                                fails, printing nothing, when there is none
# The result goes to $NAMFEX_WINDOWS_CACHE (default /var/cache/namfex-windows), into a folder named
# after the three source versions and a hash of the compiler and our configure options; a finished folder
# is left as it is. Configure the project for Windows with the command printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
started=$SECONDS

target=x86_64-w64-mingw32
toolchain=$repo/cmake/mingw-w64.cmake
cache_root=${NAMFEX_WINDOWS_CACHE:-/var/cache/namfex-windows}
jobs=${NAMFEX_WINDOWS_JOBS:-$(nproc)}
print_cache=false
[ "${1:-}" = --print-cache ] && print_cache=true

if ! $print_cache; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Run this script as root: it installs packages and fetches source packages." >&2
    exit 1
  fi
  scripts/install-deps.sh --with-windows
fi

# Qt: the modules Namfex! uses, with the bundled copies of its third-party libraries (a Windows
# program cannot lean on the system's); the host tools are the system's Qt 6 of the same version.
# Tablet events are off: Debian's source leaves out the Wintab headers (their licence forbids
# changes) that the Windows platform plugin's tablet support includes; a pen still moves the mouse.
qt_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
            -DQT_HOST_PATH=/usr "-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake"
            -DFEATURE_sql=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF
            -DFEATURE_icu=OFF -DFEATURE_openssl=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF
            -DFEATURE_xml=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
            -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF -DFEATURE_png=ON -DFEATURE_system_png=OFF
            -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_system_doubleconversion=OFF
            -DFEATURE_system_textmarkdownreader=OFF -DFEATURE_tabletevent=OFF)
# ICU: the libraries and their data; tests, samples and the extra tools are not needed.
icu_options=(--enable-shared --disable-static --disable-tests --disable-samples --disable-extras
             --disable-layoutex --with-data-packaging=library)
gtest_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON)

# The versions are those of the system's own development packages, so the cross-built Qt matches the
# host tools and the Windows build sees the same library versions as the Linux build.
source_version() { dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null; }
qt_version=$(source_version qt6-base-dev)
icu_version=$(source_version libicu-dev)
gtest_version=$(source_version libgtest-dev)
# The hash covers what else decides the result: the compiler and our configure options.
recipe_hash=$(
  {
    dpkg-query -W -f='${Version}\n' g++-mingw-w64-x86-64-posix 2>/dev/null
    printf '%s\n' "${qt_options[@]}" "${icu_options[@]}" "${gtest_options[@]}"
  } | sha256sum | cut -c1-12
)
key="qt6-base_${qt_version}-icu_${icu_version}-googletest_${gtest_version}-${recipe_hash}"
key=${key//[:+~]/_}
prefix=$cache_root/$key
stamp=$prefix/.complete

print_use() {
  echo "Configure Namfex! for Windows with:"
  echo "  cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \\"
  echo "        -DCMAKE_PREFIX_PATH=$prefix"
}

# (Without the packages the key is made of there is no cache: the lines above have ended the script.)
if $print_cache; then
  [ -f "$stamp" ] && echo "$prefix"
  exit
fi

if [ -f "$stamp" ]; then
  echo "The Windows toolchain is current: $prefix"
  print_use
  exit 0
fi

work=$cache_root/$key.work
mkdir -p "$prefix" "$work"

# Debian's source packages come through a deb-src entry of our own, there only while they are
# fetched; apt checks them against the signed archive index as it does binary packages.
src_list=/etc/apt/sources.list.d/namfex-windows-src.sources
remove_src_list() { rm -f "$src_list"; }
# Each part writes its output to a log of its own; when a part fails, the end of its log is shown
# on the script's own error output (kept as descriptor 3: a failing part has its output redirected).
exec 3>&2
current_log=
finish() {
  local status=$?
  remove_src_list
  if [ "$status" -ne 0 ] && [ -n "$current_log" ]; then
    tail -n 30 "$current_log" >&3
    echo "Failed; the whole log: $current_log" >&3
  fi
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

fetch_sources() {
  local codename
  # shellcheck source=/dev/null
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  cat >"$src_list" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  # Only our entry is refreshed; the lists of the other entries stay as they are.
  apt-get update -qq -o Dir::Etc::sourcelist="$src_list" -o Dir::Etc::sourceparts=- \
    -o APT::Get::List-Cleanup=0
  # apt downloads as its own user, which needs a folder it may write to.
  rm -rf "$work/src"
  install -d -o _apt "$work/src"
  (cd "$work/src" && apt-get source "qt6-base=$qt_version" "icu=$icu_version" "googletest=$gtest_version")
  remove_src_list
}

# The unpacked source folder of a source package (apt-get source names it package-upstreamversion).
source_dir() { find "$work/src" -maxdepth 1 -type d -name "$1-*" | head -n1; }

# Each part leaves a stamp of its own in the work folder, so a run after a failure resumes there.
done_stamp() { echo "$work/$1.done"; }

build_icu() {
  local src host cross
  src=$(source_dir icu)/source
  host=$work/icu-host
  cross=$work/icu-cross
  # The cross build runs the data tools of a build for this machine.
  mkdir -p "$host" "$cross"
  (cd "$host" && "$src/configure" --disable-tests --disable-samples --disable-extras && make -j "$jobs")
  (cd "$cross" &&
    "$src/configure" --host="$target" --with-cross-build="$host" --prefix="$prefix" "${icu_options[@]}" \
      CC="$target-gcc-posix" CXX="$target-g++-posix" &&
    make -j "$jobs" && make install)
}

# Configures, builds and installs a CMake project into the cache, cross-compiled with our toolchain file.
cmake_install() {
  local build=$work/$1-build src=$2
  shift 2
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
}

build_gtest() { cmake_install gtest "$(source_dir googletest)" "${gtest_options[@]}"; }
build_qt() { cmake_install qt "$(source_dir qt6-base)" "${qt_options[@]}"; }

# The compiler's own runtime DLLs go beside Qt's and ICU's, so that one folder holds every DLL a
# program built with this toolchain needs (for Wine's search path and for the installer).
copy_runtime() {
  local dll
  mkdir -p "$prefix/bin"
  for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$(realpath "$("$target-g++-posix" -print-file-name="$dll")")" "$prefix/bin/"
  done
}

step() {
  local name=$1
  [ -f "$(done_stamp "$name")" ] && return 0
  local t=$SECONDS
  current_log=$work/$name.log
  echo "$name ..."
  "$2" >"$current_log" 2>&1
  current_log=
  touch "$(done_stamp "$name")"
  echo "$name: $(((SECONDS - t) / 60)) min $(((SECONDS - t) % 60)) s"
}

step sources fetch_sources
step googletest build_gtest
step icu build_icu
step qt build_qt
step runtime copy_runtime

printf 'qt6-base %s\nicu %s\ngoogletest %s\n' "$qt_version" "$icu_version" "$gtest_version" >"$stamp"
rm -rf "$work"
echo "Built the Windows toolchain in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s: $prefix"
print_use
