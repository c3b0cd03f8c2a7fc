#!/usr/bin/env bash
# Builds the Debian package of Namfex! (run as root on Debian 12 to install what it needs) and
# checks it with lintian.
# Install it with: apt-get install ./build/release/namfex_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --with-packaging
# Built with the distribution's hardening flags, as Debian builds its own packages.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
      -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build/release
(cd build/release && cpack)
package=$(ls build/release/namfex_*.deb)
echo "$package"
# Debian's own checks of the package: errors fail the build, warnings are shown.
lintian --fail-on error --pedantic "$package"
